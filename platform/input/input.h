#pragma once
// Input as the game reads it: keys by their SDL names ("Escape", "Return", "Left", "A", "Space"),
// axes, pointers (mouse and touch alike, several at once), the mouse's hover, device tilt, the
// back key, gamepad buttons (as the keys they stand for) and the window losing focus. The window
// feeds it from SDL, the headless runner from a script; both go through the same calls.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/engine.h"

namespace gs {

struct PointerEvent {
  enum class Phase { Down, Move, Up };
  int id = 0;        // 0 = mouse; touches count from 1
  Vec2 position{0};  // window pixels, origin top-left
  Phase phase = Phase::Down;
};

class Input : public Subsystem {
 public:
  explicit Input(Engine& engine);
  // An input of its own, registered nowhere: fed by a source and read by its owner between the
  // engine's frames (the replay theatre's controls, while the recording drives the game).
  struct Unregistered {};
  explicit Input(Unregistered) {}
  ~Input() override;
  // The running engine's input (a quiet stand-in when none is registered).
  static Input& get();

  // Keys: held, went down this frame, went up this frame.
  bool key(const std::string& name) const;
  bool keyDown(const std::string& name) const;
  bool keyUp(const std::string& name) const;
  // "Horizontal": Left/A = -1, Right/D = +1, ramped like a stick: full in kAxisRiseSeconds,
  // back to the centre in kAxisFallSeconds (the gamepad stick, when off centre, as it is);
  // "Vertical": Down/S = -1, Up/W = +1.
  float axis(const std::string& name) const;
  static constexpr float kAxisRiseSeconds = 0.3f;
  static constexpr float kAxisFallSeconds = 0.1f;
  // The rest of this frame's keys and axes belong to an overlay that owns every input (the
  // full-screen advert): read as nothing held, pressed or released until the next input phase.
  void takeKeys() { keysTaken_ = true; }
  // The device's back key (Escape on desktop), went down this frame.
  bool backKeyDown() const { return keyDown("Escape"); }
  // Device acceleration in g: x is the sideways tilt the game steers with.
  Vec3 acceleration() const { return tilt_; }
  // The window lost the focus or was minimised this frame (play pauses as the back key would).
  bool focusLost() const { return focusLost_; }
  // Where the mouse rests over the window, when it is over it (no button needed).
  std::optional<Vec2> hoverPosition() const { return hover_; }
  // The key a gamepad button ("a", "b", "dpup", ... as SDL names them) stands for, or "".
  static std::string padKey(const std::string& button);
  // Whether a key name is one the window can report ("Return", "Left", "A"; SDL's names).
  static bool knownKey(const std::string& name);

  // This frame's pointer events in order, and the pointers held now.
  const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }
  const std::map<int, Vec2>& pointersHeld() const { return held_; }

  // Feeding. Events queue up and take effect at the next input phase.
  void pressKey(const std::string& name);
  void releaseKey(const std::string& name);
  void setTilt(const Vec3& g) { tilt_ = g; }
  void setStickX(float x) { stickX_ = x; }
  void pointerDown(int id, Vec2 pos);
  void pointerMove(int id, Vec2 pos);
  void pointerUp(int id, Vec2 pos);
  void setHover(std::optional<Vec2> pos) { hover_ = pos; }
  void loseFocus() { focusLostQueued_ = true; }
  // Gamepad buttons press and release the keys they stand for; unknown buttons do nothing.
  void pressPad(const std::string& button);
  void releasePad(const std::string& button);
  // Points a button at another key ("" : none), over padKey's default (the player's bindings).
  void setPadKey(const std::string& button, const std::string& key) { padKeys_[button] = key; }
  // The gamepad buttons that went down this frame, by SDL's names (the controls screen listens).
  const std::set<std::string>& padsDown() const { return padsDown_; }
  // Key names match without case: "BackSpace" in a script is the window's "Backspace".
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using KeySet = std::set<std::string, NoCase>;
  // The keys that went down this frame.
  const KeySet& keysDown() const { return down_; }

  // Another source polled at the start of every input phase (the SDL window, the script player).
  class Source {
   public:
    virtual ~Source() = default;
    virtual void poll(Input& in) = 0;
  };
  void addSource(Source* s) { sources_.push_back(s); }
  void removeSource(Source* s);
  // Every source, taken out (the theatre hands the player's to its own input meanwhile).
  std::vector<Source*> takeSources() { return std::exchange(sources_, {}); }

  // Runs a bindable handler of the first active component of a class ("GameControl.SteerBtn")
  // with its argument as text ("-1", "true", a name), the way its button would. Bots and scripts
  // press the HUD through here so a recording sees them. Returns "" or what went wrong.
  std::string call(const std::string& target, const std::string& arg = "");
  // Sees every input as it takes effect, one line each in the script's words ("keydown Up",
  // "down 1 640 360", "tilt 0.3 0 0", "call GameControl.objectiveok"), in the order applied.
  std::function<void(const std::string&)> recorder;

  void input() override;

  // What stays held from frame to frame: keys, pointers, tilt, stick and the axis's ramp. A
  // replay of a level puts back what was held when the level loaded.
  struct Held {
    KeySet keys;
    std::map<int, Vec2> pointers;
    Vec3 tilt{0}, recordedTilt{0};
    float stickX = 0, recordedStickX = 0, rampedX = 0;
  };
  Held held() const { return {held_keys_, held_, tilt_, recordedTilt_, stickX_, recordedStickX_, rampedX_}; }
  // Also drops every queued event and this frame's presses.
  void restore(const Held& h);

 private:
  Input() = default;  // the quiet stand-in, registered nowhere
  struct KeyEvent {
    std::string name;
    bool down;
  };
  Engine* engine_ = nullptr;
  std::vector<Source*> sources_;
  std::vector<KeyEvent> queuedKeys_;
  std::vector<PointerEvent> queuedPointers_;
  KeySet held_keys_, down_, up_;
  std::map<std::string, std::string> padKeys_;
  std::set<std::string> padsQueued_, padsDown_;
  std::string keyOfPad(const std::string& button) const;
  std::vector<PointerEvent> frameEvents_;
  std::map<int, Vec2> held_;
  void record(const std::string& line) {
    if (recorder) recorder(line);
  }
  void recordChanges();
  void rampAxes(float dt);
  float keysHorizontal() const;
  Vec3 tilt_{0};
  float stickX_ = 0;
  float rampedX_ = 0;  // the keyboard's Horizontal, on its way to the keys' value
  std::optional<Vec2> hover_;
  bool focusLost_ = false, focusLostQueued_ = false;
  bool keysTaken_ = false;
  Vec3 recordedTilt_{0};
  float recordedStickX_ = 0;
};

}  // namespace gs
