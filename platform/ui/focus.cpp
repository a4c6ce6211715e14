#include "platform/ui/focus.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace gs {
namespace {

constexpr float kRowTolerance = 24;  // window pixels: centres this close in y share a row
constexpr int kSliderSteps = 20;     // a focused slider crosses its range in this many presses

bool activateDown(const Input& in) { return in.keyDown("Return") || in.keyDown("Keypad Enter"); }
bool activateUp(const Input& in) { return in.keyUp("Return") || in.keyUp("Keypad Enter"); }

// A control the focus may rest on, and whether its screen prefers it first.
bool focusable(const SceneObject* o, bool& preferred) {
  if (auto* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) {
    preferred = b->defaultFocus;
    return b->interactable && b->focusable;
  }
  auto* s = o->getComponent<Slider>();
  preferred = false;
  return s && s->isActiveAndEnabled() && s->interactable;
}

bool readingOrder(const FocusNavigator::Target& a, const FocusNavigator::Target& b) {
  if (std::abs(a.centre.y - b.centre.y) > kRowTolerance) return a.centre.y < b.centre.y;
  return a.centre.x < b.centre.x;
}

}  // namespace

void FocusNavigator::reset() {
  focus_ = nullptr;
  pressing_ = false;
}

std::vector<FocusNavigator::Target> FocusNavigator::reachable(const std::vector<UiNode>& nodes) const {
  std::vector<Target> out;
  for (auto& n : nodes) {
    bool preferred = false;
    if (!focusable(n.object, preferred) || n.toScreen.determinant() == 0) continue;
    Vec2 centre = n.toScreen.apply(n.rect.center());
    if (ui_.pressTargetAt(centre, nodes) == n.object) out.push_back({n.object, centre, preferred});
  }
  std::stable_sort(out.begin(), out.end(), readingOrder);
  return out;
}

size_t FocusNavigator::step(const std::vector<Target>& targets, size_t from, Vec2 dir) {
  Vec2 at = targets[from].centre;
  size_t best = from;
  float bestScore = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    Vec2 d = targets[i].centre - at;
    float along = d.x * dir.x + d.y * dir.y;
    if (i == from || along < 1) continue;
    // Straight on beats diagonal: sideways distance counts double.
    float score = along + 2 * std::abs(d.x * dir.y - d.y * dir.x);
    if (best == from || score < bestScore) best = i, bestScore = score;
  }
  if (best != from) return best;
  bool forward = dir.x > 0 || dir.y > 0;
  size_t n = targets.size();
  return forward ? (from + 1) % n : (from + n - 1) % n;
}

bool FocusNavigator::stepSlider(const Input& in, SceneObject* o) {
  auto* s = o->getComponent<Slider>();
  if (!s) return false;
  int dir = (in.keyDown("Right") ? 1 : 0) - (in.keyDown("Left") ? 1 : 0);
  if (dir != 0) s->setValue(s->value + dir * (s->maxValue - s->minValue) / kSliderSteps);
  return true;
}

// Return presses where a finger would: down now, up (and the click, if still over it) on release.
void FocusNavigator::pressKeys(const Input& in, const Target& t) {
  if (!activateDown(in) || pressing_ || t.object->getComponent<Slider>()) return;
  pressing_ = true;
  pressAt_ = t.centre;
  ui_.handlePointer({kKeyPointer, pressAt_, PointerEvent::Phase::Down});
}

bool FocusNavigator::wantsKeys(const Input& in) const {
  if (activateDown(in) || (pressing_ && activateUp(in))) return true;
  for (const char* k : {"Up", "Down", "Left", "Right", "Tab"})
    if (in.keyDown(k)) return true;
  return false;
}

size_t FocusNavigator::resolveIndex(const std::vector<Target>& targets) const {
  auto at =
      std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.object == focus_.get(); });
  if (at == targets.end())
    at = std::find_if(targets.begin(), targets.end(), [](const Target& t) { return t.preferred; });
  return at == targets.end() ? 0 : static_cast<size_t>(at - targets.begin());  // 0 of none: none
}

SceneObject* FocusNavigator::resolve(const std::vector<UiNode>& nodes) const {
  auto targets = reachable(nodes);
  size_t i = resolveIndex(targets);
  return i < targets.size() ? targets[i].object : nullptr;
}

void FocusNavigator::update(const Input& in, const std::vector<UiNode>& nodes) {
  if (pressing_ && activateUp(in)) {
    pressing_ = false;
    ui_.handlePointer({kKeyPointer, pressAt_, PointerEvent::Phase::Up});
  }
  auto targets = reachable(nodes);
  size_t i = resolveIndex(targets);
  if (i >= targets.size()) {
    focus_ = nullptr;
    return;
  }
  bool slider = stepSlider(in, targets[i].object);
  Vec2 dir{0};
  if (in.keyDown("Up")) dir = {0, -1};
  if (in.keyDown("Down")) dir = {0, 1};
  if (!slider && in.keyDown("Left")) dir = {-1, 0};
  if (!slider && in.keyDown("Right")) dir = {1, 0};
  bool back = in.key("Left Shift") || in.key("Right Shift");
  if (in.keyDown("Tab"))
    i = back ? (i + targets.size() - 1) % targets.size() : (i + 1) % targets.size();
  else if (dir != Vec2(0))
    i = step(targets, i, dir);
  focus_ = targets[i].object;
  pressKeys(in, targets[i]);
}

}  // namespace gs
