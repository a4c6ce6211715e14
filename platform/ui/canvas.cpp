/*
 * Computes how many window pixels a canvas unit takes, and resolves anchors, offsets and pivots
 * into rectangles. The scale starts from the window-to-reference ratios and is then multiplied by
 * one user scale shared by all canvases. RectTransform's place and stretch only fill in fields;
 * layout reads them against the parent rectangle.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace gs {

GS_REGISTER(Canvas)
GS_REGISTER(RectTransform)

namespace {
float gUserScale = 1;

float referenceFactor(const Canvas& c, Vec2 screen) {
  float rw = screen.x / c.referenceResolution.x, rh = screen.y / c.referenceResolution.y;
  if (c.screenMatchMode == "expand") return std::min(rw, rh);
  if (c.screenMatchMode == "shrink") return std::max(rw, rh);
  float m = clampf(c.matchWidthOrHeight, 0, 1);
  // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at m =
  // 0.5 give 1, where a plain average gives 1.25.
  return std::exp2(lerpf(std::log2(rw), std::log2(rh), m));
}
}  // namespace

// The self-comparison fails only for NaN, which becomes 1.
void Canvas::setUserScale(float scale) { gUserScale = scale == scale ? clampf(scale, 0.5f, 2.0f) : 1.0f; }
float Canvas::userScale() { return gUserScale; }

float Canvas::scaleFactor(Vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // With base 1, a 1280 pixel wide window and a minimum room of 1000, a user scale of 1.5 is cut
  // to 1.28.
  float base = referenceFactor(*this, screen), grow = gUserScale;
  // Growing shrinks the room in canvas units; it stops where the layout would no longer fit.
  for (int axis = 0; axis < 2; ++axis)
    if (minimumRoom[axis] > 0 && grow > 1)
      grow = std::min(grow, std::max(1.0f, screen[axis] / (base * minimumRoom[axis])));
  return base * grow;
}

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("screenMatchMode", &Canvas::screenMatchMode)
      .field("sortOrder", &Canvas::sortOrder)
      .field("minimumRoom", &Canvas::minimumRoom);
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
}

void RectTransform::stretch(Vec2 aMin, Vec2 aMax, Vec2 insetMin, Vec2 insetMax) {
  anchorMin = aMin;
  anchorMax = aMax;
  // Insets of 10 left and 30 right in a parent 100 wide give sizeDelta -40 and position -10, so
  // layout yields a width of 60 spanning 10 to 70.
  sizeDelta = -(insetMin + insetMax);
  pivot = {0.5f, 0.5f};
  anchoredPosition = (insetMin - insetMax) * 0.5f;
}

void RectTransform::layout(const UiRect& parent, Vec2& pivotPos, UiRect& local) const {
  Vec2 ps = parent.size();
  Vec2 a0 = parent.min + anchorMin * ps;
  Vec2 a1 = parent.min + anchorMax * ps;
  // Insets larger than the parent give an empty rectangle, not an inverted one.
  Vec2 size = glm::max(a1 - a0 + sizeDelta, Vec2(0));
  pivotPos = a0 + (a1 - a0) * pivot + anchoredPosition;
  local = {-pivot * size, (Vec2(1) - pivot) * size};
}

void RectTransform::reflect(Reflector<RectTransform>& r) {
  r.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("minimumContent", &RectTransform::minimumContent);
}

RectTransform& rectOf(SceneObject& obj) {
  if (auto* rt = obj.getComponent<RectTransform>()) return *rt;
  return *obj.addComponent<RectTransform>();
}

}  // namespace gs
