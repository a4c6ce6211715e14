#include "game/camera/SmoothFollow1.h"

#include <cmath>

GS_REGISTER(SmoothFollow1)

void SmoothFollow1::reflect(gs::Reflector<SmoothFollow1>& r) {
  r.field("target", &SmoothFollow1::target)
      .field("distance", &SmoothFollow1::distance)
      .field("height", &SmoothFollow1::height)
      .field("heightDamping", &SmoothFollow1::heightDamping)
      .field("rotationDamping", &SmoothFollow1::rotationDamping)
      .field("positionDamping", &SmoothFollow1::positionDamping)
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
    if (++Switch > static_cast<int>(cameraSwitchView.size()) - 1) Switch = 0;
    if (Switch < static_cast<int>(cameraSwitchView.size())) target = cameraSwitchView[Switch];
    if (!target) return;
  }
  const float dt = gs::Time::deltaTime();
  float wantedHeading = headingOf(target->rotation());
  float wantedHeight = target->position().y + height;
  gs::SceneObject& self = object();
  // The damped heading is kept, not read back from the view, which the position spring bends.
  float heading =
      lerpAngle(placed_ ? heading_ : headingOf(self.rotation()), wantedHeading, rotationDamping * dt);
  heading_ = heading;
  float y = gs::lerpf(self.position().y, wantedHeight, gs::clampf(heightDamping * dt, 0.0f, 1.0f));
  float rad = glm::radians(heading);
  gs::Vec3 back{std::sin(rad), 0, std::cos(rad)};
  gs::Vec3 pos = target->position() - distance * back;
  // A small spring on the ground position takes the edge off bumps and knocks; a jump (a new
  // level, another view) is taken at once.
  gs::Vec3 was = self.position();
  was.y = pos.y;
  if (placed_ && glm::length(pos - was) < kJumpMetres)
    pos = was + (pos - was) * (1.0f - std::exp(-positionDamping * dt));
  placed_ = true;
  pos.y = y;
  self.setPosition(pos);
  gs::Vec3 look = target->position() - pos;
  if (glm::length(look) > 1e-4f) self.setRotation(glm::quatLookAtLH(glm::normalize(look), gs::kUp));
}
