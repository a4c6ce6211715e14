#include "game/play/KeyboardControls.h"

#include "platform/input/input.h"
#include "platform/ui/button.h"

GS_REGISTER(KeyboardControls)

void KeyboardControls::reflect(gs::Reflector<KeyboardControls>& r) {
  r.field("keys", &KeyboardControls::keys).field("buttons", &KeyboardControls::buttons);
}

namespace {
gs::Button* usableButton(const gs::Ref<gs::SceneObject>& o) {
  if (!o || !o->activeInHierarchy()) return nullptr;
  auto* b = o->getComponent<gs::Button>();
  return b && b->interactable && b->isActiveAndEnabled() ? b : nullptr;
}
}  // namespace

void KeyboardControls::press(size_t i) {
  if (auto* b = usableButton(buttons[i])) {
    held_[i] = true;
    gs::invokeBindings(b->onPointerDown);
  }
}

void KeyboardControls::releaseAll(size_t i) {
  if (!held_[i]) return;
  held_[i] = false;
  gs::Button* b = buttons[i] ? buttons[i]->getComponent<gs::Button>() : nullptr;
  if (!b) return;
  // As the pointer does: click first, so the release handler undoes a press look the click gave.
  if (buttons[i]->activeInHierarchy()) gs::invokeBindings(b->onClick);
  gs::invokeBindings(b->onPointerUp);
}

void KeyboardControls::update() {
  const gs::Input& in = gs::Input::get();
  size_t n = std::min(keys.size(), buttons.size());
  held_.resize(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (in.keyDown(keys[i])) press(i);
    if (in.keyUp(keys[i])) releaseAll(i);
  }
}

void KeyboardControls::onDisable() {
  if (object().destroyPending()) return;  // the scene is going: nothing left to release
  for (size_t i = 0; i < held_.size(); ++i) releaseAll(i);
}
