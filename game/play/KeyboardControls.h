#pragma once
// Keyboard and gamepad keys press the HUD's own buttons: a key held is a finger on that button,
// so it runs exactly the handlers the button runs. It presses only where a touch would reach the
// button (no dialog over it), also when the button shows up under a key already held, and lets
// go when the button is hidden, as a finger would.
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace gs {
class Button;
}

class KeyboardControls : public gs::Component {
  GS_COMPONENT(KeyboardControls)
 public:
  static void reflect(gs::Reflector<KeyboardControls>& r);
  // Parallel lists: keys[i] (SDL key names, "Up", "W", "Space") presses buttons[i]; where
  // actions[i] names a driving action ("horn"), the player's keys for it do instead.
  std::vector<std::string> keys;
  std::vector<gs::Ref<gs::SceneObject>> buttons;
  std::vector<std::string> actions;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  gs::Button* pressable(size_t i) const;
  bool held(size_t i) const;
  void press(size_t i);
  void releaseAll(size_t i, bool click);
  std::vector<bool> held_;
};
