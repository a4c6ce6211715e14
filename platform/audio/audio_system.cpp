#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace gs {

// The SDL_mixer device: our mixer feeds it through the music hook, so SDL_mixer's own channels stay
// unused and pitch is our resampling.
struct AudioSystem::Device {
  Mixer* mixer = nullptr;
  int rate = 44100;
  std::vector<float> scratch;

  static void pull(void* self, Uint8* stream, int len) {
    auto* d = static_cast<Device*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = len / 4;
    d->scratch.assign(static_cast<size_t>(frames) * 2, 0.0f);
    d->mixer->mix(d->scratch.data(), frames, d->rate);
    for (int i = 0; i < frames * 2; ++i)
      out[i] = static_cast<int16_t>(std::clamp(d->scratch[i], -1.0f, 1.0f) * 32767.0f);
  }

  static std::unique_ptr<Device> open(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      logf("audio: no audio subsystem (", SDL_GetError(), "); sound is off");
      return nullptr;
    }
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
      logf("audio: no audio device (", Mix_GetError(), "); sound is off");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    auto d = std::make_unique<Device>();
    d->mixer = &mixer;
    d->scratch.reserve(8192);
    Mix_HookMusic(&Device::pull, d.get());
    return d;
  }

  ~Device() {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

AudioSystem::AudioSystem(Engine& engine, bool nullDevice, const std::string& recipesPath)
    : engine_(engine), bank_(SoundBank::load(recipesPath)) {
  if (!nullDevice) {
    // The device thread reads samples, so they must all exist before it starts.
    bank_.renderAll();
    device_ = Device::open(mixer_);
  }
  mixer_.setMaster(engine.listenerVolume);
  engine_.addSubsystem(this);
  // Sources enabled before the service existed join it now.
  for (AudioSource* s : engine_.findObjectsOfType<AudioSource>()) track(s);
}

AudioSystem::~AudioSystem() {
  engine_.removeSubsystem(this);
  device_.reset();
}

AudioClip AudioSystem::clip(const std::string& name) const {
  auto data = bank_.find(name);
  if (!data) logf("audio: no clip named \"", name, "\"");
  return AudioClip(name, data);
}

void AudioSystem::render() {
  mixer_.setMaster(engine_.listenerVolume);
  for (AudioSource* s : sources_) s->sync();
  if (!device_) mixer_.advance(engine_.clock().unscaledDeltaTime);
}

void AudioSystem::track(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::untrack(AudioSource* s) { std::erase(sources_, s); }

}  // namespace gs
