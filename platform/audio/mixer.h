#pragma once
// Our own voice mixer: every sounding clip of every source, with volume and pitch (resampled by
// linear interpolation), mixed to stereo. With a device the audio thread pulls mix(); the null
// device advances the same voices by frame time, so the play rules hold without sound.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/clip.h"

namespace gs {

class Mixer {
 public:
  // The source's own clip, replacing what it played as its own clip.
  void playMain(uint32_t source, std::shared_ptr<const ClipData> clip, bool loop);
  // A clip that mixes with whatever the source already plays; scale multiplies the source volume.
  void playOneShot(uint32_t source, std::shared_ptr<const ClipData> clip, float scale);
  // Silences everything the source plays.
  void stop(uint32_t source);
  void stopMain(uint32_t source);
  // Its own clip or any of its one-shots is still sounding.
  bool playing(uint32_t source) const;
  bool playingMain(uint32_t source) const;
  // Volume 0..1, pitch 1 = as recorded (the engine loop typically 0.6..2).
  void setParams(uint32_t source, float volume, float pitch, bool mute, bool loop);
  void setMaster(float v);
  float master() const;
  size_t voiceCount() const;

  // Moves every voice on by seconds without rendering (the null device).
  void advance(double seconds);
  // Adds rate-Hz interleaved stereo frames to out (which the caller zeroes) and advances.
  void mix(float* out, int frames, int rate);

 private:
  struct Voice {
    uint32_t source = 0;
    bool main = false;
    std::shared_ptr<const ClipData> clip;
    double pos = 0;  // in clip samples
    bool loop = false;
    float volume = 1, scale = 1, pitch = 1;
    bool mute = false;
  };
  struct Params {
    float volume = 1, pitch = 1;
    bool mute = false;
  };
  Params paramsOf(uint32_t source) const;
  // Moves a voice on by clip samples; false when a one-pass voice ended.
  static bool step(Voice& v, double samples);
  void prune();

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<std::pair<uint32_t, Params>> params_;
  float master_ = 1;
};

}  // namespace gs
