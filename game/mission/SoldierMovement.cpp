/*
 * Turns the animator's walk flag on once at start.
 */
#include "game/mission/SoldierMovement.h"

#include "platform/anim/animator.h"

GS_REGISTER(SoldierMovement)

void SoldierMovement::start() {
  if (auto* a = getComponent<gs::Animator>()) a->setBool("iswalk", true);
}
