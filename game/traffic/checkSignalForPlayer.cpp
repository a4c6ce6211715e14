#include "game/traffic/checkSignalForPlayer.h"

#include <algorithm>

#include "platform/core/log.h"

GS_REGISTER(checkSignalForPlayer)

void checkSignalForPlayer::reflect(gs::Reflector<checkSignalForPlayer>& r) {
  r.field("distance", &checkSignalForPlayer::distance).field("distance1", &checkSignalForPlayer::distance1);
}

namespace {
// The light group holding a "sigstop" collider: child 0 red, child 1 yellow.
bool lampOn(const gs::SceneObject* sigstop, size_t lamp) {
  const gs::SceneObject* group = sigstop ? sigstop->parent() : nullptr;
  const gs::SceneObject* l = group ? group->child(lamp) : nullptr;
  return l && l->activeSelf();
}
bool isSigstop(const gs::RaycastHit& h) { return h.collider && h.collider->compareTag("sigstop"); }
}  // namespace

// "chalta reh" (drive on) is said once when the road ahead turns clear, not every frame it stays so.
void checkSignalForPlayer::sayClear(bool& said) {
  if (said) return;
  said = true;
  gs::logLine("chalta reh");
}

void checkSignalForPlayer::firstRay(bool hitSomething) {
  if (!hitSomething) {
    sayClear(firstClear_);
    detctSignal = false;
    return;
  }
  firstClear_ = false;
  if (!isSigstop(hit) || detctSignal) return;
  detctSignal = true;
  gs::logLine("stop now");
  if (lampOn(hit.collider, 0))
    gs::logLine("ruk jao");
  else if (lampOn(hit.collider, 1))
    gs::logLine("ready to go");
  else
    gs::logLine("gooooooooo");
}

void checkSignalForPlayer::secondRay(bool hitSomething) {
  if (!hitSomething) {
    if (detctSignal) return;
    sayClear(secondClear_);
    detctSignal1 = false;
    return;
  }
  secondClear_ = false;
  if (!isSigstop(hit) || detctSignal1) return;
  detctSignal1 = true;
  gs::logLine(lampOn(hit.collider, 0) ? "gameover" : "gameover not");
}

void checkSignalForPlayer::update() {
  auto* world = gs::PhysicsWorld::get();
  if (!world) return;
  gs::Vec3 from = object().position(), dir = object().forward();
  // The stop lines are trigger boxes, so these rays see triggers. Both rays start at the same
  // point in the same direction: one cast as far as the longer reaches, and each ray's hit is
  // that nearest hit when it lies within the ray's own length.
  const bool any = world->raycast(from, dir, std::max(distance, distance1), hit, true);
  firstRay(any && hit.distance <= distance);
  secondRay(any && hit.distance <= distance1);
}
