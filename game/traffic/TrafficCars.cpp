/*
 * Holds the route car while the bus is in its trigger volume: entry stops the route mover and the
 * wheels, exit sets both going again. Other objects are logged and then ignored.
 */
#include "game/traffic/TrafficCars.h"

#include "game/traffic/rotateTyres.h"
#include "platform/core/log.h"
#include "platform/movers/route_mover.h"

GS_REGISTER(TrafficCars)

void TrafficCars::reflect(gs::Reflector<TrafficCars>& r) { r.field("Tyres", &TrafficCars::Tyres); }

void TrafficCars::spin(bool on) {
  // The wheels are optional: without Tyres, or on a child with no rotateTyres, the car still stops
  // and resumes.
  if (!Tyres) return;
  for (auto* wheel : Tyres->children())
    if (auto* t = wheel->getComponent<rotateTyres>()) t->isRotate = on;
}

void TrafficCars::onTriggerEnter(gs::SceneObject& other) {
  gs::logf("traffic car : trigger with : ", other.tag());
  if (!other.compareTag("Player")) return;
  if (auto* m = getComponent<gs::RouteMover>()) m->stop();
  spin(false);
}

void TrafficCars::onTriggerExit(gs::SceneObject& other) {
  gs::logf("traffic car : trigger with : ", other.tag());
  if (!other.compareTag("Player")) return;
  if (auto* m = getComponent<gs::RouteMover>()) m->resume();
  spin(true);
}

void TrafficCars::onCollisionEnter(const gs::Collision& c) {
  gs::logf("traffic car : Collide with : ", c.other ? c.other->tag() : std::string("Untagged"));
}
