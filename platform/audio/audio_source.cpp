/*
 * Turns an audio source's fields and play calls into commands on the AudioSystem's mixer, which
 * knows the source only by a numeric id. Scene data names a clip, and its samples are looked up at
 * decoding or, failing that, at playback. Enabling registers the source so that the system's
 * render() calls sync() on it every frame, and disabling silences and unregisters it. Without an
 * audio system the playback calls do nothing.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <atomic>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace gs {

GS_REGISTER(AudioSource)

std::string FieldCodec<AudioClip>::decode(const Value& v, AudioClip& out, RefResolver&) {
  if (v.isNull()) {
    out = AudioClip();
    return "";
  }
  if (!v.isString()) return detail::expected("a clip name or null", v);
  AudioSystem* audio = Engine::hasCurrent() ? Engine::current().subsystem<AudioSystem>() : nullptr;
  if (!audio) {
    // Keeps the name without checking it; resolve() looks it up at playback.
    out = AudioClip(v.asString());  // resolved when it first plays
    return "";
  }
  if (!audio->hasClip(v.asString())) return "no sound recipe named \"" + v.asString() + "\"";
  out = audio->clip(v.asString());
  return "";
}

void AudioSource::reflect(Reflector<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .field("spatial", &AudioSource::spatial)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("music", &AudioSource::music)
      .handler("play", &AudioSource::play)
      .handler("stop", &AudioSource::stop);
}

AudioSource::AudioSource() {
  static std::atomic<uint32_t> next{1};
  // Ids start at 1, and the atomic counter keeps them distinct even if sources are constructed on
  // several threads.
  id_ = next++;
}

AudioSystem* AudioSource::audio() const { return engine().subsystem<AudioSystem>(); }

std::shared_ptr<const ClipData> AudioSource::resolve(const AudioClip& c) const {
  if (c.empty()) return nullptr;
  if (c.data()) return c.data();
  AudioSystem* a = audio();
  return a ? a->clip(c.name()).data() : nullptr;
}

void AudioSource::play() { fadeIn(0); }

void AudioSource::fadeIn(float seconds) {
  AudioSystem* a = audio();
  if (!a || !isActiveAndEnabled()) return;
  // Pushes the current fields first, so the sound doesn't start with settings left from the last
  // frame's sync.
  sync();
  a->mixer().playMain(id_, resolve(clip), loop, seconds);
}

void AudioSource::stop() {
  if (AudioSystem* a = audio()) a->mixer().stop(id_);
}

void AudioSource::fadeOut(float seconds) {
  if (AudioSystem* a = audio()) a->mixer().stopMain(id_, seconds);
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  AudioSystem* a = audio();
  if (!a || !isActiveAndEnabled()) return;
  sync();
  a->mixer().playOneShot(id_, resolve(c), volumeScale);
}

bool AudioSource::isPlaying() const {
  AudioSystem* a = audio();
  return a && a->mixer().playing(id_);
}

void AudioSource::sync() {
  AudioSystem* a = audio();
  if (!a) return;
  a->mixer().setParams(id_, volume, pitch, mute, loop);
  a->mixer().setGroup(id_, music ? Mixer::Group::music : Mixer::Group::effects);
  // The else branch recentres at full gain, which undoes an earlier placement once spatial is
  // turned off.
  spatial ? place(*a) : a->mixer().setPlacement(id_, 0, 1);
}

void AudioSource::place(AudioSystem& a) {
  AudioListener* ears = a.listener();
  if (!ears) return a.mixer().setPlacement(id_, 0, 1);
  Vec3 to = object().position() - ears->object().position();
  float d = glm::length(to);
  // The floor keeps both divisions by near valid when minDistance is 0.
  float near = std::max(minDistance, 0.01f);
  // With the default distances, 10 m gives 5 / 10 = 0.5; at 135 m, 5 / 135 is halved again by the
  // fade below, (150 - 135) / 30.
  float gain = d <= near ? 1 : (d >= maxDistance ? 0 : near / d);
  // The last fifth before maxDistance fades to nothing instead of cutting off.
  gain *= std::clamp((maxDistance - d) / (0.2f * std::max(maxDistance, 0.01f)), 0.0f, 1.0f);
  // Sideways share of the direction; a source close by fills both ears.
  float pan = d > 1e-4f ? glm::dot(to, ears->object().right()) / d : 0;
  a.mixer().setPlacement(id_, pan * std::min(1.0f, d / near), gain);
}

void AudioSource::onEnable() {
  AudioSystem* a = audio();
  if (!a) return;
  a->track(this);
  if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
  AudioSystem* a = audio();
  if (!a) return;
  a->mixer().stop(id_);
  // The system holds raw pointers, so a source must leave its list before it is destroyed.
  a->untrack(this);
}

// Repeating onDisable() is harmless, since untracking an absent source removes nothing.
void AudioSource::onDestroy() { onDisable(); }

}  // namespace gs
