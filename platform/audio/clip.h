#pragma once
// Sound clips synthesised from recipes: the recipe structures, the clip data and the handle the
// game holds. Clips are mono floats at the bank's sample rate.
#include <memory>
#include <string>
#include <vector>

namespace gs {

enum class Wave { Sine, Square, Saw, Triangle, Noise, Crackle };

// One tone, sweep or noise burst inside a clip, or one note of a music track.
struct Layer {
  Wave wave = Wave::Sine;
  float freq = 440;     // Hz at the start
  float freqEnd = 0;    // Hz at the end of an exponential sweep; 0 keeps freq
  float start = 0;      // s from the clip's start
  float duration = -1;  // s; negative runs to the clip's end
  float gain = 1;
  float attack = 0.002f;                    // s of linear rise
  float decay = 0;                          // s time constant of an exponential fall; 0 holds
  float release = 0.005f;                   // s of linear fall at the layer's end
  float vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
  float tremoloRate = 0, tremoloDepth = 0;  // Hz, 0..1
  float gateRate = 0, gateDuty = 0.5f;      // on/off chopping, Hz and fraction on
  float lowpass = 0, highpass = 0;          // Hz; 0 = off
  std::vector<float> harmonics;             // extra partial amplitudes 2f, 3f...
  float density = 40;                       // crackle pops per second
};

// A music track: notes or drum steps repeated over the clip.
struct MusicVoice {
  std::string drum;   // "kick", "snare", "hat" or empty for a pitched voice
  std::string steps;  // drum pattern in sixteenths: 'x' hit, 'o' soft hit, '.' rest
  std::string notes;  // "E5 G5:2 - C4+E4+G4:4": note or chord, ':' beats, '-' rest
  Layer tone;         // wave, gain and envelope of each note
};

struct Music {
  float bpm = 110;
  int bars = 8;  // length of one pass in 4/4 bars
  int repeat = 2;
  std::vector<MusicVoice> voices;
};

struct Recipe {
  std::string name;
  float length = 1;   // s (music clips compute theirs)
  bool loop = false;  // crossfades its tail into its head so it loops without a click
  float peak = 0.8f;  // normalised peak level
  int seed = 1;
  std::vector<Layer> layers;
  bool hasMusic = false;
  Music music;
};

// The synthesised clip. Samples are made on first use (a null device never needs them).
class ClipData {
 public:
  ClipData(Recipe recipe, int sampleRate);
  const std::string& name() const { return recipe_.name; }
  float length() const { return length_; }  // s
  int sampleRate() const { return rate_; }
  bool loopHint() const { return recipe_.loop; }
  const std::vector<float>& samples() const;
  void render() const { samples(); }

 private:
  Recipe recipe_;
  int rate_;
  float length_;
  mutable bool rendered_ = false;
  mutable std::vector<float> samples_;
};

// What components hold: a clip by name. Empty when no clip is set; data may be missing while no
// audio system has resolved the name yet.
class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(std::string name, std::shared_ptr<const ClipData> data = nullptr)
      : name_(std::move(name)), data_(std::move(data)) {}
  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty(); }
  // Seconds; 0 while unresolved.
  float length() const { return data_ ? data_->length() : 0; }
  const std::shared_ptr<const ClipData>& data() const { return data_; }
  bool operator==(const AudioClip& o) const { return name_ == o.name_; }

 private:
  std::string name_;
  std::shared_ptr<const ClipData> data_;
};

// Total seconds of a recipe (the music's bars, or its length).
float recipeLength(const Recipe& r);
// Renders a recipe to mono samples in -1..1.
std::vector<float> synthesize(const Recipe& r, int sampleRate);

}  // namespace gs
