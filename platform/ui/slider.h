#pragma once
// A horizontal slider, left = minValue. Pressing or dragging sets the value from the pointer;
// every change notifies onValueChanged with the new value as the handler's argument.
#include <vector>

#include "platform/ui/pointer.h"

namespace gs {

class Slider : public Component, public PointerHandler {
  GS_COMPONENT(Slider)
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  // The fill picture (its anchorMax.x follows the value) and the handle (its anchors' x do);
  // the pointer maps over the handle's parent rectangle, else the fill's, else the slider's.
  Ref<SceneObject> fillRect;
  Ref<SceneObject> handleRect;
  std::vector<Binding> onValueChanged;
  Event<float> valueChanged;

  // Clamps (and rounds with wholeNumbers); notifies only when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // The value as a fraction 0..1 of the range.
  float normalizedValue() const;
  void setNormalizedValue(float t);
  // Moves the fill and handle anchors to the value (the UI does this before drawing).
  void syncVisuals();

  void onPointerDown(const PointerData& p) override;
  void onDrag(const PointerData& p) override;
  static void reflect(Reflector<Slider>& r);

 private:
  float constrain(float v) const;
  void setFromPointer(const PointerData& p);
};

}  // namespace gs
