#pragma once
// Knocks a vehicle takes: a change of velocity within one physics step larger than its brakes or
// engine could give is an impact (a car, a tree, a kerb struck hard), heard as a one-shot whose
// level follows the size of the knock (by its square root: how loud it sounds). Sits on the object with the
// vehicle's RigidBody.
#include "platform/audio/clip.h"
#include "platform/scene/scene.h"

namespace gs {

class VehicleImpacts : public Component {
  GS_COMPONENT(VehicleImpacts)
 public:
  static void reflect(Reflector<VehicleImpacts>& r);
  Ref<SceneObject> audioSource;  // plays the knock as a one-shot
  AudioClip clip;
  float threshold = 0.3f;  // m/s of velocity change in one step (15 m/s² at 50 steps a second)
  float fullAt = 5.0f;     // m/s of change that plays the clip at full volume
  float volume = 1.0f;     // 0..1 at fullAt
  float cooldown = 0.15f;  // seconds between two knocks' sounds

  // The last knock's velocity change in m/s, and how many there were.
  float lastKnock() const { return lastKnock_; }
  int knocks() const { return knocks_; }

  void onEnable() override;
  void physicsStep() override;

 private:
  Vec3 lastVelocity_{0};
  bool hasLast_ = false;
  float lastKnock_ = 0;
  int knocks_ = 0;
  double quietUntil_ = 0;
  float heard_ = 0;  // the knock last played
  double settledAt_ = 0;
  static constexpr double kSettleSeconds = 1.5;
};

}  // namespace gs
