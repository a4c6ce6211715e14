#pragma once
// The follow camera: keeps `distance` behind its target horizontally and eases towards the
// target's heading and height.
#include <vector>

#include "platform/scene/scene.h"

class SmoothFollow1 : public gs::Component {
  GS_COMPONENT(SmoothFollow1)
 public:
  static void reflect(gs::Reflector<SmoothFollow1>& r);
  gs::Ref<gs::SceneObject> target;
  float distance = 15;
  float height = 5;
  float heightDamping = 3;
  float rotationDamping = 3;
  float positionDamping = 12;  // rate of the ground position's approach, per second
  bool cameraSwitch = false;
  std::vector<gs::Ref<gs::SceneObject>> cameraSwitchView;

  void CamBtn() { cameraSwitch = true; }
  void lateUpdate() override;
  // Heading about the vertical axis in degrees, 0 = looking along +z, 90 = along +x.
  static float headingOf(const gs::Quat& q);
  // Angle interpolation along the shorter arc, t clamped to 0..1 (degrees).
  static float lerpAngle(float from, float to, float t);

 private:
  gs::Ref<gs::SceneObject> vehicle;
  int Switch = 0;
  bool placed_ = false;
  float heading_ = 0;
  static constexpr float kJumpMetres = 25;
};
