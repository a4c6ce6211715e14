#pragma once
// The HUD's on-screen steering wheel: a finger dragged around its centre turns it (20-pixel dead
// zone at the centre, clamped to ±maximumSteeringAngle); released, it springs back to the middle.
#include <functional>

#include "platform/scene/scene.h"

class SteeringWheel : public gs::Component {
  GS_COMPONENT(SteeringWheel)
 public:
  static void reflect(gs::Reflector<SteeringWheel>& r);

  gs::Ref<gs::SceneObject> UI_Element;  // the wheel picture; rotated to (0, 0, -wheelAngle)
  float maximumSteeringAngle = 50;      // degrees either way
  float wheelReleasedSpeed = 200;       // degrees per second back to the centre
  // Where the wheel's centre is on screen (pixels, y down); asked once before the first frame.
  std::function<gs::Vec2()> centerProvider;
  void setCenterPoint(gs::Vec2 p) { centerPoint = p; }
  gs::Vec2 getCenterPoint() const { return centerPoint; }

  // Pointer events at screen points in pixels, y growing downwards.
  void PressEvent(gs::Vec2 p);
  void DragEvent(gs::Vec2 p);
  void ReleaseEvent(gs::Vec2 p);
  // wheelAngle / maximumSteeringAngle, -1 (left) .. +1 (right).
  float GetClampedValue() const;
  float GetAngle() const { return wheelAngle; }
  bool isHeld() const { return wheelBeingHeld; }

  void start() override;
  void update() override;

 private:
  float pointerAngle(gs::Vec2 p) const;

  float wheelAngle = 0;
  float wheelPrevAngle = 0;
  bool wheelBeingHeld = false;
  gs::Vec2 centerPoint{0};
  bool bound_ = false;
};
