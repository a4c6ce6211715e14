/*
 * Turns pointer events into a count of holders, and runs the bindings of each kind before raising
 * its code event. Presses and releases move the count, which drives the pressed tint and scale.
 * Disabling a held button ends the press as a release, with no click.
 */
#include "platform/ui/button.h"

namespace gs {

GS_REGISTER(Button)

void invokeBindings(const std::vector<Binding>& bindings) {
  // Iterating a copy keeps the loop valid when a binding changes the list it came from.
  auto copy = bindings;
  for (auto& b : copy) invokeBinding(b);
}

Vec4 Button::tint() const {
  if (!transition) return Vec4(1);
  if (!interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
  if (held()) return {0.78f, 0.78f, 0.78f, 1};
  return Vec4(1);
}

void Button::pointerDown(const PointerData&) {
  if (!interactable) return;
  ++holders_;
  if (pressLook) object().setLocalScale(Vec3(0.8f));
  invokeBindings(onPointerDown);
  pressed.raise();
}

void Button::pointerUp(const PointerData&) {
  // Counts down even when not interactable, and stops at 0 because onDisable may have cleared the
  // count already.
  holders_ = std::max(0, holders_ - 1);
  if (!interactable) return;
  if (pressLook && holders_ == 0) object().setLocalScale(Vec3(1));
  invokeBindings(onPointerUp);
  released.raise();
}

void Button::onDisable() {
  if (holders_ == 0) return;
  holders_ = 0;
  // Going down with its scene: whatever it controlled goes too.
  if (!interactable || object().destroyPending()) return;
  if (pressLook) object().setLocalScale(Vec3(1));
  invokeBindings(onPointerUp);
  released.raise();
}

void Button::pointerClick(const PointerData&) {
  if (!interactable) return;
  invokeBindings(onClick);
  clicked.raise();
}

void Button::reflect(Reflector<Button>& r) {
  r.field("interactable", &Button::interactable)
      .field("transition", &Button::transition)
      .field("focusable", &Button::focusable)
      .field("defaultFocus", &Button::defaultFocus)
      .field("pressLook", &Button::pressLook)
      .field("onClick", &Button::onClick)
      .field("onPointerDown", &Button::onPointerDown)
      .field("onPointerUp", &Button::onPointerUp);
}

}  // namespace gs
