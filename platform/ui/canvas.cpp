#include "platform/ui/canvas.h"

#include <cmath>

namespace gs {

GS_REGISTER(Canvas)
GS_REGISTER(RectTransform)

float Canvas::scaleFactor(Vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float m = clampf(matchWidthOrHeight, 0, 1);
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(lerpf(logW, logH, m));
}

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortOrder", &Canvas::sortOrder);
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
  sizeDelta = -(insetMin + insetMax);
  pivot = {0.5f, 0.5f};
  anchoredPosition = (insetMin - insetMax) * 0.5f;
}

void RectTransform::layout(const UiRect& parent, Vec2& pivotPos, UiRect& local) const {
  Vec2 ps = parent.size();
  Vec2 a0 = parent.min + anchorMin * ps;
  Vec2 a1 = parent.min + anchorMax * ps;
  Vec2 size = glm::max(a1 - a0 + sizeDelta, Vec2(0));
  pivotPos = a0 + (a1 - a0) * pivot + anchoredPosition;
  local = {-pivot * size, (Vec2(1) - pivot) * size};
}

void RectTransform::reflect(Reflector<RectTransform>& r) {
  r.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

RectTransform& rectOf(SceneObject& obj) {
  if (auto* rt = obj.getComponent<RectTransform>()) return *rt;
  return *obj.addComponent<RectTransform>();
}

}  // namespace gs
