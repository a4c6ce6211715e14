#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace gs {

namespace {
// The ALSA library prints its own complaints (no card, unknown PCM) straight to stderr while SDL
// probes it; they belong in the debug log, and SDL's one-line reason becomes the warning.
extern "C" void alsaToLog(const char* file, int line, const char* function, int, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  logf("audio: ALSA ", file, ":", line, " (", function, ") ", text);
}

void quietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib) lib = dlopen("libasound.so.2", RTLD_LAZY);
  if (!lib) return;  // kept open: SDL loads the same library and the handler must stay valid
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(&alsaToLog);
}
}  // namespace

// SDL's own audio device, pulling float stereo straight from our mixer on its thread.
struct AudioSystem::Device {
  Mixer* mixer = nullptr;
  SDL_AudioDeviceID id = 0;
  int rate = 44100;

  static void pull(void* self, Uint8* stream, int len) {
    auto* d = static_cast<Device*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    int frames = len / static_cast<int>(2 * sizeof(float));
    std::fill(out, out + frames * 2, 0.0f);
    d->mixer->mix(out, frames, d->rate);
  }

  static std::unique_ptr<Device> open(Mixer& mixer) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      warnf("audio: no audio subsystem (", SDL_GetError(), "); sound is off");
      return nullptr;
    }
    auto d = std::make_unique<Device>();
    d->mixer = &mixer;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Device::pull;
    want.userdata = d.get();
    d->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d->id == 0) {
      warnf("audio: no audio device (", SDL_GetError(), "); sound is off");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    d->rate = have.freq;
    SDL_PauseAudioDevice(d->id, 0);
    return d;
  }

  ~Device() {
    SDL_CloseAudioDevice(id);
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
  for (AudioListener* l : engine_.findObjectsOfType<AudioListener>()) setListener(l);
}

AudioSystem::~AudioSystem() {
  engine_.removeSubsystem(this);
  device_.reset();
}

AudioClip AudioSystem::clip(const std::string& name) const {
  auto data = bank_.find(name);
  if (!data) warnf("audio: no clip named \"", name, "\"");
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
