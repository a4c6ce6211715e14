/*
 * Keeps the attempt at a level in memory as it is played and runs it again on the same engine. The
 * scene hooks open an attempt: sceneUnloaded captures the start state and sceneLoaded decides
 * whether an attempt begins from it, after which record and afterLiveFrame add input lines, frame
 * lengths and hashes until playing_ is set. A replay goes through requestReplay, begin and then
 * present until that returns false; present calls finish itself, which puts back the input
 * sources, prefs and services that begin swapped out. During the reload in begin, rewinding_ turns
 * the two hooks round, so they restore the captured state and keep the attempt. The free functions
 * write an attempt as a recording file and read its start lines back.
 */
#include "app/theatre.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "app/host.h"
#include "app/state_hash.h"
#include "game/mission/checkparking.h"
#include "game/traffic/ChowkSignalManager.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/json.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/type_info.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gs::app {
namespace {

namespace fs = std::filesystem;
using Clockwork = std::chrono::steady_clock;

// The HUD's colours.
const Vec4 kDark{0.08f, 0.10f, 0.07f, 0.85f}, kSand{0.93f, 0.88f, 0.70f, 1}, kKhaki{0.80f, 0.74f, 0.52f, 1};
const Vec4 kOlive{0.33f, 0.40f, 0.22f, 0.92f}, kAmber{1.0f, 0.72f, 0.10f, 1};

struct BarButton {
  Theatre::Action action;
  const char* name;
  const char* label;
  float width;
};
// The order matters: buildBar fills buttons_ from this table, and focus_, pressed_ and refreshBar
// use the same index for both.
const BarButton kButtons[] = {
    {Theatre::Action::Pause, "Pause", "PAUSE", 130},
    {Theatre::Action::Speed1, "Speed1", "1x", 70},
    {Theatre::Action::Speed2, "Speed2", "2x", 70},
    {Theatre::Action::Speed4, "Speed4", "4x", 70},
    {Theatre::Action::NextStop, "NextStop", "NEXT STOP", 170},
    {Theatre::Action::Save, "Save", "SAVE", 110},
    {Theatre::Action::Back, "Back", "BACK", 110},
};

// Keys of the theatre (gamepad buttons arrive as the keys they stand for: A Return, B Escape,
// X Space, the shoulders Q and E).
struct KeyAction {
  const char* key;
  Theatre::Action action;
};
// Left, Right, Q, E and Return are missing here because what they do depends on focus_ or speed_;
// readControls handles them itself.
const KeyAction kKeys[] = {
    {"Space", Theatre::Action::Pause},    {"P", Theatre::Action::Pause},
    {"1", Theatre::Action::Speed1},       {"2", Theatre::Action::Speed2},
    {"4", Theatre::Action::Speed4},       {"N", Theatre::Action::NextStop},
    {"F5", Theatre::Action::Save},        {"Escape", Theatre::Action::Back},
    {"Backspace", Theatre::Action::Back},
};

// A frame that lasts anything else than 1/60 s is written down with the recording.
constexpr float kFrame = 1.0f / 60.0f;
// How long one shown frame may spend running frames unseen (skipping, going back).
constexpr auto kSkipBudget = std::chrono::milliseconds(40);

SceneObject* node(Engine& e, const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* o = e.createObject(name, parent);
  rectOf(*o).place(anchor, pos, size);
  return o;
}

// The bar draws but never takes a press: the recording's presses go to the game beneath it.
Image* picture(SceneObject* o, const Vec4& colour, const char* sprite) {
  auto* img = o->addComponent<Image>();
  img->color = colour;
  img->sprite = sprite;
  img->raycastTarget = false;
  return img;
}

Text* label(SceneObject* o, const std::string& text, float size, const Vec4& colour, bool bold = false,
            const char* align = "center") {
  auto* t = o->addComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = colour;
  t->font = bold ? "bold" : "regular";
  t->horizontalAlign = align;
  return t;
}

// Seventeen significant digits bring any double back from text unchanged, which a restored clock
// needs to give the same hashes. 0.1 comes out as 0.10000000000000001.
std::string exact(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

// Cuts fractions off and has no hours: 125.9 gives 2:05 and 3725 gives 62:05.
std::string clockTime(double s) {
  int t = static_cast<int>(s);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", t / 60, t % 60);
  return buf;
}

}  // namespace

// Reads the globals of every registered class under the key "Class.name", the form setGameGlobals
// looks up and the files' global lines carry.
std::map<std::string, Value> gameGlobals() {
  std::map<std::string, Value> out;
  for (const std::string& name : ComponentRegistry::names())
    if (const TypeInfo* t = ComponentRegistry::find(name))
      for (const auto& [global, read] : t->globals) out[name + "." + global] = read();
  return out;
}

// A setter belongs to the global at the same index. A global without a setter, or one the map
// doesn't name, keeps its present value.
void setGameGlobals(const std::map<std::string, Value>& globals) {
  for (const std::string& name : ComponentRegistry::names())
    if (const TypeInfo* t = ComponentRegistry::find(name))
      for (size_t i = 0; i < t->globals.size() && i < t->globalSetters.size(); ++i)
        if (auto it = globals.find(name + "." + t->globals[i].first); it != globals.end())
          t->globalSetters[i](it->second);
}

// Adds the float lengths up in a double, so that rounding doesn't pile up over thousands of
// frames. Gives 0 for an attempt without frames, which refreshBar has to allow for.
double Attempt::seconds() const {
  double s = 0;
  for (float dt : dts) s += dt;
  return s;
}

// Walks the frames in order and writes each one's length, inputs and hash together, so the records
// come out sorted by frame.
std::string writeAttempt(const std::string& path, const Attempt& a, int scene, uint64_t seed,
                         const std::string& contentDir) {
  RecordingHeader h{buildVersion(), contentHashOf(contentDir), seed, scene, a.start.prefs, {}};
  const Clock& c = a.start.clock;
  // Five numbers in the order readAttemptStart takes them: frame count, time, unscaled time, time
  // scale, backlog. Change both ends together.
  h.start.push_back("clock " + std::to_string(c.frameCount) + " " + exact(c.time) + " " +
                    exact(c.unscaledTime) + " " + exact(c.timeScale) + " " + exact(a.start.backlog));
  // The generator streams its whole state as numbers on one line, so the draws go on from the same
  // point and don't start over from a seed.
  std::ostringstream r;
  r << a.start.random;
  h.start.push_back("random " + r.str());
  for (const auto& k : a.start.held.keys) h.start.push_back("hold " + k);
  for (const auto& [name, v] : a.start.globals) h.start.push_back("global " + name + " " + v.toString());
  std::vector<std::pair<int64_t, std::string>> records;
  size_t next = 0;
  const auto& recs = a.recording.records;
  for (size_t i = 0; i < a.dts.size(); ++i) {
    // The first length belongs to the frame after the start: with a start at frame 100, dts[0] is
    // frame 101.
    int64_t frame = c.frameCount + 1 + static_cast<int64_t>(i);
    if (a.dts[i] != kFrame) {
      std::ostringstream o;
      // Nine significant digits bring any float back exactly; fewer could change the length and
      // with it the replay.
      o.precision(9);
      o << "dt " << a.dts[i];
      records.push_back({frame, o.str()});
    }
    // Takes the lines stamped up to this frame, any from before the first frame included. Each
    // keeps its own frame number and its place in the order, and next carries on over the frames,
    // so the list is walked once.
    for (; next < recs.size() && recs[next].frame <= frame; ++next)
      records.push_back(
          {recs[next].frame, recs[next].op + (recs[next].rest.empty() ? "" : " " + recs[next].rest)});
    if (auto it = a.recording.hashes.find(frame); it != a.recording.hashes.end())
      records.push_back({frame, "hash " + it->second});
  }
  // O_EXCL makes the open fail when the name is taken, even by a symlink, so no existing file is
  // overwritten. Mode 0600 leaves the file to its owner.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create " + path;
  bool ok = writeAll(fd, RecordingWriter::text(h, records, a.recording.frames));
  // The close stands first in the expression so that it also runs after a failed write; an error
  // it reports counts as a failed write too.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    std::error_code ec;
    // A half-written file would otherwise stay behind under a name that looks like a good
    // recording. The error code overload keeps a failed removal from throwing.
    fs::remove(path, ec);
    return "cannot write " + path;
  }
  return "";
}

