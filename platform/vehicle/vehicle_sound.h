#pragma once
// The engine note of a vehicle: pitch and volume follow its revs and throttle. Sits next to a
// VehiclePhysics; the audio source on audioSource plays at that pitch and volume.
#include "platform/scene/scene.h"

namespace gs {

class VehiclePhysics;

class VehicleSound : public Component {
  GS_COMPONENT(VehicleSound)
 public:
  static void reflect(Reflector<VehicleSound>& r);
  bool mute = false;
  float minPitch = 0.6f, maxPitch = 1.8f;
  float minVolume = 0.35f, maxVolume = 1.0f;
  // The object whose audio source plays the engine loop; its pitch and volume follow the revs.
  Ref<SceneObject> audioSource;

  // Playback rate, 1 = the recorded note; about 0.6 at idle.
  float enginePitch() const { return pitch_; }
  // 0..1; 0 while muted or switched off.
  float engineVolume() const;

  void update() override;

 private:
  float pitch_ = 0.6f;
  float volume_ = 0.35f;
};

}  // namespace gs
