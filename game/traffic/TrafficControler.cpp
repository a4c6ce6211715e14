/*
 * Wakes and freezes an AI car by switching its driving components, its sounds and its body
 * together. Two seconds after start() the audio sources are collected and the car is put to sleep
 * if the bus is not there. Trigger entries and exits by the bus switch it from then on.
 */
#include "game/traffic/TrafficControler.h"

#include <algorithm>

#include "game/state/Keys.h"
#include "platform/movers/car_kit.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(TrafficControler)

void TrafficControler::reflect(gs::Reflector<TrafficControler>& r) {
  r.handler("ActiveNow", &TrafficControler::ActiveNow);
}

namespace {
bool soundsOff() { return gs::Prefs::getInt(Keys::sounds) == 1; }

template <typename T>
void enable(const gs::SceneObject& o, bool on) {
  if (auto* c = o.getComponent<T>()) c->setEnabled(on);
}
}  // namespace

void TrafficControler::start() {
  instance = &object();
  invoke("ActiveNow", 2);
  // SetValues() may not run for two seconds, so with sounds off the motor must be silenced here
  // already.
  if (soundsOff()) enable<gs::CarMotorSound>(object(), false);
}

// Collects the sources now, then sleeps unless the bus already stands in the volume: a car the
// bus has reached in its first seconds is not frozen under it.
void TrafficControler::ActiveNow() {
  audioSource.clear();
  if (instance)
    for (auto& c : instance->components())
      if (auto* s = dynamic_cast<gs::AudioSource*>(c.get())) audioSource.push_back(s);
  // Sources on the car itself were taken in the loop above; the test keeps them from being listed
  // twice.
  if (instance)
    for (auto* s : instance->getComponentsInChildren<gs::AudioSource>(true))
      if (&s->object() != instance.get()) audioSource.push_back(s);
  SetValues(busInside_ > 0);
}

void TrafficControler::SetValues(bool isActive) {
  awake_ = isActive;
  if (auto* body = getComponent<gs::RigidBody>()) body->isKinematic = !isActive;
  enable<gs::CarController>(object(), isActive);
  enable<gs::CarAIDriver>(object(), isActive);
  enable<gs::CarMotorSound>(object(), isActive && !soundsOff());
  enable<gs::WaypointProgressTracker>(object(), isActive);
  enable<gs::CarSelfRighting>(object(), isActive);
  for (auto& s : audioSource)
    if (s) s->setEnabled(isActive);
}

void TrafficControler::onTriggerEnter(gs::SceneObject& other) {
  if (!other.compareTag("Player")) return;
  ++busInside_;
  SetValues(true);
}

void TrafficControler::onTriggerExit(gs::SceneObject& other) {
  if (!other.compareTag("Player")) return;
  // With two colliders inside, the first exit leaves 1 and the car stays awake; the second sends
  // it to sleep. The floor at 0 keeps an unmatched exit from cancelling a later entry.
  busInside_ = std::max(busInside_ - 1, 0);
  if (busInside_ == 0) SetValues(false);
}