// Needs a clock and a random line; hold and global lines are optional and unknown keys are passed
// over. On false, s may already hold the lines read before the bad one, so the caller must not use
// it.
bool readAttemptStart(const std::vector<std::string>& lines, AttemptStart& s) {
  bool clock = false, random = false;
  for (const auto& line : lines) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "clock") {
      long long frame = 0;
      double time = 0, unscaled = 0, scale = 0, backlog = 0;
      std::string rest;
      // Anything after the fifth number makes the line malformed. The frame may be at most
      // 5184000, a day at 60 frames a second, and a backlog of 0.5 passes where 1 doesn't. The
      // negated range checks also turn NaN away.
      if (!(w >> frame >> time >> unscaled >> scale >> backlog) || (w >> rest) || frame < 0 ||
          frame > 24LL * 3600 * 60 || !std::isfinite(time) || !std::isfinite(unscaled) ||
          !(scale >= 0 && scale <= 100) || !(backlog >= 0 && backlog < 1))
        return false;
      s.clock.frameCount = frame;
      s.clock.time = time;
      s.clock.unscaledTime = unscaled;
      s.clock.timeScale = static_cast<float>(scale);
      s.backlog = backlog;
      clock = true;
    } else if (key == "random") {
      w >> s.random;
      if (w.fail()) return false;
      random = true;
    } else if (key == "global") {
      std::string name, text;
      w >> name;
      // The value is the rest of the line and not one word, as JSON text may hold spaces.
      std::getline(w >> std::ws, text);
      try {
        s.globals[name] = parseJsonText(text, name);
      } catch (const std::exception&) {
        return false;
      }
    } else if (key == "hold") {
      std::string name;
      // Key names may hold spaces, such as "Keypad Enter", so the name is the rest of the line.
      std::getline(w >> std::ws, name);
      if (name.empty() || !Input::knownKey(name)) return false;
      s.held.keys.insert(name);
    }
  }
  return clock && random;
}

