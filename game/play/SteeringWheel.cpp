#include "game/play/SteeringWheel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/pointer.h"
#include "platform/ui/ui_system.h"

GS_REGISTER(SteeringWheel)

namespace {
constexpr float kDeadZonePixels = 20;
}

void SteeringWheel::reflect(gs::Reflector<SteeringWheel>& r) {
  r.field("UI_Element", &SteeringWheel::UI_Element)
      .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
      .field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
}

// The wheel picture takes its own pointer events; its centre is read again at every press, so a
// resized window still steers around the right point.
void SteeringWheel::start() {
  if (!centerProvider && UI_Element)
    centerProvider = [this]() -> gs::Vec2 {
      auto* ui = gs::UiSystem::get();
      auto c = ui && UI_Element ? ui->screenCenterOf(UI_Element.get()) : std::nullopt;
      return c ? *c : centerPoint;
    };
  if (centerProvider) centerPoint = centerProvider();
  if (!UI_Element || bound_) return;
  bound_ = true;
  gs::UiEvents& events = gs::uiEventsOf(*UI_Element);
  gs::Ref<SteeringWheel> self = this;
  events.onDown.push_back([self](const gs::PointerData& p) {
    if (!self) return;
    if (self->centerProvider) self->centerPoint = self->centerProvider();
    self->PressEvent(p.position);
  });
  events.onDrag.push_back([self](const gs::PointerData& p) {
    if (self) self->DragEvent(p.position);
  });
  events.onUp.push_back([self](const gs::PointerData& p) {
    if (self) self->ReleaseEvent(p.position);
  });
}

// Unsigned angle in degrees (0..180) between screen up and the pointer seen from the centre.
// Pointer positions grow downwards, so the offset is flipped to the y-up sense of "up".
float SteeringWheel::pointerAngle(gs::Vec2 p) const {
  gs::Vec2 d(p.x - centerPoint.x, centerPoint.y - p.y);
  float len = glm::length(d);
  if (len < 1e-5f) return 0;
  return glm::degrees(std::acos(std::clamp(d.y / len, -1.0f, 1.0f)));
}

void SteeringWheel::PressEvent(gs::Vec2 p) {
  wheelBeingHeld = true;
  wheelPrevAngle = pointerAngle(p);
}

void SteeringWheel::DragEvent(gs::Vec2 p) {
  float a = pointerAngle(p);
  if (glm::length(p - centerPoint) > kDeadZonePixels) {
    if (p.x > centerPoint.x)
      wheelAngle += a - wheelPrevAngle;
    else
      wheelAngle -= a - wheelPrevAngle;
  }
  wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  wheelPrevAngle = a;
}

void SteeringWheel::ReleaseEvent(gs::Vec2 p) {
  DragEvent(p);
  wheelBeingHeld = false;
}

float SteeringWheel::GetClampedValue() const {
  return maximumSteeringAngle != 0 ? wheelAngle / maximumSteeringAngle : 0;
}

void SteeringWheel::update() {
  if (!wheelBeingHeld && wheelAngle != 0) {
    float d = wheelReleasedSpeed * engine().clock().deltaTime;
    if (std::abs(d) > std::abs(wheelAngle))
      wheelAngle = 0;
    else
      wheelAngle -= wheelAngle > 0 ? d : -d;
  }
  if (gs::SceneObject* e = UI_Element.get()) e->setLocalEulerDegrees(gs::Vec3(0, 0, -wheelAngle));
}
