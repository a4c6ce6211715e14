#pragma once
// Our own voice mixer: every sounding clip of every source, with volume and pitch (resampled by
// linear interpolation), placed in the stereo field by its source's pan and distance gain, and
// summed through a limiter so loud moments duck smoothly instead of clipping. With a device the audio thread
// pulls mix(); the null device advances the same voices by frame time, so the play rules hold without sound.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/clip.h"

namespace gs {

class Mixer {
 public:
  // The source's own clip, replacing what it played as its own clip; attack is a fade-in in
  // seconds (a held horn starts without a click).
  void playMain(uint32_t source, std::shared_ptr<const ClipData> clip, bool loop, float attack = 0);
  // A clip that mixes with whatever the source already plays; scale multiplies the source volume.
  void playOneShot(uint32_t source, std::shared_ptr<const ClipData> clip, float scale);
  // Silences everything the source plays.
  void stop(uint32_t source);
  // Its own clip only, faded out over release seconds (0: at once); one-shots play on.
  void stopMain(uint32_t source, float release = 0);
  // Its own clip or any of its one-shots is still sounding.
  bool playing(uint32_t source) const;
  bool playingMain(uint32_t source) const;
  // Volume 0..1, pitch 1 = as recorded (the engine loop typically 0.6..2).
  void setParams(uint32_t source, float volume, float pitch, bool mute, bool loop);
  // Where the source sits for the listener: pan -1 (left) .. 1 (right), gain 0..1 from distance.
  // Sources never placed play centred at full gain.
  void setPlacement(uint32_t source, float pan, float distanceGain);
  // The player's two volume controls: a source plays through the music or the effects group.
  enum class Group { effects, music };
  void setGroup(uint32_t source, Group group);
  void setGroupVolume(Group group, float volume);
  float groupVolume(Group group) const;
  void setMaster(float v);
  float master() const;
  size_t voiceCount() const;

  // Moves every voice on by seconds without rendering (the null device).
  void advance(double seconds);
  // Adds rate-Hz interleaved stereo frames to out (which the caller zeroes), limits the sum to
  // kCeiling and advances.
  void mix(float* out, int frames, int rate);
  static constexpr float kCeiling = 0.98f;

 private:
  struct Voice {
    uint32_t source = 0;
    bool main = false;
    std::shared_ptr<const ClipData> clip;
    double pos = 0;  // in clip samples
    bool loop = false;
    float volume = 1, scale = 1, pitch = 1;
    bool mute = false;
    float pan = 0, distanceGain = 1;
    Group group = Group::effects;
    float fade = 1, fadeRate = 0;  // envelope 0..1 and its change per second; ends at 0 when falling
  };
  struct Params {
    float volume = 1, pitch = 1;
    bool mute = false;
    float pan = 0, distanceGain = 1;
    Group group = Group::effects;
  };
  Params paramsOf(uint32_t source) const;
  Params& paramsSlot(uint32_t source);
  // Moves a voice on by clip samples; false when a one-pass voice ended.
  static bool step(Voice& v, double samples);
  // Moves a voice's fade on by seconds; false when a fade-out has ended.
  static bool fadeOn(Voice& v, float seconds);
  void prune();
  void mixVoice(Voice& v, float* out, int frames, int rate);
  // Scales the summed frames so no sample passes kCeiling: instant attack, smooth release.
  void limit(float* out, int frames, int rate);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<std::pair<uint32_t, Params>> params_;
  float master_ = 1;
  float limiterGain_ = 1;
  float groupVolume_[2] = {1, 1};
};

}  // namespace gs
