/*
 * Keeps a number within a range and ties it to pointer input and two pictures. A press or drag
 * becomes a fraction of a rectangle's width, then a value, and goes through the same clamping and
 * change test as a value set from code. The pictures' anchors follow separately, when syncVisuals
 * runs.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace gs {

GS_REGISTER(Slider)

float Slider::constrain(float v) const {
  // Sorting the limits lets minValue exceed maxValue, which reverses the slider's direction.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = clampf(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValueWithoutNotify(float v) { value = constrain(v); }

void Slider::setValue(float v) {
  float next = constrain(v);
  if (next == value) return;
  value = next;
  // Looping over a copy lets a handler edit onValueChanged during the calls.
  std::vector<Binding> calls = onValueChanged;
  for (auto& b : calls) {
    b.arg.value = Value(value);
    invokeBinding(b);
  }
  valueChanged.raise(value);
}

// Constrains again because value can be written directly. Reversed limits work too: 10 to 0 with
// value 7.5 gives -2.5 / -10 = 0.25.
float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return clampf((constrain(value) - minValue) / (maxValue - minValue), 0, 1);
}

void Slider::setNormalizedValue(float t) { setValue(lerpf(minValue, maxValue, clampf(t, 0, 1))); }

void Slider::syncVisuals() {
  float t = normalizedValue();
  if (auto* fill = fillRect.get()) {
    auto& rt = rectOf(*fill);
    rt.anchorMin.x = 0;
    rt.anchorMax.x = t;
  }
  if (auto* handle = handleRect.get()) {
    auto& rt = rectOf(*handle);
    rt.anchorMin.x = rt.anchorMax.x = t;
  }
}

void Slider::setFromPointer(const PointerData& p) {
  if (!interactable) return;
  auto* ui = UiSystem::get();
  if (!ui) return;
  SceneObject* area = &object();
  if (auto* h = handleRect.get(); h && h->parent())
    area = h->parent();
  else if (auto* f = fillRect.get(); f && f->parent())
    area = f->parent();
  auto local = ui->screenToLocal(area, p.position);
  auto rect = ui->localRectOf(area);
  // An unmapped point or a rectangle without width leaves the value alone. With min.x -100, width
  // 200 and local x 50 the fraction is 0.75.
  if (!local || !rect || rect->size().x <= 0) return;
  setNormalizedValue((local->x - rect->min.x) / rect->size().x);
}

void Slider::onPointerDown(const PointerData& p) { setFromPointer(p); }
void Slider::onDrag(const PointerData& p) { setFromPointer(p); }

void Slider::reflect(Reflector<Slider>& r) {
  r.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace gs
