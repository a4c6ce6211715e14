#pragma once
// The audio service: the clip bank, the mixer, and SDL's audio device (or none when headless).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/scene/engine.h"

namespace gs {

class AudioSource;
class AudioListener;

class AudioSystem : public Subsystem {
 public:
  // nullDevice: no sound, every source rule still holds. Falls back to it when the device fails.
  // Throws RecipeError when the recipe file is unusable.
  AudioSystem(Engine& engine, bool nullDevice, const std::string& recipesPath);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // A clip by recipe name; empty data (and a log line) when there is no such recipe.
  AudioClip clip(const std::string& name) const;
  bool hasClip(const std::string& name) const { return bank_.find(name) != nullptr; }
  std::vector<std::string> clipNames() const { return bank_.names(); }
  bool nullDevice() const { return !device_; }
  Mixer& mixer() { return mixer_; }
  const SoundBank& bank() const { return bank_; }
  Engine& engine() const { return engine_; }

  // Frame hook: source settings and the listener volume reach the mixer; the null device advances.
  void render() override;

  // Used by AudioSource.
  void track(AudioSource* s);
  void untrack(AudioSource* s);
  // Used by AudioListener; nullptr: spatial sources play centred at full gain.
  void setListener(AudioListener* l) { listener_ = l; }
  AudioListener* listener() const { return listener_; }

 private:
  struct Device;
  Engine& engine_;
  SoundBank bank_;
  Mixer mixer_;
  std::unique_ptr<Device> device_;
  std::vector<AudioSource*> sources_;
  AudioListener* listener_ = nullptr;
};

}  // namespace gs
