#pragma once
// A pressable widget: down and up bindings while held (pedals), click bindings on a release over
// the same button. A button that is not interactable ignores every pointer event.
#include <vector>

#include "platform/core/event.h"
#include "platform/ui/pointer.h"

namespace gs {

class Button : public Component, public PointerReceiver {
  GS_COMPONENT(Button)
 public:
  bool interactable = true;
  // Tints the Image on the same object: darker while pressed, faded while not interactable.
  bool transition = true;
  // Takes the keyboard and gamepad focus (driving HUD buttons have their own keys instead), and
  // is the one focused first when its screen or dialog comes up.
  bool focusable = true;
  bool defaultFocus = false;
  // Shrinks the button to 0.8 while a pointer (or the Return key) holds it, back to 1 on release:
  // the press look, seen for as long as the press lasts.
  bool pressLook = false;
  std::vector<Binding> onClick;
  std::vector<Binding> onPointerDown;
  std::vector<Binding> onPointerUp;
  // Code listeners, raised after the bindings of the same kind.
  Event<> clicked;
  Event<> pressed;
  Event<> released;

  bool held() const { return holders_ > 0; }
  // The colour factor the transition applies to the button's own Image.
  Vec4 tint() const;

  // A held button that is hidden lets go, so a pedal hidden under a finger does not stay pressed.
  void onDisable() override;
  static void reflect(Reflector<Button>& r);

 protected:
  void pointerDown(const PointerData& p) override;
  void pointerUp(const PointerData& p) override;
  void pointerClick(const PointerData& p) override;

 private:
  int holders_ = 0;  // pointers holding it down
};

// Runs each binding in order; a binding that deactivates or destroys things does not stop the rest.
void invokeBindings(const std::vector<Binding>& bindings);

}  // namespace gs
