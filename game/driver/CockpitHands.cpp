#include "game/driver/CockpitHands.h"

#include <cmath>

#include "game/driver/hands.h"

GS_REGISTER(CockpitHands)

namespace {

// In the hands' parent (the column: y along its axis towards the driver, the wheel in x-z): the
// wrist over a hand's grip frame origin, and the elbows behind and below the wheel.
const gs::Vec3 kWrist{0, 0.06f, 0.04f};
const gs::Vec3 kElbowLeft{-0.34f, 0.32f, -0.38f}, kElbowRight{0.34f, 0.32f, -0.38f};
constexpr float kForearm = 0.3f;  // metres, the arm boxes' length

void place(gs::SceneObject* hand, gs::SceneObject* arm, const gs::SceneObject& goal, const gs::Vec3& elbow) {
  if (!hand) return;
  hand->setPosition(goal.position());
  gs::Vec3 p = hand->localPosition();
  // The grip frame: z out along the rim's radius where the hand holds it.
  hand->setLocalRotation(glm::angleAxis(std::atan2(p.x, p.z), gs::kUp));
  if (!arm) return;
  gs::Vec3 wrist = p + hand->localRotation() * kWrist, dir = elbow - wrist;
  if (glm::length(dir) < 1e-4f) return;
  dir = glm::normalize(dir);
  arm->setLocalPosition(wrist + dir * (kForearm * 0.5f));
  arm->setLocalRotation(glm::rotation(gs::Vec3(0, 0, 1), dir));
}

}  // namespace

void CockpitHands::lateUpdate() {
  auto* h = getComponent<hands>();
  if (!h) return;
  if (h->leftIkTarget) place(leftHand.get(), leftArm.get(), *h->leftIkTarget, kElbowLeft);
  if (h->rightIkTarget) place(rightHand.get(), rightArm.get(), *h->rightIkTarget, kElbowRight);
}
