#pragma once
// The root of a screen-space UI and the rectangle every UI object is placed with.
#include "platform/scene/scene.h"
#include "platform/ui/ui_rect.h"

namespace gs {

// A UI root. Its children are laid out in canvas units: the reference resolution scaled to the
// window by blending the width and height ratios (0 = match width, 1 = match height), or, with
// screenMatchMode "expand", by the smaller ratio, so the canvas is never narrower or lower than the
// reference and a layout made for it keeps its room on any screen ("shrink": the larger ratio).
class Canvas : public Component {
  GS_COMPONENT(Canvas)
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  std::string screenMatchMode = "matchWidthOrHeight";  // or "expand", "shrink"
  int sortOrder = 0;                                   // higher draws later (on top)
  // The smallest room (canvas units) the layout fits in without overlaps: the player's UI scale
  // grows the canvas only as far as this room is kept. 0 on an axis: no limit there.
  Vec2 minimumRoom{0, 0};

  // Window pixels per canvas unit for a window of this size; typical 0.5..2, times the UI scale.
  float scaleFactor(Vec2 screen) const;
  // The player's UI scale for every canvas: typical 1, 1.25 or 1.5 (clamped to 0.5..2).
  static void setUserScale(float scale);
  static float userScale();
  static void reflect(Reflector<Canvas>& r);
};

// Placement inside the parent rectangle, y up: the anchors pick a sub-rectangle of the parent
// (fractions 0..1), sizeDelta grows it, anchoredPosition moves the pivot from the anchor point.
// The object's own local rotation (about z) and local scale apply about the pivot.
class RectTransform : public Component {
  GS_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // canvas units
  Vec2 sizeDelta{100, 100};     // canvas units
  // The room the children need (canvas units): where the own rectangle is smaller (a large UI
  // scale, a small window), the children are laid out in this room and drawn scaled down to fit,
  // about the rectangle's centre. 0 on an axis: the own rectangle on that axis.
  Vec2 minimumContent{0, 0};

  // Fixed size at an anchor point: place({1,0}, {-20, 20}, {160, 160}, {1,0}) = bottom-right corner.
  void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f});
  // Stretched between two anchors with insets (canvas units) kept from the anchor rectangle.
  void stretch(Vec2 aMin = {0, 0}, Vec2 aMax = {1, 1}, Vec2 insetMin = {0, 0}, Vec2 insetMax = {0, 0});
  // The pivot position in the parent's space and the own rectangle around the pivot.
  void layout(const UiRect& parent, Vec2& pivotPos, UiRect& local) const;
  static void reflect(Reflector<RectTransform>& r);
};

// The object's RectTransform, added when missing.
RectTransform& rectOf(SceneObject& obj);

}  // namespace gs
