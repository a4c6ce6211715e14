#include "game/play/KeyboardControls.h"

#include <algorithm>

#include "game/state/ControlBindings.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

GS_REGISTER(KeyboardControls)

void KeyboardControls::reflect(gs::Reflector<KeyboardControls>& r) {
  r.field("keys", &KeyboardControls::keys)
      .field("buttons", &KeyboardControls::buttons)
      .field("actions", &KeyboardControls::actions);
}

namespace {
gs::Button* usableButton(const gs::Ref<gs::SceneObject>& o) {
  if (!o || !o->activeInHierarchy()) return nullptr;
  auto* b = o->getComponent<gs::Button>();
  return b && b->interactable && b->isActiveAndEnabled() ? b : nullptr;
}

// Would a touch at the button's centre press it? Without a UI service nothing covers anything.
bool reachable(gs::SceneObject* o) {
  auto* ui = gs::UiSystem::get();
  if (!ui) return true;
  auto centre = ui->screenCenterOf(o);
  return centre && ui->pressTargetAt(*centre) == o;
}
}  // namespace

gs::Button* KeyboardControls::pressable(size_t i) const {
  gs::Button* b = usableButton(buttons[i]);
  return b && reachable(buttons[i].get()) ? b : nullptr;
}

void KeyboardControls::press(size_t i) {
  if (auto* b = pressable(i)) {
    held_[i] = true;
    gs::invokeBindings(b->onPointerDown);
  }
}

void KeyboardControls::releaseAll(size_t i, bool click) {
  if (!held_[i]) return;
  held_[i] = false;
  gs::Button* b = buttons[i] ? buttons[i]->getComponent<gs::Button>() : nullptr;
  if (!b) return;
  // As the pointer does: click first, so the release handler undoes a press look the click gave.
  // The click needs the button still within a touch's reach: a dialog opened over it while the
  // key was held (the pause dialog over the scheme choice) takes the release, as it would a finger's.
  if (click && pressable(i)) gs::invokeBindings(b->onClick);
  gs::invokeBindings(b->onPointerUp);
}

// A gamepad button bound to an action presses that action's key.
void KeyboardControls::start() { ControlBindings::current().apply(gs::Input::get()); }

bool KeyboardControls::held(size_t i) const {
  const gs::Input& in = gs::Input::get();
  if (i >= actions.size() || actions[i].empty()) return in.key(keys[i]);
  auto& bound = ControlBindings::current().keys(actions[i]);
  return std::any_of(bound.begin(), bound.end(), [&](const std::string& k) { return in.key(k); });
}

void KeyboardControls::update() {
  size_t n = std::min(keys.size(), buttons.size());
  held_.resize(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (held_[i] && !held(i)) releaseAll(i, true);
    // A hidden button lets go of its key; it takes it again if it comes back while still held.
    else if (held_[i] && !usableButton(buttons[i]))
      releaseAll(i, false);
    else if (!held_[i] && held(i))
      press(i);
  }
}

void KeyboardControls::onDisable() {
  if (object().destroyPending()) return;  // the scene is going: nothing left to release
  for (size_t i = 0; i < held_.size(); ++i) releaseAll(i, false);
}