Theatre::Theatre(Host& host, int gameplayScene, uint64_t seed, std::string dataDir, std::string contentDir,
                 std::vector<Input::Source*> controls)
    : host_(host),
      gameplayScene_(gameplayScene),
      seed_(seed),
      dataDir_(std::move(dataDir)),
      contentDir_(std::move(contentDir)),
      controls_(std::move(controls)) {
  // Being a subsystem brings the sceneUnloaded and sceneLoaded calls; being set in Services lets
  // the game's button reach requestReplay. The destructor takes both back.
  host_.engine().addSubsystem(this);
  Services::setTheatre(this);
}

Theatre::~Theatre() {
  // A replay cut short still has the player's sources parked and the prefs sandboxed, so it is
  // wound up before the theatre lets go of the engine.
  if (playing_) finish();
  Services::setTheatre(nullptr);
  host_.engine().removeSubsystem(this);
}

// After the old scene's objects are gone, before the new one is built: what it is built from.
void Theatre::sceneUnloaded() {
  Engine& e = host_.engine();
  // The saved keys are not restored here: begin has already entered a sandbox made from them.
  if (rewinding_) {
    const AttemptStart& s = attempt_.start;
    e.clock() = s.clock;
    e.setStepBacklog(s.backlog);
    Random::engine() = s.random;
    host_.input().restore(s.held);
    setGameGlobals(s.globals);
    return;
  }
  // Follows the field order of AttemptStart. Which scene comes next isn't looked at yet;
  // sceneLoaded does that.
  pendingStart_ = {e.clock(),    e.stepBacklog(),      Random::engine(),
                   Prefs::all(), host_.input().held(), gameGlobals()};
}

