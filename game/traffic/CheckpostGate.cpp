#include "game/traffic/CheckpostGate.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/movers/route_mover.h"

GS_REGISTER(CheckpostGate)

void CheckpostGate::reflect(gs::Reflector<CheckpostGate>& r) {
  r.field("riseSeconds", &CheckpostGate::riseSeconds);
}

namespace {
// The barrier is the volume's child 0, with the same flags the bus's mission sets.
void setArm(gs::SceneObject& post, bool up) {
  auto* barrier = post.child(0);
  auto* anim = barrier ? barrier->getComponent<gs::Animator>() : nullptr;
  if (!anim) return;
  anim->setBool("isclose", !up);
  anim->setBool("isopen", up);
}
}  // namespace

void CheckpostGate::onTriggerEnter(gs::SceneObject& other) {
  if (other.compareTag("Player")) {
    busThrough_ = true;  // the mission lifts the arm for the bus; it is never lowered after that
    lift();
  } else if (other.compareTag("trafic")) {
    ++cars_;
    lift();
  }
}

void CheckpostGate::onTriggerExit(gs::SceneObject& other) {
  if (!other.compareTag("trafic")) return;
  cars_ = std::max(cars_ - 1, 0);
  if (cars_ == 0 && !busThrough_) lower();
}

void CheckpostGate::lift() {
  if (open_) return;
  open_ = true;
  setArm(object(), true);
  stopAllRoutines();
  startRoutine(letThrough());
}

// The arm comes down at once in front of the next car, so it waits for it to rise again.
void CheckpostGate::lower() {
  if (!open_) return;
  open_ = false;
  stopAllRoutines();
  setArm(object(), false);
  hold(true);
}

void CheckpostGate::hold(bool on) {
  if (auto* stop = object().findChild("TrafficStop"))
    if (auto* o = stop->getComponent<gs::TrafficObstacle>()) o->setEnabled(on);
}

gs::Routine CheckpostGate::letThrough() {
  co_await gs::waitSeconds(riseSeconds);
  hold(false);
}
