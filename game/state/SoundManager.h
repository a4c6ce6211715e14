#pragma once
// The scene's sound player: the short cues on the effects channel, the radio on the music
// channel, and the switches the settings and the level outcome use.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"

class SoundManager : public gs::Component {
  GS_COMPONENT(SoundManager)
 public:
  static void reflect(gs::Reflector<SoundManager>& r);
  gs::Ref<gs::AudioSource> source1;  // music channel
  gs::Ref<gs::AudioSource> source2;  // effects channel
  gs::AudioClip buttonclick;
  gs::AudioClip HornSoundclip;
  gs::AudioClip blinksound;
  std::vector<gs::AudioClip> radiosounds;
  gs::AudioClip busdoorOpen;
  gs::AudioClip walkieTalkieSound;

  void onEnable() override;
  void onDisable() override;
  void start() override;

  void PauseSound(bool isStop);
  void PauseMusic(bool isStop);
  void pauseSounds(bool isPause);
  void ButtonClickSound();
  void HornSound();
  void HornSoundoff();
  void signalBlinkSounds();
  void RadioSounds();
  void BusDoorOpenSound(bool temp);
  void CheckPostSound(bool isActive);
  int radioIndex() const { return count; }
  // Hands the saved effects and music volumes to the audio service; the music channel plays
  // through the music volume, everything else through the effects volume.
  void applyVolumes();
  static float savedVolume(const char* key);

 private:
  static bool effectsAllowed();
  static bool musicAllowed();
  void oneShot(const gs::AudioClip& clip);
  int count = 0;
  static constexpr float kHornFadeSeconds = 0.01f;
  static constexpr float kRadioOffFadeSeconds = 0.15f;
};