void Theatre::sceneLoaded() {
  if (rewinding_) {
    // Returns before the reset below, which would wipe the very attempt that is about to be
    // replayed.
    rewinding_ = false;
    return;
  }
  recording_ = host_.engine().activeSceneIndex() == gameplayScene_;
  attempt_ = {};
  if (!recording_) return;
  attempt_.start = pendingStart_;
  // With no frame recorded yet, the last frame equals the start frame; afterLiveFrame moves it on.
  attempt_.recording.frames = pendingStart_.clock.frameCount;
  attempt_.level = Prefs::getInt("levelno");
}

// Splits the line at its first space: "a b c" becomes op "a" and rest "b c". A line without a
// space is all op, since substr then runs to the end. Replayed input is not recorded again.
void Theatre::record(const std::string& line) {
  if (!recording_ || playing_) return;
  int64_t frame = host_.engine().clock().frameCount;
  auto space = line.find(' ');
  attempt_.recording.records.push_back(
      {frame, line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
}

void Theatre::afterLiveFrame(float dt) {
  if (!recording_ || playing_) return;
  const Engine& e = host_.engine();
  // Lengths are held between 0 and 0.1 s, so a 0.25 s frame is kept as 0.1, and that is what
  // runFrame hands the engine.
  attempt_.dts.push_back(std::clamp(dt, 0.0f, 0.1f));
  attempt_.recording.frames = e.clock().frameCount;
  // Counts by the engine's frame number, not the attempt's own: an attempt that starts at frame
  // 100 gets its first hash at 120.
  if (e.clock().frameCount % kHashEvery == 0)
    attempt_.recording.hashes[e.clock().frameCount] = hexOf(stateHash(e));
}

// Leaves only a mark, because begin reloads the scene and must not do so inside the frame whose
// button asked for it. False when no attempt is being recorded or it has no frames.
bool Theatre::requestReplay() {
  if (playing_) return true;  // the recorded press of REPLAY, met again at the replay's end
  if (!recording_ || attempt_.dts.empty()) return false;
  requested_ = true;
  return true;
}

void Theatre::begin() {
  requested_ = false;
  Engine& e = host_.engine();
  Input& in = host_.input();
  // The attempt ends with the frame that asked for the replay; the dialog stands as it left it.
  liveHash_ = hexOf(stateHash(e));
  // The last frame is seldom a multiple of kHashEvery; with this entry runFrame checks the end
  // state like any other hash.
  attempt_.recording.hashes[attempt_.recording.frames] = liveHash_;
  logLine("replay: level " + std::to_string(attempt_.level) + ", " + std::to_string(attempt_.dts.size()) +
          " frames");
  // The player's controls steer the theatre; every other source (the autopilot) waits.
  parked_ = in.takeSources();
  // Only controls that were attached to the game move over, so one that was already detached
  // doesn't start steering the theatre.
  for (auto* s : controls_)
    if (std::find(parked_.begin(), parked_.end(), s) != parked_.end()) theatreInput_.addSource(s);
  theatreInput_.restore({});
  // Nothing of the replay reaches the saves or the services.
  Prefs::enterSandbox(attempt_.start.prefs);
  liveAnalytics_ = &Services::analytics();
  liveReview_ = &Services::review();
  Services::setAnalytics(nullptr);
  Services::setReview(nullptr);
  playing_ = true;
  if (Renderer* r = host_.renderer()) r->setDrawing(false);
  // Must be set before the load: sceneUnloaded reads it to restore the start state, and
  // sceneLoaded clears it.
  rewinding_ = true;
  e.loadSceneNow(gameplayScene_);
  player_.emplace(attempt_.recording);
  in.addSource(&*player_);
  // Same numbering as dts: next_ is the first frame after the start, so runFrame begins at dts[0].
  next_ = attempt_.start.clock.frameCount + 1;
  speed_ = 1;
  paused_ = false;
  mode_ = Mode::Play;
  lastScale_ = e.clock().timeScale;
  owed_ = 0;
  shownFrames_ = 0;
  shownSeconds_ = replaySeconds_ = 0;
  note_.clear();
  failure_.clear();
  focus_ = 0;
  pressed_ = -1;
  // Collected after the reload, so the positions are those of the rebuilt scene and not of objects
  // that went with the old one.
  std::vector<ReplaySpot> spots;
  for (auto* c : e.findObjectsOfType<checkparking>()) spots.push_back({c->object().position(), true});
  for (auto* c : e.findObjectsOfType<ChowkSignalManager>()) spots.push_back({c->object().position(), false});
  cameras_.setSpots(std::move(spots));
  buildBar();
  // The road shows where the driving controls were; the fuel, the map and the dialogs stay.
  if (SceneObject* controls = e.find("Canvas/Hud/Controls", true))
    host_.ui().setUndrawn({Ref<SceneObject>(controls)});
}

void Theatre::runFrame() {
  Engine& e = host_.engine();
  // With a start at frame 100, next_ 101 reads dts[0]. There is no length past the last frame, so
  // callers check finished() first.
  float dt = attempt_.dts[static_cast<size_t>(next_ - attempt_.start.clock.frameCount - 1)];
  e.frame(dt);
  replaySeconds_ += dt;
  ++next_;
  const int64_t frame = e.clock().frameCount;
  auto it = attempt_.recording.hashes.find(frame);
  // Only frames with a recorded hash are compared, and only until something has failed: the first
  // difference is the useful one, as later ones mostly follow from it.
  if (it != attempt_.recording.hashes.end() && failure_.empty()) {
    std::string h = hexOf(stateHash(e));
    if (h != it->second)
      failure_ = "the replay differs from the attempt at tick " + std::to_string(frame) + " (state " + h +
                 ", recorded " + it->second + ")";
  }
  if (failure_.empty() && !player_->failure().empty()) failure_ = player_->failure();
}

bool Theatre::present(float dt) {
  readControls();
  shownSeconds_ += dt;
  ++shownFrames_;
  // The deadline is set once per shown frame. A headless run has no window to keep alive and runs
  // through without one.
  auto until = Clockwork::now() + kSkipBudget;
  const bool headless = host_.renderer() == nullptr;
  if (mode_ != Mode::Play) {
    // Unseen frames until the stop (or the end), a slice per shown frame so the window lives.
    while (!finished() && failure_.empty() && (headless || Clockwork::now() < until)) {
      runFrame();
      float scale = host_.engine().clock().timeScale;
      // A stop is the moment the game's time scale becomes 2. Going from 1 to 2 ends the skip,
      // staying at 2 doesn't, so a skip begun at a stop runs on to the next. Return mode never
      // ends here.
      bool atStop = mode_ == Mode::Skip && scale == 2 && lastScale_ != 2;
      lastScale_ = scale;
      if (atStop) {
        mode_ = Mode::Play;
        break;
      }
    }
  } else if (!paused_) {
    // Real time is saved up and spent in whole recorded frames. At 2x a 0.02 s picture owes 0.04
    // s: two frames of 1/60 s run and about 0.0067 s is carried over.
    owed_ += static_cast<double>(dt) * speed_;
    while (!finished() && failure_.empty()) {
      float len = attempt_.dts[static_cast<size_t>(next_ - attempt_.start.clock.frameCount - 1)];
      // The small allowance covers rounding between the float lengths and the double sum, which
      // could otherwise put a frame that is due off to the next picture.
      if (owed_ + 1e-6 < len) break;
      owed_ -= len;
      runFrame();
      lastScale_ = host_.engine().clock().timeScale;
    }
  }
  // A drift ends the replay just as its last frame does. finish has removed the bar and camera by
  // then, so nothing is drawn after it.
  if (!failure_.empty() || finished()) {
    finish();
    return false;
  }
  refreshBar();
  draw();
  return true;
}

// Left and Right walk the bar, Return (gamepad A) presses the focused button; a pointer presses
// the button it went down and came up on.
void Theatre::readControls() {
  Input& in = theatreInput_;
  in.input();
  for (const auto& k : kKeys)
    if (in.keyDown(k.key)) act(k.action);
  const int count = static_cast<int>(std::size(kButtons));
  // Adding count - 1 steps back without a negative remainder: with seven buttons, 0 goes to 6.
  if (in.keyDown("Left")) focus_ = (focus_ + count - 1) % count;
  if (in.keyDown("Right")) focus_ = (focus_ + 1) % count;
  // Q steps the speed down, 4 to 2 and otherwise to 1; E steps it up, 1 to 2 and otherwise to 4.
  if (in.keyDown("Q")) act(speed_ == 4 ? Action::Speed2 : Action::Speed1);
  if (in.keyDown("E")) act(speed_ == 1 ? Action::Speed2 : Action::Speed4);
  if (in.keyDown("Return") || in.keyDown("Keypad Enter")) act(kButtons[focus_].action);
  for (const auto& p : in.pointerEvents()) {
    int hit = -1;
    for (int i = 0; i < count; ++i)
      if (auto r = host_.ui().screenRectOf(buttons_[i].get()); r && r->contains(p.position)) hit = i;
    if (p.phase == PointerEvent::Phase::Down) pressed_ = hit;
    if (p.phase == PointerEvent::Phase::Up) {
      // The test for hit >= 0 is needed because a press and release both off the bar would match
      // as -1 and -1.
      if (hit >= 0 && hit == pressed_) {
        focus_ = hit;
        act(kButtons[hit].action);
      }
      pressed_ = -1;
    }
  }
}

void Theatre::act(Action a) {
  switch (a) {
    case Action::Pause:
      paused_ = !paused_;
      // Drops the part of a frame still owed, so play resumes with a clean count.
      owed_ = 0;
      break;
    case Action::Speed1:
    case Action::Speed2:
    case Action::Speed4:
      speed_ = a == Action::Speed1 ? 1 : a == Action::Speed2 ? 2 : 4;
      // Picking a speed also resumes a paused replay.
      paused_ = false;
      break;
    case Action::NextStop:
      // present looks at the mode before the pause, so skipping works while paused; at the stop
      // the replay is paused again.
      mode_ = Mode::Skip;
      lastScale_ = host_.engine().clock().timeScale;
      break;
    case Action::Save:
      note_ = save();
      break;
    case Action::Back:
      // The way back is to run the remaining frames unseen. No copy of the end state is kept, so
      // the dialog is reached by replaying up to it.
      mode_ = Mode::Return;
      break;
    case Action::Count:
      break;
  }
}

// replays/level1-20270102-164512.rec in the data dir: a name of our own making, never the player's.
std::string Theatre::save() {
  std::error_code ec;
  std::string dir = dataDir_ + "/replays";
  fs::create_directories(dir, ec);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = dir + "/level" + std::to_string(attempt_.level) + "-" + stamp;
  // A second save within the same second gets "-2" after the stamp, and so on up to "-99".
  for (int n = 1; n < 100; ++n) {
    std::string path = base + (n > 1 ? "-" + std::to_string(n) : "") + ".rec";
    // exists() follows links and says no to a dangling one, hence the separate check for a
    // symlink.
    if (fs::exists(path, ec) || fs::is_symlink(path, ec)) continue;
    // Writes the whole attempt, however far the replay has got. The exact error goes to the log
    // and the bar shows a short text.
    if (auto err = writeAttempt(path, attempt_, gameplayScene_, seed_, contentDir_); !err.empty()) {
      logWarning("replay: " + err);
      return "Could not save the replay";
    }
    logLine("replay: saved to " + path);
    report_.push(Value::object());
    report_.items().back()["saved"] = path;
    return "Saved as " + fs::path(path).filename().string();
  }
  return "Could not save the replay";
}

// Takes the end state's hash and counts first, then undoes begin. The destructor can call it in
// mid-replay, so a replay with frames still to run must be handled as well.
void Theatre::finish() {
  Engine& e = host_.engine();
  // What the replay ended on, against what the attempt ended on.
  Value r = Value::object();
  r["level"] = attempt_.level;
  r["frames"] = static_cast<long long>(attempt_.dts.size());
  r["framesPlayed"] = static_cast<long long>(next_ - attempt_.start.clock.frameCount - 1);
  r["attemptSeconds"] = attempt_.seconds();
  r["shownFrames"] = static_cast<long long>(shownFrames_);
  r["shownSeconds"] = shownSeconds_;
  r["speed"] = speed_;
  r["liveHash"] = liveHash_;
  r["replayHash"] = hexOf(stateHash(e));
  // All three are needed: no drift on the way, every frame run, and the same state at the end. A
  // replay cut short is therefore not a match.
  r["matched"] = failure_.empty() && finished() && r["replayHash"] == Value(liveHash_);
  if (!failure_.empty()) r["failure"] = failure_;
  report_.push(std::move(r));
  host_.ui().setUndrawn({});
  if (bar_) e.destroy(bar_.get());
  if (camera_) e.destroy(camera_.get());
  bar_ = camera_ = {};
  buttons_.clear();
  // The host's input holds a pointer to the player, so it is taken out before the player is
  // destroyed.
  if (player_) host_.input().removeSource(&*player_);
  player_.reset();
  for (auto* s : controls_) theatreInput_.removeSource(s);
  for (auto* s : parked_) host_.input().addSource(s);
  parked_.clear();
  // Lets go of whatever the recording still held, so no replayed key stays down in live play.
  host_.input().restore({});
  Prefs::leaveSandbox();
  Services::setAnalytics(liveAnalytics_);
  Services::setReview(liveReview_);
  if (Renderer* rr = host_.renderer()) rr->setDrawing(true);
  playing_ = false;
  // A replay that drifted stands somewhere in the level, not at the dialog: play goes on from
  // the main menu rather than from a state the attempt never reached.
  if (!failure_.empty()) e.loadScene(1);
  logLine(failure_.empty() ? "replay: back at the dialog" : "replay: " + failure_);
}

void Theatre::buildBar() {
  Engine& e = host_.engine();
  e.beginBatch();
  auto* root = e.createObject("ReplayTheatre");
  root->addComponent<Canvas>()->sortOrder = 900;
  auto* tag = node(e, "Tag", root, {0, 1}, {170, -150}, {300, 64});
  picture(tag, kDark, "rounded");
  label(node(e, "Title", tag, {0.5f, 0.5f}, {0, 12}, {280, 34}), "REPLAY", 26, kAmber, true);
  viewName_ = label(node(e, "View", tag, {0.5f, 0.5f}, {0, -14}, {280, 26}), "", 18, kSand);
  // The seven buttons take 730, a gap of 10 after each makes 800, and 40 for the margins brings
  // the bar to 840.
  float width = 40;
  for (const auto& b : kButtons) width += b.width + 10;
  auto* bar = node(e, "Bar", root, {0.5f, 0}, {0, 58}, {width, 104});
  picture(bar, kDark, "rounded");
  auto* track = node(e, "Progress", bar, {0.5f, 1}, {0, -16}, {width - 40, 10});
  picture(track, kOlive, "rounded");
  auto* fill = e.createObject("Fill", track);
  rectOf(*fill).stretch();
  progress_ = picture(fill, kAmber, "rounded");
  progress_->fillMethod = "horizontal";
  status_ = label(node(e, "Status", bar, {0.5f, 1}, {0, -36}, {width - 40, 24}), "", 18, kSand);
  // x is a button's left edge. At width 840 it starts at -400, so Pause, 130 wide, is centred on
  // -335 and the next button starts at -260.
  float x = -width / 2 + 20;
  for (const auto& b : kButtons) {
    auto* o = node(e, b.name, bar, {0.5f, 0}, {x + b.width / 2, 34}, {b.width, 48});
    picture(o, kOlive, "rounded");
    // Must stay the button's first child: refreshBar finds the text through child(0).
    label(node(e, "Label", o, {0.5f, 0.5f}, {0, 0}, {b.width - 8, 44}), b.label, 20, kSand, true);
    buttons_.push_back(o);
    x += b.width + 10;
  }
  auto* cam = e.createObject("ReplayCamera");
  auto* c = cam->addComponent<Camera>();
  c->fieldOfView = 55;
  c->depth = 50;
  c->farClip = 1200;
  // The bar and camera outlive a scene load, so finish has to destroy them itself.
  e.dontDestroyOnLoad(root);
  e.dontDestroyOnLoad(cam);
  e.endBatch();
  bar_ = root;
  camera_ = cam;
}

void Theatre::refreshBar() {
  const int count = static_cast<int>(buttons_.size());
  for (int i = 0; i < count; ++i) {
    if (!buttons_[i]) continue;
    Action a = kButtons[i].action;
    bool lit = (a == Action::Speed1 && speed_ == 1) || (a == Action::Speed2 && speed_ == 2) ||
               (a == Action::Speed4 && speed_ == 4) || (a == Action::Pause && paused_);
    // Focus wins over lit, so the focused button shows khaki even when its speed is the current
    // one.
    if (auto* img = buttons_[i]->getComponent<Image>())
      img->color = i == focus_ ? kKhaki : lit ? kAmber : kOlive;
    if (auto* t = buttons_[i]->child(0) ? buttons_[i]->child(0)->getComponent<Text>() : nullptr) {
      t->color = i == focus_ || lit ? Vec4(0.08f, 0.10f, 0.07f, 1) : kSand;
      if (a == Action::Pause) t->text = paused_ ? "PLAY" : "PAUSE";
    }
  }
  const double total = attempt_.seconds();
  // An attempt of zero length shows a full bar, which avoids dividing by zero.
  if (progress_) progress_->setFillAmount(total > 0 ? static_cast<float>(replaySeconds_ / total) : 1.f);
  if (status_) {
    std::string s = "Level " + std::to_string(attempt_.level) + "   " + clockTime(replaySeconds_) + " / " +
                    clockTime(total) + "   " + (paused_ ? "paused" : std::to_string(speed_) + "x");
    // Skip and Return replace the whole line, while a save's note is added after either. The note
    // stays until the next save or replay.
    if (mode_ == Mode::Skip) s = "Skipping to the next stop...";
    if (mode_ == Mode::Return) s = "Back to the dialog...";
    if (!note_.empty()) s += "   " + note_;
    status_->text = s;
  }
}

// One picture from the theatre's camera: the game's own cameras stand down while it is drawn.
void Theatre::draw() {
  Renderer* r = host_.renderer();
  Engine& e = host_.engine();
  SceneObject* bus = e.findWithTag("Player");
  if (camera_ && bus) {
    // Goes by replay time, which stands still in a pause and runs four times as fast at 4x.
    ReplayView v = cameras_.choose(bus->position(), bus->forward(), replaySeconds_);
    camera_->setPosition(v.eye);
    camera_->setRotation(ReplayCameras::lookRotation(v.eye, v.target));
    if (viewName_) viewName_->text = v.name;
  }
  // A headless run still moves the camera and names the view; only the picture is left out.
  if (!r) return;
  std::vector<Camera*> others;
  for (auto* c : e.findObjectsOfType<Camera>())
    if (c->renderTargetId < 0 && &c->object() != camera_.get()) others.push_back(c);
  // Cameras that draw into a render target are not in the list and stay on. The same list switches
  // the others back on, so the next runFrame finds them enabled.
  for (auto* c : others) c->setEnabled(false);
  r->setDrawing(true);
  r->render();
  r->setDrawing(false);
  for (auto* c : others) c->setEnabled(true);
}

}  // namespace gs::app
