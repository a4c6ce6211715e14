/*
 * Offers this component to the audio system as its listener on enabling, and on disabling
 * withdraws it only if no other has replaced it.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/scene/engine.h"

namespace gs {

GS_REGISTER(AudioListener)

void AudioListener::onEnable() {
  if (AudioSystem* a = engine().subsystem<AudioSystem>()) a->setListener(this);
}

void AudioListener::onDisable() {
  if (AudioSystem* a = engine().subsystem<AudioSystem>(); a && a->listener() == this) a->setListener(nullptr);
}

}  // namespace gs
