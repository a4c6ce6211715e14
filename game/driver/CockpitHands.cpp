/*
 * Copies world positions, not rotations, from the goals of the hands component beside it, skipping
 * missing objects.
 */
#include "game/driver/CockpitHands.h"

#include "game/driver/hands.h"

GS_REGISTER(CockpitHands)

void CockpitHands::lateUpdate() {
  auto* h = getComponent<hands>();
  if (!h) return;
  if (leftHand && h->leftIkTarget) leftHand->setPosition(h->leftIkTarget->position());
  if (rightHand && h->rightIkTarget) rightHand->setPosition(h->rightIkTarget->position());
}
