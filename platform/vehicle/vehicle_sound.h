#pragma once
// The engine note of a vehicle: pitch and volume follow its revs and throttle. Sits next to a
// VehiclePhysics; the audio source on audioSource plays at that pitch and volume.
#include "platform/audio/clip.h"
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
  // The brakes' air let out once the vehicle comes to a stop on the foot brake, played on
  // effectsSource's audio source.
  AudioClip brakeReleaseClip;
  Ref<SceneObject> effectsSource;
  float brakeReleaseVolume = 0.6f;
  // The tyres' scrub on a hard turn or a skid: tyreSource's audio source plays its looped clip at
  // tyreVolume times the wheels' slip.
  Ref<SceneObject> tyreSource;
  float tyreVolume = 0.5f;
  // 0..1 of tyreVolume the tyres play at now.
  float tyreLevel() const { return tyres_; }
  // Times the air was let out.
  int brakeReleases() const { return releases_; }

  // Playback rate, 1 = the recorded note; about 0.6 at idle.
  float enginePitch() const { return pitch_; }
  // 0..1; 0 while muted or switched off.
  float engineVolume() const;

  void update() override;

 private:
  float pitch_ = 0.6f;
  float volume_ = 0.35f;
  bool rolled_ = false;                                           // has moved since the last stop
  static constexpr float kRolledSpeed = 3, kStoppedSpeed = 0.1f;  // m/s
  int releases_ = 0;
  float tyres_ = 0;
  void scrub(const VehiclePhysics& v);
};

}  // namespace gs
