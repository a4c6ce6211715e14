/*
 * Finds an object's event lists, attaching them on first request, so callers share one.
 */
#include "platform/ui/pointer.h"

namespace gs {

GS_REGISTER(UiEvents)

UiEvents& uiEventsOf(SceneObject& obj) {
  if (auto* e = obj.getComponent<UiEvents>()) return *e;
  return *obj.addComponent<UiEvents>();
}

}  // namespace gs
