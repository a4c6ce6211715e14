#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace gs {

Input::Input(Engine& engine) : engine_(&engine) { engine_->addSubsystem(this); }
Input::~Input() {
  if (engine_) engine_->removeSubsystem(this);
}

Input& Input::get() {
  if (Engine::hasCurrent())
    if (auto* in = Engine::current().subsystem<Input>()) return *in;
  static Input quiet;
  return quiet;
}

bool Input::key(const std::string& name) const { return held_keys_.count(name) != 0; }
bool Input::keyDown(const std::string& name) const { return down_.count(name) != 0; }
bool Input::keyUp(const std::string& name) const { return up_.count(name) != 0; }

float Input::keysHorizontal() const {
  return (key("Right") || key("D") ? 1.f : 0.f) - (key("Left") || key("A") ? 1.f : 0.f);
}

float Input::axis(const std::string& name) const {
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
    {"a", "Return"},  {"b", "Escape"},  {"back", "Escape"}, {"start", "Escape"}, {"x", "Space"},
    {"y", "C"},       {"dpup", "Up"},   {"dpdown", "Down"}, {"dpleft", "Left"},  {"dpright", "Right"},
    {"leftshoulder", "Q"}, {"rightshoulder", "E"},
};
}  // namespace

std::string Input::padKey(const std::string& button) {
  for (auto& p : kPadKeys)
    if (button == p.button) return p.key;
  return "";
}

void Input::pressPad(const std::string& button) {
  if (auto k = padKey(button); !k.empty()) pressKey(k);
}
void Input::releasePad(const std::string& button) {
  if (auto k = padKey(button); !k.empty()) releaseKey(k);
}

// Keys are all or nothing; the axis goes there at a stick's pace so a tap is a nudge, and comes
// back (or turns through the centre) faster.
void Input::rampAxes(float dt) {
  float target = keysHorizontal();
  bool returning = target == 0 || target * rampedX_ < 0;
  float goal = returning ? 0.f : target;
  float step = dt / (returning ? kAxisFallSeconds : kAxisRiseSeconds);
  rampedX_ = std::abs(goal - rampedX_) <= step ? goal : rampedX_ + (goal > rampedX_ ? step : -step);
}

void Input::removeSource(Source* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

void Input::input() {
  down_.clear();
  up_.clear();
  frameEvents_.clear();
  auto sources = sources_;
  for (auto* s : sources) s->poll(*this);
  for (auto& k : queuedKeys_) {
    if (k.down) {
      if (held_keys_.insert(k.name).second) down_.insert(k.name);
    } else if (held_keys_.erase(k.name)) {
      up_.insert(k.name);
    }
  }
  queuedKeys_.clear();
  focusLost_ = focusLostQueued_;
  focusLostQueued_ = false;
  rampAxes(engine_ ? engine_->clock().unscaledDeltaTime : 0.f);
  for (auto& p : queuedPointers_) {
    if (p.phase == PointerEvent::Phase::Up) held_.erase(p.id);
    else held_[p.id] = p.position;
    frameEvents_.push_back(p);
  }
  queuedPointers_.clear();
}

}  // namespace gs
