#pragma once
// A sound emitter on a scene object: its own clip (play / stop / loop) plus one-shots that mix
// with it. A disabled source, or one on an inactive object, plays nothing and stops what it plays.
#include <cstdint>
#include <string>

#include "platform/audio/clip.h"
#include "platform/scene/reflect.h"

namespace gs {

class AudioSystem;

// Clips are written in scene files by recipe name.
template <>
struct FieldCodec<AudioClip> {
  static const char* name() { return "audio clip"; }
  static std::string decode(const Value& v, AudioClip& out, RefResolver& r);
  static Value encode(const AudioClip& c) { return c.empty() ? Value() : Value(c.name()); }
};

class AudioSource : public Component {
  GS_COMPONENT(AudioSource)

 public:
  AudioSource();
  static void reflect(Reflector<AudioSource>& r);

  AudioClip clip;    // its own clip
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; 1 as recorded
  bool loop = false;
  bool playOnAwake = false;  // plays its clip each time it is enabled
  bool mute = false;         // keeps playing, silently
  // A sound in the world (an engine, a horn): panned and faded by its place relative to the
  // listener. Full volume within minDistance, then falling as minDistance / distance, silent
  // beyond maxDistance (metres).
  bool spatial = false;
  float minDistance = 5;
  float maxDistance = 150;
  bool music = false;  // plays through the music volume instead of the effects volume

  void setClip(const AudioClip& c) { clip = c; }
  void play();
  // Everything it plays: its own clip and its one-shots.
  void stop();
  // Its own clip, started over seconds of fade-in (a held horn without a click) / stopped over
  // seconds of fade-out while its one-shots play on.
  void fadeIn(float seconds);
  void fadeOut(float seconds);
  // Plays c once over whatever is playing; volumeScale multiplies volume.
  void playOneShot(const AudioClip& c, float volumeScale = 1);
  // True while its own clip or any one-shot of it is sounding.
  bool isPlaying() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // Pushes the fields to the mixer (the audio system calls it each frame).
  void sync();

 private:
  AudioSystem* audio() const;
  std::shared_ptr<const ClipData> resolve(const AudioClip& c) const;
  void place(AudioSystem& a);
  uint32_t id_;
};

}  // namespace gs
