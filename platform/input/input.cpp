/*
 * Turns queued key, pad and pointer events into one consistent state per frame. Sources and
 * callers only add to queues; input() polls the sources, then applies the queues in a fixed order,
 * reporting each step to the recorder, and rebuilds the sets of what changed this frame. Tilt and
 * stick skip the queues and are compared with their last recorded values instead. Handler calls
 * made by name run at once, through the engine's component lookup, and are recorded too.
 */
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/number.h"
#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace gs {
namespace {

bool isNumber(const std::string& s) {
  double d = 0;
  return parseFinite(s, d).empty();
}

// A handler argument from its text: a number, true/false, or a string (quotes optional).
Value argValue(const std::string& s) {
  if (s.empty()) return Value();
  if (s == "true") return Value(true);
  if (s == "false") return Value(false);
  if (isNumber(s)) {
    double d = std::strtod(s.c_str(), nullptr);
    // Beyond 2^53 a double holds no exact integer (nor fits a long long); the handler's range check
    // refuses it later.
    if (std::floor(d) == d && std::abs(d) < 9e15 && s.find('.') == std::string::npos)
      return Value(static_cast<long long>(d));
    return Value(d);
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return Value(s.substr(1, s.size() - 2));
  return Value(s);
}

std::string numbers(std::initializer_list<float> xs) {
  std::ostringstream o;
  // Nine significant digits are enough for a float to come back from its text exactly, so a
  // recorded value loses nothing.
  o.precision(9);
  for (float x : xs) o << ' ' << x;
  return o.str();
}

const char* phaseName(PointerEvent::Phase p) {
  return p == PointerEvent::Phase::Down ? "down" : p == PointerEvent::Phase::Move ? "move" : "up";
}

}  // namespace

Input::Input(Engine& engine) : engine_(&engine) { engine_->addSubsystem(this); }
Input::~Input() {
  // Only an input built with an engine registered itself; the others have a null engine_ and
  // nothing to undo.
  if (engine_) engine_->removeSubsystem(this);
}

Input& Input::get() {
  if (Engine::hasCurrent())
    if (auto* in = Engine::current().subsystem<Input>()) return *in;
  // Shared by every caller that finds no registered input, so callers never have to test for null.
  static Input quiet;
  return quiet;
}

bool Input::NoCase::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

bool Input::key(const std::string& name) const { return !keysTaken_ && held_keys_.count(name) != 0; }
bool Input::keyDown(const std::string& name) const { return !keysTaken_ && down_.count(name) != 0; }
bool Input::keyUp(const std::string& name) const { return !keysTaken_ && up_.count(name) != 0; }

float Input::keysHorizontal() const {
  // Opposite keys held together cancel to 0, and two keys for the same side still count once.
  return (key("Right") || key("D") ? 1.f : 0.f) - (key("Left") || key("A") ? 1.f : 0.f);
}

float Input::axis(const std::string& name) const {
  if (keysTaken_) return 0;
  // A stick within 0.15 of the centre counts as resting, so its drift does not override the
  // keyboard's ramp.
  if (name == "Horizontal") return std::abs(stickX_) > 0.15f ? stickX_ : rampedX_;
  if (name == "Vertical") return (key("Up") || key("W") ? 1.f : 0.f) - (key("Down") || key("S") ? 1.f : 0.f);
  return 0;
}

void Input::pressKey(const std::string& name) { queuedKeys_.push_back({name, true}); }
void Input::releaseKey(const std::string& name) { queuedKeys_.push_back({name, false}); }
void Input::pointerDown(int id, Vec2 pos) { queuedPointers_.push_back({id, pos, PointerEvent::Phase::Down}); }
void Input::pointerMove(int id, Vec2 pos) { queuedPointers_.push_back({id, pos, PointerEvent::Phase::Move}); }
void Input::pointerUp(int id, Vec2 pos) { queuedPointers_.push_back({id, pos, PointerEvent::Phase::Up}); }

namespace {
struct PadKey {
  const char* button;
  const char* key;
};
// Gamepad buttons act as the keys the game already knows: A activates, B is the back key.
const PadKey kPadKeys[] = {
    {"a", "Return"},    {"b", "Escape"},      {"back", "Escape"},    {"start", "Escape"},
    {"x", "Space"},     {"y", "C"},           {"dpup", "Up"},        {"dpdown", "Down"},
    {"dpleft", "Left"}, {"dpright", "Right"}, {"leftshoulder", "Q"}, {"rightshoulder", "E"},
};
}  // namespace

bool Input::knownKey(const std::string& name) {
  // The window reports keys by SDL's names, with the device's back key as Escape.
  return name == "Escape" || SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN;
}

std::string Input::padKey(const std::string& button) {
  for (auto& p : kPadKeys)
    if (button == p.button) return p.key;
  return "";
}

std::string Input::keyOfPad(const std::string& button) const {
  auto it = padKeys_.find(button);
  // An entry bound to "" is still found here, so it silences the button instead of falling back to
  // the default.
  return it != padKeys_.end() ? it->second : padKey(button);
}

void Input::pressPad(const std::string& button) {
  // The button is noted even when it stands for no key, so padsDown() also reports unbound
  // buttons.
  padsQueued_.insert(button);
  if (auto k = keyOfPad(button); !k.empty()) pressKey(k);
}
void Input::releasePad(const std::string& button) {
  if (auto k = keyOfPad(button); !k.empty()) releaseKey(k);
}

// Keys are all or nothing; the axis goes there at a stick's pace so a tap is a nudge, and comes
// back (or turns through the centre) faster.
void Input::rampAxes(float dt) {
  float target = keysHorizontal();
  // A negative product means the axis still leans away from the wanted side. It then heads for 0
  // first: from 0.5 with Left held and dt 0.03, the step is 0.3, giving 0.2, then 0, and only
  // after that the slower climb towards -1 in steps of 0.1.
  bool returning = target == 0 || target * rampedX_ < 0;
  float goal = returning ? 0.f : target;
  float step = dt / (returning ? kAxisFallSeconds : kAxisRiseSeconds);
  rampedX_ = std::abs(goal - rampedX_) <= step ? goal : rampedX_ + (goal > rampedX_ ? step : -step);
}

void Input::removeSource(Source* s) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

std::string Input::call(const std::string& target, const std::string& arg) {
  auto dot = target.find('.');
  if (dot == std::string::npos) return "call needs CLASS.HANDLER";
  std::string cls = target.substr(0, dot), handler = target.substr(dot + 1);
  Component* comp = Engine::hasCurrent() ? Engine::current().findFirstActive(cls) : nullptr;
  if (!comp) return "no active " + cls;
  const HandlerInfo* h = comp->type().handler(handler);
  if (!h) return cls + " has no handler " + handler;
  HandlerArg value;
  // Everything that can be refused is checked before the line is recorded, so a recording holds
  // only calls that reached their handler. The line goes out before the handler runs, ahead of
  // anything the handler itself records.
  if (auto err = convertArg(h->arg, argValue(arg), value); !err.empty()) return err;
  record("call " + target + (arg.empty() ? "" : " " + arg));
  h->call(*comp, value);
  return "";
}

// Tilt and stick are levels, not events: a change is recorded once, when the frame reads it.
void Input::recordChanges() {
  // Without a recorder the recorded values stay as they were, so one attached later gets a line on
  // the next frame if the level differs from them.
  if (!recorder) return;
  if (tilt_ != recordedTilt_) record("tilt" + numbers({tilt_.x, tilt_.y, tilt_.z}));
  if (stickX_ != recordedStickX_) record("stick" + numbers({stickX_}));
  recordedTilt_ = tilt_;
  recordedStickX_ = stickX_;
}

// The recorded levels come back along with the live ones, so the next frame writes a tilt or stick
// line only if it would have done so at the moment of the snapshot.
void Input::restore(const Held& h) {
  held_keys_ = h.keys;
  held_ = h.pointers;
  tilt_ = h.tilt;
  recordedTilt_ = h.recordedTilt;
  stickX_ = h.stickX;
  recordedStickX_ = h.recordedStickX;
  rampedX_ = h.rampedX;
  queuedKeys_.clear();
  queuedPointers_.clear();
  padsQueued_.clear();
  padsDown_.clear();
  down_.clear();
  up_.clear();
  frameEvents_.clear();
  focusLost_ = focusLostQueued_ = false;
}

void Input::input() {
  // Cleared before the ramp runs, since key() reads as not held while the keys are taken.
  keysTaken_ = false;
  down_.clear();
  up_.clear();
  frameEvents_.clear();
  // A copy, so that a source may add or remove sources while it is polled without upsetting this
  // loop.
  auto sources = sources_;
  for (auto* s : sources) s->poll(*this);
  recordChanges();
  for (auto& k : queuedKeys_) {
    record((k.down ? "keydown " : "keyup ") + k.name);
    if (k.down) {
      // Only a key that was not already held counts as going down, so repeated presses are
      // recorded but give no second keyDown. A press and release queued in the same frame show up
      // in both down_ and up_, with the key no longer held.
      if (held_keys_.insert(k.name).second) down_.insert(k.name);
    } else if (held_keys_.erase(k.name)) {
      up_.insert(k.name);
    }
  }
  queuedKeys_.clear();
  padsDown_.swap(padsQueued_);
  padsQueued_.clear();
  if (focusLostQueued_) record("focus lost");
  focusLost_ = focusLostQueued_;
  focusLostQueued_ = false;
  // Runs after the key queue so that the axis follows this frame's keys, and on unscaled time, so
  // its pace does not change with the game's time scale.
  rampAxes(engine_ ? engine_->clock().unscaledDeltaTime : 0.f);
  for (auto& p : queuedPointers_) {
    record(std::string("pointer ") + phaseName(p.phase) + " " + std::to_string(p.id) +
           numbers({p.position.x, p.position.y}));
    if (p.phase == PointerEvent::Phase::Up)
      held_.erase(p.id);
    else
      held_[p.id] = p.position;
    frameEvents_.push_back(p);
  }
  queuedPointers_.clear();
}

}  // namespace gs
