#pragma once
// The settings dialog: sound effects, music, tilt sensitivity, transmission and shadows, each
// saved at once. Writes each key's default once, when the store has none yet.
#include "platform/scene/scene.h"
#include "platform/ui/slider.h"

class SoundManager;

class GameSettings : public gs::Component {
  GS_COMPONENT(GameSettings)
 public:
  static void reflect(gs::Reflector<GameSettings>& r);
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> soundActive, soundInActive;
  gs::Ref<gs::SceneObject> musicActive, musicInActive;
  gs::Ref<gs::Slider> tiltslider;
  gs::Ref<gs::SceneObject> Manual, Automatic;
  gs::Ref<gs::SceneObject> ShadowOn, ShadowOff;

  void start() override;
  void soundNext();
  void MusicNext();
  // Bound to the slider's value-changed notice.
  void TiltSensitivity();
  void TransmissionControl();
  void ShadowNext();

 private:
  void SetDefaultPrefs();
  void showPair(const gs::Ref<gs::SceneObject>& on, const gs::Ref<gs::SceneObject>& off, bool first);
  void applySound(bool on);
  void applyMusic(bool on);
};
