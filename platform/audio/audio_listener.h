#pragma once
// The ears of the scene, usually on the camera the player looks through: sources marked spatial
// are panned and faded by where they sit relative to the most recently enabled listener.
#include "platform/scene/reflect.h"

namespace gs {

class AudioListener : public Component {
  GS_COMPONENT(AudioListener)

 public:
  static void reflect(Reflector<AudioListener>&) {}
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override { onDisable(); }
};

}  // namespace gs
