#include "platform/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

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

// A node's rectangle on the window.
UiRect screenBox(const UiNode& n) {
  auto c = corners(n.rect);
  for (auto& p : c) p = n.toScreen.apply(p);
  return boundsOf(c);
}

// The extent of a box along an axis (a unit vector along x or y, either sign).
struct Span {
  float lo, hi;
};
Span spanOf(const UiRect& b, Vec2 axis) {
  float a = glm::dot(b.min, axis), c = glm::dot(b.max, axis);
  return {std::min(a, c), std::max(a, c)};
}

// Where a control lies from the focused one, seen along an arrow's direction and across it.
struct Reach {
  size_t index;  // of the control among the targets
  float gap;     // along: from the focused box's far edge to this box's near edge, 0 when they overlap
  float end;     // along: from the focused box's far edge to this box's far edge
  float side;    // across: the space between the two boxes, 0 when their extents overlap
  float along;   // along: between the centres
  float offset;  // across: between the centres
};

Reach reachOf(const FocusNavigator::Target& from, const FocusNavigator::Target& to, size_t index, Vec2 dir) {
  Vec2 across{-dir.y, dir.x};
  Span fa = spanOf(from.box, dir), ta = spanOf(to.box, dir);
  Span fx = spanOf(from.box, across), tx = spanOf(to.box, across);
  float overlap = std::min(fx.hi, tx.hi) - std::max(fx.lo, tx.lo);
  Vec2 d = to.centre - from.centre;
  return {index,
          std::max(0.f, ta.lo - fa.hi),
          ta.hi - fa.hi,
          std::max(0.f, -overlap),
          glm::dot(d, dir),
          std::abs(glm::dot(d, across))};
}

// Up and Down go to the next row, however far sideways its controls sit: a control straight
// below but rows away (the DONE under a slider) must not win over the row just below. The row is
// every control that starts before the nearest one ends; in it, the one under the focused
// control, else the nearest sideways.
size_t nextRow(const std::vector<Reach>& ahead) {
  float rowEnd = ahead[0].end;
  for (auto& r : ahead) rowEnd = std::min(rowEnd, r.end);
  const Reach* best = nullptr;
  for (auto& r : ahead) {
    bool inRow = r.gap < rowEnd || r.end == rowEnd;
    if (inRow && (!best || std::pair(r.side, r.offset) < std::pair(best->side, best->offset))) best = &r;
  }
  return best->index;
}

// Left and Right stay in the row: the nearest control whose extent overlaps the focused one's
// across the direction. Only when the row holds none that way does the focus leave it, for the
// nearest that way with the sideways distance counting double (from the garage's back button,
// Right goes to the bus's arrow, not to the button far below it).
size_t alongRow(const std::vector<Reach>& ahead) {
  auto score = [](const Reach& r) {
    bool inRow = r.side == 0;
    return std::tuple(!inRow, inRow ? r.gap : r.along + 2 * r.offset, r.offset);
  };
  const Reach* best = &ahead[0];
  for (auto& r : ahead)
    if (score(r) < score(*best)) best = &r;
  return best->index;
}

}  // namespace

void FocusNavigator::reset() {
  focus_ = nullptr;
  covered_.clear();
  pressing_ = false;
}

std::vector<FocusNavigator::Target> FocusNavigator::reachable(const std::vector<UiNode>& nodes) const {
  std::vector<Target> out;
  for (auto& n : nodes) {
    bool preferred = false;
    if (!focusable(n.object, preferred) || n.toScreen.determinant() == 0) continue;
    Vec2 centre = n.toScreen.apply(n.rect.center());
    if (ui_.pressTargetAt(centre, nodes) == n.object)
      out.push_back({n.object, centre, preferred, screenBox(n)});
  }
  std::stable_sort(out.begin(), out.end(), readingOrder);
  return out;
}

size_t FocusNavigator::step(const std::vector<Target>& targets, size_t from, Vec2 dir) {
  std::vector<Reach> ahead;  // the controls whose centres lie that way
  for (size_t i = 0; i < targets.size(); ++i)
    if (i != from && glm::dot(targets[i].centre - targets[from].centre, dir) >= 1)
      ahead.push_back(reachOf(targets[from], targets[i], i, dir));
  if (!ahead.empty()) return dir.y != 0 ? nextRow(ahead) : alongRow(ahead);
  bool forward = dir.x > 0 || dir.y > 0;
  size_t n = targets.size();
  return forward ? (from + 1) % n : (from + n - 1) % n;
}

// A focus that is still on screen but out of reach has a dialog over it: it is kept, to come back
// to when the dialog goes. Coming back to a covered control forgets it and what came over it.
void FocusNavigator::remember(const std::vector<Target>& targets, SceneObject* now) {
  SceneObject* was = focus_.get();
  bool reached =
      std::any_of(targets.begin(), targets.end(), [&](const Target& t) { return t.object == was; });
  if (was && !reached && was->activeInHierarchy() && (covered_.empty() || covered_.back().get() != was))
    covered_.push_back(was);
  constexpr size_t kKept = 8;
  if (covered_.size() > kKept) covered_.erase(covered_.begin());
  auto back = std::find_if(covered_.begin(), covered_.end(),
                           [&](const Ref<SceneObject>& c) { return c.get() == now; });
  covered_.erase(back, covered_.end());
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
  // Pressed and let go within one frame (a quick tap at a low frame rate): the release came with
  // the press, so it is this frame's too.
  if (activateUp(in)) release();
}

void FocusNavigator::release() {
  pressing_ = false;
  ui_.handlePointer({kKeyPointer, pressAt_, PointerEvent::Phase::Up});
}

bool FocusNavigator::wantsKeys(const Input& in) const {
  if (activateDown(in) || (pressing_ && activateUp(in))) return true;
  for (const char* k : {"Up", "Down", "Left", "Right", "Tab"})
    if (in.keyDown(k)) return true;
  return false;
}

size_t FocusNavigator::resolveIndex(const std::vector<Target>& targets) const {
  auto find = [&](const SceneObject* o) {
    return std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return o && t.object == o; });
  };
  auto at = find(focus_.get());
  for (auto c = covered_.rbegin(); at == targets.end() && c != covered_.rend(); ++c) at = find(c->get());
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
  if (pressing_ && activateUp(in)) release();
  auto targets = reachable(nodes);
  size_t i = resolveIndex(targets);
  if (i >= targets.size()) {
    focus_ = nullptr;
    return;
  }
  remember(targets, targets[i].object);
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
