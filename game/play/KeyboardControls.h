#pragma once
// Keyboard and gamepad keys press the HUD's own buttons: a key held is a finger on that button,
// so it runs exactly the handlers the button runs, and only while the button is on screen.
#include <string>
#include <vector>

#include "platform/scene/scene.h"

class KeyboardControls : public gs::Component {
  GS_COMPONENT(KeyboardControls)
 public:
  static void reflect(gs::Reflector<KeyboardControls>& r);
  // Parallel lists: keys[i] (SDL key names, "Up", "W", "Space") presses buttons[i].
  std::vector<std::string> keys;
  std::vector<gs::Ref<gs::SceneObject>> buttons;
  void update() override;
  void onDisable() override;

 private:
  void press(size_t i);
  void releaseAll(size_t i);
  std::vector<bool> held_;
};
