#pragma once
// A damageable car: each entry of the bus into its trigger volume costs one health; once the
// health is used up its "Fire" child burns.
#include "platform/scene/scene.h"

class EnemyCars : public gs::Component {
  GS_COMPONENT(EnemyCars)
 public:
  static void reflect(gs::Reflector<EnemyCars>& r);
  int EnemyHealth = 5;

  void onTriggerEnter(gs::SceneObject& other) override;
};
