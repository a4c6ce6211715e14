/*
 * Trails a target by easing its own heading and height towards the target's, then placing itself
 * behind at that heading and looking at it. The object's current pose is the only memory of the
 * last frame, so anything else that moves it changes where the easing starts.
 */
#include "game/camera/SmoothFollow1.h"

#include <cmath>

GS_REGISTER(SmoothFollow1)

void SmoothFollow1::reflect(gs::Reflector<SmoothFollow1>& r) {
  r.field("target", &SmoothFollow1::target)
      .field("distance", &SmoothFollow1::distance)
      .field("height", &SmoothFollow1::height)
      .field("heightDamping", &SmoothFollow1::heightDamping)
      .field("rotationDamping", &SmoothFollow1::rotationDamping)
      .field("cameraSwitch", &SmoothFollow1::cameraSwitch)
      .field("cameraSwitchView", &SmoothFollow1::cameraSwitchView)
      .handler("CamBtn", &SmoothFollow1::CamBtn);
}

// Degrees from +z towards +x: a forward of (1, 0, 0) gives 90. The vertical part is ignored.
float SmoothFollow1::headingOf(const gs::Quat& q) {
  gs::Vec3 f = q * gs::kForward;
  return glm::degrees(std::atan2(f.x, f.z));
}

// Takes the short way round: from 350 to 10, the difference -340 becomes 20, and t = 0.5 gives
// 360. The result is not wrapped back.
float SmoothFollow1::lerpAngle(float from, float to, float t) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return from + delta * gs::clampf(t, 0.0f, 1.0f);
}

// After the frame's physics and updates, so the camera sees where the bus ended up.
void SmoothFollow1::lateUpdate() {
  if (!target) return;
  if (cameraSwitch) {
    cameraSwitch = false;
    // An empty list leaves Switch at 0 and the target unchanged.
    if (++Switch > static_cast<int>(cameraSwitchView.size()) - 1) Switch = 0;
    if (Switch < static_cast<int>(cameraSwitchView.size())) target = cameraSwitchView[Switch];
    if (!target) return;
  }
  const float dt = gs::Time::deltaTime();
  float wantedHeading = headingOf(target->rotation());
  float wantedHeight = target->position().y + height;
  gs::SceneObject& self = object();
  float heading = lerpAngle(headingOf(self.rotation()), wantedHeading, rotationDamping * dt);
  float y = gs::lerpf(self.position().y, wantedHeight, gs::clampf(heightDamping * dt, 0.0f, 1.0f));
  float rad = glm::radians(heading);
  gs::Vec3 back{std::sin(rad), 0, std::cos(rad)};
  // distance is horizontal only, since the height is replaced by the eased one.
  gs::Vec3 pos = target->position() - distance * back;
  pos.y = y;
  self.setPosition(pos);
  gs::Vec3 look = target->position() - pos;
  // Normalising a zero vector would give an invalid rotation.
  if (glm::length(look) > 1e-4f) self.setRotation(glm::quatLookAtLH(glm::normalize(look), gs::kUp));
}
