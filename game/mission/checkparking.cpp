/*
 * Trigger callbacks record which corner sensors the vehicle touches, and update turns four touched
 * corners into a filling bar. When the bar is full, completed shuts the vehicle down, moves the
 * camera and starts the delayed call that ends the level. The park flags, parkingcomplete and done
 * are the state shared between the callbacks and update. Separately, the same trigger volume stops
 * traffic cars on entry and sends them off again on exit, and a collision with an object tagged
 * "over" fails the level.
 */
#include "game/mission/checkparking.h"

#include <algorithm>

#include "game/camera/CameraController.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/GameControl.h"
#include "game/play/LevelManager.h"
#include "platform/movers/route_mover.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_physics.h"
#include "platform/vehicle/vehicle_sound.h"

GS_REGISTER(checkparking)

void checkparking::reflect(gs::Reflector<checkparking>& r) {
  r.field("parkingbar", &checkparking::parkingbar)
      .field("controls", &checkparking::controls)
      .field("gamecond", &checkparking::gamecond)
      .field("campos", &checkparking::campos)
      .field("controllers", &checkparking::controllers)
      .global("parksucces", &checkparking::parksucces)
      .global("passengerloadcount", &checkparking::passengerloadcount);
}

namespace {
// Maps "park1".."park4" to 0..3, the index into park. Other tags give -1, which callers must test
// before indexing.
int cornerOf(const std::string& tag) {
  static const char* names[4] = {"park1", "park2", "park3", "park4"};
  for (int i = 0; i < 4; ++i)
    if (tag == names[i]) return i;
  return -1;
}
gs::Image* image(const gs::Ref<gs::SceneObject>& o) { return o ? o->getComponent<gs::Image>() : nullptr; }
}  // namespace

// Both values are static and outlive the scene, so each new attempt has to clear them.
void checkparking::start() {
  passengerloadcount = 0;
  parksucces = false;
}

void checkparking::onTriggerStay(gs::SceneObject& other) {
  int corner = cornerOf(other.tag());
  if (corner < 0) return;
  park[corner] = true;
}

// A traffic car waits while it is inside this vehicle's volume. A car that comes in already held
// (by its own rays) keeps the last real speed, so it is never sent off at 0 for good.
void checkparking::onTriggerEnter(gs::SceneObject& other) {
  if (!other.compareTag("trafic")) return;
  auto* mover = other.getComponent<gs::RouteMover>();
  if (!mover) return;
  if (mover->speed > 0) traficspeed = mover->speed;
  mover->changeSpeed(0);
}

void checkparking::onTriggerExit(gs::SceneObject& other) {
  if (other.compareTag("trafic")) {
    auto* mover = other.getComponent<gs::RouteMover>();
    // A traficspeed of 0 means no moving car has been recorded yet, so there is no speed to give
    // back.
    if (mover && traficspeed > 0) mover->changeSpeed(traficspeed);
    return;
  }
  int corner = cornerOf(other.tag());
  if (corner < 0) return;
  // Leaving a corner cancels a fill in progress and re-arms the detector, so the bar starts again
  // from empty.
  done = false;
  park[corner] = false;
  parkingcomplete = false;
  if (auto* img = image(parkingbar)) img->setFillAmount(0);  // the bar stays visible
}

void checkparking::onCollisionEnter(const gs::Collision& c) {
  if (c.other && c.other->compareTag("over") && gamecond)
    gamecond->failBecause("The bus crashed where it must not go.");
}

void checkparking::update() {
  bool all = std::all_of(std::begin(park), std::end(park), [](bool p) { return p; });
  // done keeps a finished fill from starting again: completed clears park, but onTriggerStay can
  // set the corners again while the vehicle stands there.
  if (all && !done) parkingcomplete = done = true;
  if (parkingcomplete) {
    auto* img = image(parkingbar);
    // The fill grows by 0.05 a frame, so about twenty frames from empty whatever their length.
    // Without an image the bay completes at once.
    if (img && img->fillAmount < 1)
      img->setFillAmount(img->fillAmount + 0.05f);
    else
      completed();
  }
  if (LevelManager::lastparking) LevelManager::lastparking->setActive(true);
}

void checkparking::completed() {
  std::fill(std::begin(park), std::end(park), false);
  // Cleared first, so the next update does not call completed a second time.
  parkingcomplete = false;
  if (auto* img = image(parkingbar)) img->setFillAmount(0);
  if (auto* riders = object().findChild("Passenger"))
    for (auto* c : riders->children()) c->setActive(true);
  if (controls) controls->setActive(false);
  if (auto* vp = getComponent<gs::VehiclePhysics>()) vp->paused = true;
  if (auto* vs = getComponent<gs::VehicleSound>()) vs->setEnabled(false);
  if (controllers) controllers->BreakButtonPressed();
  if (campos) campos->RotateCam(&object());
  startRoutine(gamecolpete());
}

gs::Routine checkparking::gamecolpete() {
  // The wait runs on game time, so the time scale must not be 0 here or the level would not end.
  co_await gs::waitSeconds(1.5);
  if (gamecond) gamecond->LevelComplete();
}
