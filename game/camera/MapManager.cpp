/*
 * Swaps the driving displays for a camera placed over the bus, and back. zoom notes which of the
 * covered objects were on, places the camera, switches the displays and stops time; Cancle undoes
 * this from the notes. The open flag pairs the two, so a second zoom cannot overwrite the notes
 * with the hidden state.
 */
#include "game/camera/MapManager.h"

#include "game/camera/SmoothFollow1.h"

GS_REGISTER(MapManager)

void MapManager::reflect(gs::Reflector<MapManager>& r) {
  r.field("mapCamera", &MapManager::mapCamera)
      .field("MainCamera", &MapManager::MainCamera)
      .field("MiniMapCanvas", &MapManager::MiniMapCanvas)
      .field("CancelBtn", &MapManager::CancelBtn)
      .field("mainCanvas", &MapManager::mainCanvas)
      .field("mapHint", &MapManager::mapHint)
      .field("height", &MapManager::height)
      .handler("zoom", &MapManager::zoom)
      .handler("Cancle", &MapManager::Cancle);
}

namespace {
void show(const gs::Ref<gs::SceneObject>& o, bool shown) {
  if (o) o->setActive(shown);
}
bool shown(const gs::Ref<gs::SceneObject>& o) { return o && o->activeSelf(); }
}  // namespace

void MapManager::zoom() {
  // Over a paused game (the pause or an outcome dialog) the map would set time going on closing.
  if (open || gs::Time::timeScale() == 0) return;
  open = true;
  // Both states must be read before the calls below hide the objects, or closing would leave them
  // hidden.
  mainCameraWasShown = shown(MainCamera);
  miniMapWasShown = shown(MiniMapCanvas);
  placeOverBus();
  show(mapCamera, true);
  show(MainCamera, false);
  show(MiniMapCanvas, false);
  show(mainCanvas, false);
  mapStop.begin(0);
  show(CancelBtn, true);
  show(mapHint, true);
}

void MapManager::Cancle() {
  mapStop.end();
  show(mapCamera, false);
  // Without a zoom before it, the two flags hold defaults or an earlier opening's values, so they
  // are not applied.
  if (open) {
    show(MainCamera, mainCameraWasShown);
    show(MiniMapCanvas, miniMapWasShown);
  }
  show(mapHint, false);
  show(CancelBtn, false);
  show(mainCanvas, true);
  open = false;
}

void MapManager::placeOverBus() {
  gs::SceneObject* bus = engine().findWithTag("Player");
  if (!mapCamera || !bus) return;
  gs::Vec3 p = bus->position();
  float heading = SmoothFollow1::headingOf(bus->rotation());
  mapCamera->setPose({p.x, p.y + height, p.z}, gs::eulerDegrees({90, heading, 0}));
}
