/*
 * Places canvas trees on the window by chaining affine maps from a root canvas down to each
 * object. The root sets the scale and turns y over, and every level below multiplies its own map
 * onto its parent's. Laying out everything and laying out one object go through the same steps per
 * level, so both give matching positions. A slider is synced before its children are placed, so
 * what that changes in them counts at once.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"

namespace gs {
namespace {

bool hasLiveCanvas(const SceneObject* o) {
  auto* c = o->getComponent<Canvas>();
  return c && c->isActiveAndEnabled();
}

// The outermost live canvas above (or at) this object.
const SceneObject* rootCanvasObject(const SceneObject* obj) {
  const SceneObject* root = nullptr;
  // The climb goes on past the first live canvas, so the last one found, the outermost, wins.
  for (const SceneObject* o = obj; o; o = o->parent())
    if (hasLiveCanvas(o)) root = o;
  return root;
}

UiNode canvasNode(SceneObject* obj, Vec2 screen) {
  float s = obj->getComponent<Canvas>()->scaleFactor(screen);
  UiNode n;
  n.object = obj;
  // With s = 2 on a 1920 x 1080 window the rectangle is 960 x 540: (0, 0) lands at (0, 1080),
  // bottom left, and (960, 540) at (1920, 0).
  n.toScreen = {{s, 0}, {0, -s}, {0, screen.y}};
  n.rect = {Vec2(0), screen / s};
  return n;
}

UiNode childNode(SceneObject* obj, const UiNode& parent) {
  UiNode n;
  n.object = obj;
  Vec2 pivotPos;
  if (auto* rt = obj->getComponent<RectTransform>()) {
    rt->layout(parent.rect, pivotPos, n.rect);
  } else {
    pivotPos = parent.rect.center();
    Vec2 h = parent.rect.size() * 0.5f;
    n.rect = {-h, h};
  }
  Quat q = obj->localRotation();
  Vec3 s = obj->localScale();
  // Only x and y of the turned axes are kept, so a turn of 60° about y draws the object at half
  // width.
  Vec3 rx = q * Vec3(1, 0, 0), ry = q * Vec3(0, 1, 0);
  Affine2 local{Vec2(rx) * s.x, Vec2(ry) * s.y, pivotPos};
  n.toScreen = parent.toScreen * local;
  return n;
}

// The node the children are laid out in: the node itself, or, when its rectangle is smaller than
// the room its children need, that room drawn scaled down about the rectangle's centre.
UiNode contentNode(const UiNode& n) {
  auto* rt = n.object->getComponent<RectTransform>();
  if (!rt || (rt->minimumContent.x <= 0 && rt->minimumContent.y <= 0)) return n;
  Vec2 size = n.rect.size(), need = glm::max(rt->minimumContent, Vec2(0));
  float f = 1;
  // Size 300 x 200 with a need of 400 x 200 gives f = 0.75: a 400 x 266.7 room that, scaled,
  // covers the same 300 x 200. Empty axes are skipped, as f = 0 would divide by zero below.
  for (int axis = 0; axis < 2; ++axis)
    if (need[axis] > 0 && size[axis] > 0 && size[axis] < need[axis]) f = std::min(f, size[axis] / need[axis]);
  if (f >= 1) return n;
  UiNode out = n;
  Vec2 c = n.rect.center(), half = size * 0.5f / f;
  out.rect = {c - half, c + half};
  out.toScreen = n.toScreen * Affine2{{f, 0}, {0, f}, c - c * f};
  return out;
}

void syncSlider(SceneObject* obj) {
  if (auto* sl = obj->getComponent<Slider>(); sl && sl->isActiveAndEnabled()) sl->syncVisuals();
}

void walk(const UiNode& node, std::vector<UiNode>& out) {
  out.push_back(node);
  syncSlider(node.object);
  const UiNode room = contentNode(node);
  for (auto* ch : node.object->children())
    if (ch->activeInHierarchy() && !ch->destroyPending()) walk(childNode(ch, room), out);
}

}  // namespace

std::vector<UiNode> layoutAll(const Engine& engine, Vec2 screen) {
  std::vector<Canvas*> roots;
  // A canvas nested in a live one is no root; walk reaches it as an ordinary child.
  for (auto* c : engine.enabledOfType<Canvas>())
    if (rootCanvasObject(&c->object()) == &c->object() && !c->object().destroyPending()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<UiNode> out;
  for (auto* c : roots) walk(canvasNode(&c->object(), screen), out);
  return out;
}

std::optional<UiNode> layoutOne(const SceneObject* obj, Vec2 screen) {
  if (!obj || !obj->activeInHierarchy() || obj->destroyPending()) return std::nullopt;
  const SceneObject* root = rootCanvasObject(obj);
  if (!root) return std::nullopt;
  std::vector<SceneObject*> chain;
  for (auto* o = const_cast<SceneObject*>(obj); o != root; o = o->parent()) chain.push_back(o);
  UiNode node = canvasNode(const_cast<SceneObject*>(root), screen);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    syncSlider(node.object);
    node = childNode(*it, contentNode(node));
  }
  return node;
}

}  // namespace gs
