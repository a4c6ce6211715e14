/*
 * Plays the scene's cues and radio through two audio sources, source2 for effects and source1 for
 * music. The cues check the saved switch and the source at each call, so a changed setting counts
 * from the next sound on. Door sounds arrive through busDoorEvent while the component is enabled,
 * the rest through the handlers registered by name. The radio keeps its place in the track list
 * between presses.
 */
#include "game/state/SoundManager.h"

#include <algorithm>

#include "game/state/GameEvents.h"
#include "game/state/Keys.h"
#include "game/state/MixLevels.h"
#include "platform/audio/audio_system.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(SoundManager)

void SoundManager::reflect(gs::Reflector<SoundManager>& r) {
  r.field("source1", &SoundManager::source1)
      .field("source2", &SoundManager::source2)
      .field("buttonclick", &SoundManager::buttonclick)
      .field("HornSoundclip", &SoundManager::HornSoundclip)
      .field("blinksound", &SoundManager::blinksound)
      .field("radiosounds", &SoundManager::radiosounds)
      .field("busdoorOpen", &SoundManager::busdoorOpen)
      .field("walkieTalkieSound", &SoundManager::walkieTalkieSound)
      .handler("PauseSound", &SoundManager::PauseSound)
      .handler("PauseMusic", &SoundManager::PauseMusic)
      .handler("pauseSounds", &SoundManager::pauseSounds)
      .handler("ButtonClickSound", &SoundManager::ButtonClickSound)
      .handler("HornSound", &SoundManager::HornSound)
      .handler("HornSoundoff", &SoundManager::HornSoundoff)
      .handler("signalBlinkSounds", &SoundManager::signalBlinkSounds)
      .handler("RadioSounds", &SoundManager::RadioSounds)
      .handler("BusDoorOpenSound", &SoundManager::BusDoorOpenSound)
      .handler("CheckPostSound", &SoundManager::CheckPostSound);
}

bool SoundManager::effectsAllowed() { return gs::Prefs::getInt(Keys::sounds) != Keys::switchOff; }
bool SoundManager::musicAllowed() { return gs::Prefs::getInt(Keys::music) != Keys::switchOff; }

// The subscription is keyed by this object, and onDisable removes it by the same key; the lambda
// captures this, so it must not outlive the component.
void SoundManager::onEnable() {
  busDoorEvent.add(this, [this](bool open) { BusDoorOpenSound(open); });
}

void SoundManager::onDisable() { busDoorEvent.remove(this); }

void SoundManager::start() {
  gs::logf("sounds in soundmanager : ", gs::Prefs::getInt(Keys::sounds));
  gs::logf("music in soundmanager : ", gs::Prefs::getInt(Keys::music));
  if (!effectsAllowed() && source2) source2->setEnabled(false);
  if (!musicAllowed() && source1) source1->setEnabled(false);
  applyVolumes();
}

// A volume never set counts as full, and a saved one outside 0..1 is clamped before it reaches the
// mixer.
float SoundManager::savedVolume(const char* key) {
  return gs::Prefs::hasKey(key) ? std::clamp(gs::Prefs::getFloat(key), 0.0f, 1.0f) : 1.0f;
}

void SoundManager::applyVolumes() {
  if (source1) source1->music = true;
  if (source1) source1->volume = MixLevels::radio;
  gs::AudioSystem* audio = engine().subsystem<gs::AudioSystem>();
  // Without an audio service the radio source keeps its settings from above and only the group
  // volumes are left out.
  if (!audio) return;
  audio->mixer().setGroupVolume(gs::Mixer::Group::effects, savedVolume(Keys::soundVolume));
  audio->mixer().setGroupVolume(gs::Mixer::Group::music, savedVolume(Keys::musicVolume));
}

// The flag is the enabled state itself: true turns the channel on, false turns it off. PauseMusic
// and pauseSounds follow the same sense.
void SoundManager::PauseSound(bool isStop) {
  if (source2) source2->setEnabled(isStop);
}

void SoundManager::PauseMusic(bool isStop) {
  if (source1) source1->setEnabled(isStop);
}

void SoundManager::pauseSounds(bool isPause) {
  PauseSound(isPause);
  PauseMusic(isPause);
}

void SoundManager::oneShot(const gs::AudioClip& clip) {
  if (effectsAllowed() && source2) source2->playOneShot(clip);
}

void SoundManager::ButtonClickSound() { oneShot(buttonclick); }
void SoundManager::signalBlinkSounds() { oneShot(blinksound); }
// The flag is ignored, so the same clip sounds when the doors open and when they close.
void SoundManager::BusDoorOpenSound(bool) { oneShot(busdoorOpen); }

// The horn is the effects channel's own clip: pressing and releasing it leaves the one-shots
// (a door, the checkpost's call) playing, and its short fades keep it from clicking.
void SoundManager::HornSound() {
  if (!effectsAllowed() || !source2) return;
  source2->setClip(HornSoundclip);
  source2->fadeIn(kHornFadeSeconds);
}

void SoundManager::HornSoundoff() {
  if (!effectsAllowed() || !source2) return;
  source2->setClip(HornSoundclip);
  source2->fadeOut(kHornFadeSeconds);
}

// After the last track one press is silent; the next starts the first track again.
void SoundManager::RadioSounds() {
  if (!musicAllowed() || !source1) return;
  // count is the index of the next track, one past the track last started. With two tracks,
  // presses one and two play 0 and 1, the third fades out and resets count, and the fourth plays 0
  // again. With no tracks every press takes the fade-out branch.
  if (count < static_cast<int>(radiosounds.size())) {
    source1->setClip(radiosounds[static_cast<size_t>(count)]);
    source1->play();
    ++count;
  } else {
    // The silent press turns the radio off.
    count = 0;
    source1->fadeOut(kRadioOffFadeSeconds);
  }
}

// Every effect stays at half volume from the radio call until the bus leaves the soldier's volume.
void SoundManager::CheckPostSound(bool isActive) {
  if (!effectsAllowed() || !source2) return;
  // The call starts only on an idle channel; in every other case, leaving included, the volume
  // goes back to full.
  if (isActive && !source2->isPlaying()) {
    source2->volume = 0.5f;
    source2->playOneShot(walkieTalkieSound);
  } else {
    source2->volume = 1.0f;
  }
}
