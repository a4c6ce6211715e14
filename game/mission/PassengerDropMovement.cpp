/*
 * Moves its object in a straight line toward the bay's child 2, which an endless routine looks up
 * afresh on each pass, so a change of bay redirects the walker.
 */
#include "game/mission/PassengerDropMovement.h"

#include "game/play/LevelManager.h"
#include "platform/anim/legacy_animation.h"

GS_REGISTER(PassengerDropMovement)

void PassengerDropMovement::start() { startRoutine(passengerDrop()); }

gs::Routine PassengerDropMovement::passengerDrop() {
  for (;;) {
    co_await gs::waitSeconds(0.01);
    gs::SceneObject* bay = LevelManager::lastparking.get();
    gs::SceneObject* goal = bay ? bay->child(2) : nullptr;
    if (!goal) continue;
    gs::Vec3 at = object().position(), to = goal->position(), d = to - at;
    // On the target the direction has no length and cannot be normalised, so the heading is kept.
    // glm's quatLookAt aims -Z, and the minus sign makes +Z face the way it walks.
    if (glm::length(d) > 1e-4f) object().setRotation(glm::quatLookAt(-glm::normalize(d), gs::kUp));
    if (auto* legacy = getComponent<gs::LegacyAnimation>()) legacy->play("Move_Walk225");
    float left = glm::length(d);
    // With 0.04 m left the walker lands exactly on the target instead of overshooting.
    object().setPosition(left > kStep ? at + d * (kStep / left) : to);
  }
}
