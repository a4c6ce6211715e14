/*
 * Finds where UI objects land on the window by going down from a root canvas and multiplying each
 * object's local map onto its parent's. layoutAll() visits whole trees and layoutOne() only the
 * chain to one object, and both use canvasNode() and childNode() so that they agree. A slider is
 * synced before its children are placed, so changes it makes to them count in the same layout.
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
  for (const SceneObject* o = obj; o; o = o->parent())
    if (hasLiveCanvas(o)) root = o;
  return root;
}

UiNode canvasNode(SceneObject* obj, Vec2 screen) {
  float s = obj->getComponent<Canvas>()->scaleFactor(screen);
  UiNode n;
  n.object = obj;
  // Flips y up into the window's y down: at s = 2 and a height of 600, the canvas top at y = 300
  // maps to 600 - 600 = 0.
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
  // Dropping z makes a turn out of the plane look foreshortened, without perspective.
  Vec3 rx = q * Vec3(1, 0, 0), ry = q * Vec3(0, 1, 0);
  Affine2 local{Vec2(rx) * s.x, Vec2(ry) * s.y, pivotPos};
  n.toScreen = parent.toScreen * local;
  return n;
}

void syncSlider(SceneObject* obj) {
  if (auto* sl = obj->getComponent<Slider>(); sl && sl->isActiveAndEnabled()) sl->syncVisuals();
}

void walk(const UiNode& node, std::vector<UiNode>& out) {
  out.push_back(node);
  syncSlider(node.object);
  for (auto* ch : node.object->children())
    if (ch->activeInHierarchy() && !ch->destroyPending()) walk(childNode(ch, node), out);
}

}  // namespace

std::vector<UiNode> layoutAll(const Engine& engine, Vec2 screen) {
  std::vector<Canvas*> roots;
  // A nested canvas is reached through its outermost one, so starting from it too would list its
  // objects twice.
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
  // Collected from the object upward, then walked in reverse because each node needs its parent's.
  for (auto* o = const_cast<SceneObject*>(obj); o != root; o = o->parent()) chain.push_back(o);
  UiNode node = canvasNode(const_cast<SceneObject*>(root), screen);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    syncSlider(node.object);
    node = childNode(*it, node);
  }
  return node;
}

}  // namespace gs
