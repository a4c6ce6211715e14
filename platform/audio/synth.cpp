// Clip synthesis: oscillators, envelopes and biquad filters rendered layer by layer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/audio/clip.h"
#include "platform/audio/notes.h"

namespace gs {
namespace {

// Turns a phase counted in cycles, where 0 to 1 is one period, into radians for the sine calls
// below.
constexpr float kTwoPi = 6.28318530718f;

// A fixed-seed generator so every start-up makes the same sounds.
struct Noise {
  // Xorshift state. Zero would stay zero for good, so the constructor's + 1 makes seed 0 start
  // from 1 and yield noise.
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Scales the 32-bit state to -1..1; a state of 2147483648, half the range, gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// RBJ biquad, Q = 0.707.
struct Biquad {
  // b and a are the coefficients, already divided by a0; x1, x2, y1 and y2 hold the last two
  // inputs and outputs. The history belongs to one signal, so renderLayer builds fresh filters for
  // each layer.
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Biquad(float cutoff, int rate, bool high) {
    // The cutoff stays below half the sample rate, where the formulas stop being valid: at 44100
    // Hz it is capped at 19845 Hz.
    float w = kTwoPi * std::min(cutoff, rate * 0.45f) / rate;
    float alpha = std::sin(w) / (2 * 0.7071f), c = std::cos(w), a0 = 1 + alpha;
    b1 = (high ? -(1 + c) : (1 - c)) / a0;
    b0 = b2 = (high ? (1 + c) : (1 - c)) / 2 / a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
  }
  float run(float x) {
    float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older slot is filled before the newer one is overwritten; the other order would lose a
    // sample of history.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// Expects phase in [0, 1), which renderLayer keeps by wrapping it. Noise ignores the phase and
// draws from the generator instead.
float oscillator(Wave w, float phase, Noise& noise) {
  switch (w) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Square:
      return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw:
      return 2 * phase - 1;
    case Wave::Triangle:
      // Rises from -1 at phase 0 to 1 at 0.5, then falls back, passing 0 at 0.25 and 0.75.
      return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Noise:
      return noise.next();
    case Wave::Crackle:
      // Silent here because renderLayer puts its random impulses in place of this value.
      return 0;
  }
  return 0;
}

// Multiplies three independent parts: a linear attack, an exponential decay and a linear release
// over the last seconds of dur. The decay is a time constant, not a length: after decay seconds
// the level is about 0.37, and it never quite reaches zero by itself.
float envelope(const Layer& l, float t, float dur) {
  float e = l.attack > 0 ? std::min(1.0f, t / l.attack) : 1.0f;
  if (l.decay > 0) e *= std::exp(-t / l.decay);
  if (l.release > 0 && dur - t < l.release) e *= std::max(0.0f, (dur - t) / l.release);
  return e;
}

float modulation(const Layer& l, float t) {
  float m = 1;
  // Swings between 1 and 1 - tremoloDepth, so a depth of 0.5 moves the level between 1 and 0.5 and
  // never boosts it.
  if (l.tremoloRate > 0) m *= 1 - l.tremoloDepth * 0.5f * (1 + std::sin(kTwoPi * l.tremoloRate * t));
  // Rate 4 with duty 0.5 gives periods of 0.25 s, each open for its first 0.125 s.
  if (l.gateRate > 0 && std::fmod(t * l.gateRate, 1.0f) >= l.gateDuty) m = 0;
  return m;
}

// Adds one layer into out, so layers mix by being rendered in turn into the same buffer. Samples
// past the end of out are dropped, which lets notes and drum hits ring up to the edge without a
// check by the caller.
void renderLayer(const Layer& l, float clipLength, int rate, uint32_t seed, std::vector<float>& out) {
  // A negative duration means "until the clip ends".
  float dur = l.duration < 0 ? clipLength - l.start : l.duration;
  size_t first = static_cast<size_t>(std::max(0.0f, l.start) * rate);
  size_t count = static_cast<size_t>(std::max(0.0f, dur) * rate);
  Noise noise(seed);
  Biquad lp(l.lowpass > 0 ? l.lowpass : 1, rate, false), hp(l.highpass > 0 ? l.highpass : 1, rate, true);
  // A smoothed gate avoids clicks when a chopped layer switches.
  float phase = 0, gate = 0, gateStep = 1.0f / (0.004f * rate);
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    float t = static_cast<float>(i) / rate;
    float f = l.freq;
    // The glide is geometric, so it covers equal musical intervals in equal times: from 140 to 42
    // Hz the midpoint is about 77 Hz, not 91.
    if (l.freqEnd > 0 && dur > 0) f = l.freq * std::pow(l.freqEnd / l.freq, t / dur);
    // vibratoDepth is in semitones: 12 would bend the pitch a full octave each way.
    if (l.vibratoRate > 0) f *= std::pow(2.0f, l.vibratoDepth / 12 * std::sin(kTwoPi * l.vibratoRate * t));
    float s = oscillator(l.wave, phase, noise);
    // harmonics[0] is the second harmonic, as the oscillator itself supplies the first.
    for (size_t h = 0; h < l.harmonics.size(); ++h)
      s += l.harmonics[h] * std::sin(kTwoPi * std::fmod(phase * static_cast<float>(h + 2), 1.0f));
    // The first draw decides whether this sample clicks, the second how loud. The chance is
    // density / rate per sample, so density is the average number of clicks a second. The
    // assignment replaces any harmonics added above.
    if (l.wave == Wave::Crackle) s = noise.next() * 0.5f + 0.5f < l.density / rate ? noise.next() : 0;
    // Phase is accumulated rather than computed from t, so a changing frequency bends the wave
    // without a jump.
    phase = std::fmod(phase + f / rate, 1.0f);
    if (l.lowpass > 0) s = lp.run(s);
    if (l.highpass > 0) s = hp.run(s);
    float target = modulation(l, t);
    gate += std::clamp(target - gate, -gateStep, gateStep);
    out[first + i] += s * l.gain * envelope(l, t, dur) * gate;
  }
}

Layer drumHit(const std::string& kind, float start, float gain) {
  // Built on the first hit and shared afterwards; each call below changes only its own copy.
  static const std::map<std::string, Layer> kits = [] {
    std::map<std::string, Layer> k;
    Layer kick;
    kick.freq = 140, kick.freqEnd = 42, kick.duration = 0.22f, kick.decay = 0.09f, kick.attack = 0.001f;
    k["kick"] = kick;
    Layer snare;
    snare.wave = Wave::Noise, snare.duration = 0.18f, snare.decay = 0.05f, snare.highpass = 900;
    snare.lowpass = 7000, snare.gain = 0.6f, snare.attack = 0.001f;
    k["snare"] = snare;
    Layer hat;
    hat.wave = Wave::Noise, hat.duration = 0.06f, hat.decay = 0.015f, hat.highpass = 6500, hat.gain = 0.35f;
    hat.attack = 0.0005f;
    k["hat"] = hat;
    return k;
  }();
  // at() throws std::out_of_range for a kind that has no entry above.
  Layer l = kits.at(kind);
  l.start = start;
  // Scaling keeps the balance between the drums: a soft snare hit is 0.6 * 0.55 = 0.33.
  l.gain *= gain;
  return l;
}

void renderMusic(const Music& m, float length, int rate, uint32_t seed, std::vector<float>& out) {
  // A bar is four beats: at 120 bpm a beat lasts 0.5 s, so two bars make a pass of 4 s. The small
  // margins in the loops below keep float rounding from starting one more pass, step or note right
  // at the end.
  float beat = 60.0f / m.bpm, pass = m.bars * 4 * beat;
  for (size_t v = 0; v < m.voices.size(); ++v) {
    const MusicVoice& voice = m.voices[v];
    for (float passStart = 0; passStart + 1e-3f < length; passStart += pass) {
      if (!voice.drum.empty()) {
        // The pattern repeats to fill the pass.
        for (size_t s = 0; !voice.steps.empty() && s * beat / 4 + 1e-4f < pass; ++s) {
          // Each character is a quarter of a beat: '.' rests, 'o' is a soft hit and anything else
          // a full one.
          char c = voice.steps[s % voice.steps.size()];
          float at = passStart + s * beat / 4;
          if (c == '.') continue;
          float gain = (c == 'o' ? 0.55f : 1.0f) * voice.tone.gain;
          // The seed depends on voice and step but not on the pass, so every pass repeats the same
          // noise.
          renderLayer(drumHit(voice.drum, at, gain), length, rate, seed + v * 977 + s, out);
        }
        continue;
      }
      std::vector<NoteEvent> notes = parseNotes(voice.notes);
      // The phrase ends where its last note ends. A span of zero must skip the loop below, since
      // the offset would never advance.
      float span = notes.empty() ? 0 : notes.back().beat + notes.back().beats;
      // A phrase shorter than the pass repeats to fill it.
      for (float offset = 0; span > 0 && offset * beat + 1e-4f < pass; offset += span)
        for (const NoteEvent& n : notes) {
          // Leaving the loop, not just skipping the note, relies on the notes being in beat order.
          if ((offset + n.beat) * beat + 1e-4f >= pass) break;
          for (float hz : n.freqs) {
            Layer l = voice.tone;
            l.freq = hz;
            l.start = passStart + (offset + n.beat) * beat;
            l.duration = n.beats * beat;
            renderLayer(l, length, rate, seed + v, out);
          }
        }
    }
  }
}

void crossfadeLoop(std::vector<float>& s, size_t frames, size_t fade) {
  // The rendered tail past the loop end blends into the head, so the seam is continuous.
  for (size_t i = 0; i < fade && frames + i < s.size(); ++i) {
    // At i = 0 the head is wholly s[frames], the sample that follows the last one kept; the weight
    // then moves to the head's own sound.
    float w = static_cast<float>(i) / fade;
    s[i] = s[i] * w + s[frames + i] * (1 - w);
  }
  s.resize(frames);
}

}  // namespace

// With music the length comes from the score and r.length is ignored: 2 repeats of 4 bars at 120
// bpm last 16 s.
float recipeLength(const Recipe& r) {
  if (!r.hasMusic) return r.length;
  return r.music.repeat * r.music.bars * 4 * 60.0f / r.music.bpm;
}

std::vector<float> synthesize(const Recipe& r, int rate) {
  float length = recipeLength(r);
  size_t frames = static_cast<size_t>(length * rate);
  // The overlap is 50 ms, 2205 frames at 44100 Hz, but at most a quarter of a short loop.
  size_t fade = r.loop ? std::min(frames / 4, static_cast<size_t>(0.05f * rate)) : 0;
  // Open-ended layers must sound through the extra tail too, or the crossfade would have only
  // silence to blend in.
  float renderLength = length + static_cast<float>(fade) / rate;
  std::vector<float> out(frames + fade, 0.0f);
  for (size_t i = 0; i < r.layers.size(); ++i)
    renderLayer(r.layers[i], renderLength, rate, r.seed * 7919u + i, out);
  if (r.hasMusic) renderMusic(r.music, length, rate, r.seed, out);
  if (r.loop) crossfadeLoop(out, frames, fade);
  out.resize(frames);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  // Scales the loudest sample to r.peak, so gains matter only relative to each other. A silent
  // clip is left alone to avoid dividing by zero.
  if (peak > 0)
    for (float& s : out) s *= r.peak / peak;
  return out;
}

// The length is read from recipe_ because the parameter has been moved from. Members initialise in
// declaration order, so recipe_ must be declared before length_.
ClipData::ClipData(Recipe recipe, int sampleRate)
    : recipe_(std::move(recipe)), rate_(sampleRate), length_(recipeLength(recipe_)) {}

// Renders on the first call and returns the kept buffer afterwards. The check and the fill take no
// lock, so the first call has to finish before other threads read the clip.
const std::vector<float>& ClipData::samples() const {
  if (!rendered_) {
    samples_ = synthesize(recipe_, rate_);
    rendered_ = true;
  }
  return samples_;
}

}  // namespace gs
