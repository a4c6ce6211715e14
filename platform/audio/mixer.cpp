/*
 * Keeps a list of sounding voices and sums them into stereo frames, or only moves them on in time.
 * Settings live twice: params_ remembers them per source even while it is silent, and each voice
 * carries a copy, so the per-source setters write both. The public methods take mutex_ and the
 * private helpers expect it held; it is not recursive, so code under it must not call a public
 * method. An ended voice drops its clip and prune() erases it before the unlock, so other methods
 * can rely on a clip.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace gs {

Mixer::Params Mixer::paramsOf(uint32_t source) const {
  for (auto& [id, p] : params_)
    if (id == source) return p;
  return {};
}

void Mixer::playMain(uint32_t source, std::shared_ptr<const ClipData> clip, bool loop, float attack) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.source == source && v.main; });
  // Comes after the erase, so a null or empty clip still ends the old one. A zero length must not
  // get in, as step() wraps by it.
  if (!clip || clip->length() <= 0) return;
  Params p = paramsOf(source);
  Voice v{source, true,    std::move(clip), 0,     loop,           p.volume,
          1,      p.pitch, p.mute,          p.pan, p.distanceGain, p.group};
  // An attack of 0.5 s gives a rate of 2 per second from silence; fadeOn() stops it at 1.
  if (attack > 0) v.fade = 0, v.fadeRate = 1 / attack;
  voices_.push_back(std::move(v));
}

void Mixer::playOneShot(uint32_t source, std::shared_ptr<const ClipData> clip, float scale) {
  std::lock_guard lock(mutex_);
  if (!clip || clip->length() <= 0) return;
  Params p = paramsOf(source);
  voices_.push_back({source, false, std::move(clip), 0, false, p.volume, scale, p.pitch, p.mute, p.pan,
                     p.distanceGain, p.group});
}

void Mixer::stop(uint32_t source) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.source == source; });
}

void Mixer::stopMain(uint32_t source, float release) {
  std::lock_guard lock(mutex_);
  if (release <= 0) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source == source && v.main; });
    return;
  }
  // The fall starts from the present envelope: a voice at 0.5 with release 0.2 s falls by 5 per
  // second and is gone after 0.1 s.
  for (Voice& v : voices_)
    if (v.source == source && v.main) v.fadeRate = -1 / release;
}

bool Mixer::playing(uint32_t source) const {
  std::lock_guard lock(mutex_);
  // A voice fading out after a stop is no longer playing.
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == source && v.fadeRate >= 0; });
}

bool Mixer::playingMain(uint32_t source) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == source && v.main && v.fadeRate >= 0; });
}

void Mixer::setParams(uint32_t source, float volume, float pitch, bool mute, bool loop) {
  std::lock_guard lock(mutex_);
  Params& p = paramsSlot(source);
  p.volume = std::clamp(volume, 0.0f, 1.0f);
  p.pitch = std::clamp(pitch, 0.0f, 3.0f);
  p.mute = mute;
  for (Voice& v : voices_) {
    if (v.source != source) continue;
    v.volume = p.volume, v.pitch = p.pitch, v.mute = p.mute;
    // One-shots stay single-pass whatever the source's loop setting.
    if (v.main) v.loop = loop;
  }
}

// The reference points into params_, so a later call that adds another source may invalidate it.
Mixer::Params& Mixer::paramsSlot(uint32_t source) {
  auto it = std::find_if(params_.begin(), params_.end(), [&](auto& e) { return e.first == source; });
  if (it != params_.end()) return it->second;
  return params_.emplace_back(source, Params{}).second;
}

void Mixer::setPlacement(uint32_t source, float pan, float distanceGain) {
  std::lock_guard lock(mutex_);
  Params& p = paramsSlot(source);
  p.pan = std::clamp(pan, -1.0f, 1.0f);
  p.distanceGain = std::clamp(distanceGain, 0.0f, 1.0f);
  for (Voice& v : voices_)
    if (v.source == source) v.pan = p.pan, v.distanceGain = p.distanceGain;
}

void Mixer::setGroup(uint32_t source, Group group) {
  std::lock_guard lock(mutex_);
  paramsSlot(source).group = group;
  for (Voice& v : voices_)
    if (v.source == source) v.group = group;
}

void Mixer::setGroupVolume(Group group, float volume) {
  std::lock_guard lock(mutex_);
  groupVolume_[static_cast<int>(group)] = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::groupVolume(Group group) const {
  std::lock_guard lock(mutex_);
  return groupVolume_[static_cast<int>(group)];
}

void Mixer::setMaster(float v) {
  std::lock_guard lock(mutex_);
  master_ = std::clamp(v, 0.0f, 1.0f);
}

float Mixer::master() const {
  std::lock_guard lock(mutex_);
  return master_;
}

size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

// fmod keeps the overshoot so a loop stays in time: with 100 frames, position 100.5 goes on at
// 0.5, and a step longer than the clip wraps too.
bool Mixer::step(Voice& v, double samples) {
  double frames = static_cast<double>(v.clip->length()) * v.clip->sampleRate();
  v.pos += samples;
  if (v.pos < frames) return true;
  if (!v.loop) return false;
  v.pos = std::fmod(v.pos, frames);
  return true;
}

bool Mixer::fadeOn(Voice& v, float seconds) {
  if (v.fadeRate == 0) return true;
  v.fade += v.fadeRate * seconds;
  if (v.fade >= 1) v.fade = 1, v.fadeRate = 0;
  return v.fade > 0;
}

void Mixer::prune() {
  std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
}

void Mixer::advance(double seconds) {
  std::lock_guard lock(mutex_);
  // Ended voices only lose their clip here, since erasing would upset the loop. The step is in
  // clip samples: 0.01 s at pitch 2 of a 44100 Hz clip is 882.
  for (Voice& v : voices_)
    if (!step(v, seconds * v.pitch * v.clip->sampleRate()) || !fadeOn(v, static_cast<float>(seconds)))
      v.clip.reset();
  prune();
}

void Mixer::mix(float* out, int frames, int rate) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) mixVoice(v, out, frames, rate);
  prune();
  limit(out, frames, rate);
}

void Mixer::mixVoice(Voice& v, float* out, int frames, int rate) {
  const std::vector<float>& s = v.clip->samples();
  // A 44100 Hz clip on a 48000 Hz device at pitch 1 moves 0.91875 samples per output frame.
  double inc = static_cast<double>(v.pitch) * v.clip->sampleRate() / rate;
  // Mute only zeroes the gain; the voice keeps moving and comes back where it would have been.
  float gain =
      v.mute ? 0 : v.volume * v.scale * v.distanceGain * groupVolume_[static_cast<int>(v.group)] * master_;
  // Balance law: the centre keeps both sides at full gain; a side source fades the far ear.
  float left = gain * std::min(1.0f, 1.0f - v.pan), right = gain * std::min(1.0f, 1.0f + v.pan);
  // s belongs to the clip, so the loop must end as soon as the clip is dropped.
  for (int i = 0; i < frames && v.clip; ++i) {
    size_t at = static_cast<size_t>(v.pos);
    if (at >= s.size()) at = s.size() - 1;
    size_t next = at + 1 < s.size() ? at + 1 : (v.loop ? 0 : at);
    float frac = static_cast<float>(v.pos - std::floor(v.pos));
    float x = (s[at] + (s[next] - s[at]) * frac) * v.fade;
    out[2 * i] += x * left;
    out[2 * i + 1] += x * right;
    if (!step(v, inc) || !fadeOn(v, 1.0f / static_cast<float>(rate))) v.clip.reset();
  }
}

void Mixer::limit(float* out, int frames, int rate) {
  // Back to full gain over about a tenth of a second once the peak has passed.
  const float release = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(rate)));
  for (int i = 0; i < frames; ++i) {
    float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
    // Both channels share one gain, so limiting leaves the stereo balance alone. A peak of 1.96
    // gives a target of 0.5.
    float target = peak > kCeiling ? kCeiling / peak : 1.0f;
    // Never above target, so no sample passes the ceiling.
    limiterGain_ = target < limiterGain_ ? target : limiterGain_ + (target - limiterGain_) * release;
    out[2 * i] *= limiterGain_;
    out[2 * i + 1] *= limiterGain_;
  }
}

}  // namespace gs
