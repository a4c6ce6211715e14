/*
 * Each entry tagged "Player" takes one from EnemyHealth, so with the default 5 the fifth lights
 * the fire.
 */
#include "game/traffic/EnemyCars.h"

GS_REGISTER(EnemyCars)

void EnemyCars::reflect(gs::Reflector<EnemyCars>& r) { r.field("EnemyHealth", &EnemyCars::EnemyHealth); }

void EnemyCars::onTriggerEnter(gs::SceneObject& other) {
  if (!other.compareTag("Player")) return;
  if (--EnemyHealth > 0) return;
  if (auto* fire = object().findChild("Fire")) fire->setActive(true);
}
