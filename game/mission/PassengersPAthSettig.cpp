/*
 * Activates the child of "passengers" whose index equals the current vehicle number, and leaves
 * the others untouched.
 */
#include "game/mission/PassengersPAthSettig.h"

#include "game/play/VehicleManager.h"

GS_REGISTER(PassengersPAthSettig)

void PassengersPAthSettig::start() {
  gs::SceneObject* holder = object().findChild("passengers");
  if (!holder) return;
  if (gs::SceneObject* group = holder->child(static_cast<size_t>(VehicleManager::vNo)))
    group->setActive(true);
}
