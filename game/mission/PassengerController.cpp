/*
 * Moves one passenger between the stop and a seat, driven by the door event and by handlers called
 * by name. Going in, MoveNow starts the waypoint walk and SitNow ends it, adding one to the count
 * BusWorking waits for. Going out, MoveNow stands the person up and walkNow runs the same path
 * backwards from lastindex. seatAtOnce is the shortcut BusWorking takes for someone who never
 * reached the seat.
 */
#include "game/mission/PassengerController.h"

#include "game/mission/BusWorking.h"
#include "game/play/GameControl.h"
#include "platform/anim/animator.h"
#include "platform/movers/waypoint_mover.h"

GS_REGISTER(PassengerController)

void PassengerController::reflect(gs::Reflector<PassengerController>& r) {
  r.field("idle", &PassengerController::idle)
      .field("walk", &PassengerController::walk)
      .field("sitdown", &PassengerController::sitdown)
      .field("standup", &PassengerController::standup)
      .field("salute", &PassengerController::salute)
      .field("ActiveNow", &PassengerController::ActiveNow)
      .field("isInBus", &PassengerController::isInBus)
      .global("passengerSittingCount", &BusWorking::passengerSittingCount)
      .handler("MoveNow", &PassengerController::MoveNow)
      .handler("walkNow", &PassengerController::walkNow)
      .handler("SitNow", &PassengerController::SitNow)
      .handler("StopAndTurnArround", &PassengerController::StopAndTurnArround);
}

void PassengerController::onEnable() {
  // A handle, not `this`: a raise already under way may still reach a listener removed by it.
  gs::Ref<PassengerController> self(this);
  GameControl::door.add(this, [self](bool in) {
    // The handle gives null once the passenger is gone, and the event is then dropped.
    if (PassengerController* p = self.get()) p->MoveNow(in);
  });
}

void PassengerController::onDisable() { GameControl::door.remove(this); }

void PassengerController::start() {
  // The mover is held so that the person waits in place until a door event calls MoveNow.
  if (auto* m = mover()) m->stop();
  animator = getComponent<gs::Animator>();
  set("isidle", idle);
  set("iswalk", walk);
  set("issit", sitdown);
  set("isstand", standup);
  set("salute", salute);
}

gs::WaypointMover* PassengerController::mover() const { return getComponent<gs::WaypointMover>(); }

void PassengerController::set(const char* param, bool v) {
  if (animator) animator->setBool(param, v);
}

void PassengerController::MoveNow(bool temp) {
  if (!ActiveNow) return;
  if (!temp) {
    set("iswalk", false);
    set("issit", false);
    set("isstand", true);
    // The walk out waits for the stand-up animation to play.
    invoke("walkNow", kStandUpSeconds);
    return;
  }
  set("iswalk", true);
  set("isidle", false);
  if (auto* m = mover()) m->begin();
}

void PassengerController::SitNow() {
  // The shared count must rise once per person, or it would no longer match the number boarded.
  if (sitAlready) return;
  sitAlready = true;
  gs::WaypointMover* m = mover();
  if (m) lastindex = m->currentWaypoint();
  object().setLocalRotation(gs::Quat(1, 0, 0, 0));
  set("issit", true);
  BusWorking::passengerSittingCount += 1;
  if (!m) return;
  m->stop();
  m->setEnabled(false);
}

void PassengerController::walkNow() {
  gs::WaypointMover* m = mover();
  if (m) {
    m->setEnabled(true);
    // Set before begin, which starts the walk. Seated at waypoint 6, the person heads for 5 first
    // and then down the path.
    m->startPoint = lastindex - 1;
    m->reverse = true;
  }
  set("issit", false);
  set("iswalk", true);
  set("isstand", false);
  exitedPerson = true;
  if (m) m->begin();
}

void PassengerController::StopAndTurnArround() {
  // Does nothing on the way in; only someone who has walked out stops here and turns.
  if (!exitedPerson) return;
  set("iswalk", false);
  set("isidle", true);
  set("isstand", false);
  gs::Vec3 e = gs::toEulerDegrees(object().localRotation());
  object().setLocalEulerDegrees({e.x, -90, e.z});
}

void PassengerController::seatAtOnce() {
  if (sitAlready) return;
  gs::WaypointMover* m = mover();
  // The seat is the waypoint whose event calls SitNow. If there is none, seat stays -1 and the
  // person sits down on the spot.
  int seat = -1;
  if (m && !m->frame && !m->frameTag.empty()) m->frame = engine().findWithTag(m->frameTag);
  for (size_t i = 0; m && i < m->events.size() && i < m->eventAt.size(); ++i)
    if (m->events[i].handler == "SitNow") seat = m->eventAt[i];
  if (seat >= 0 && seat < static_cast<int>(m->points.size())) object().setPosition(m->pointWorld(seat));
  SitNow();
  // SitNow has just stored the waypoint where the person got stuck. Held up at 2 with the seat at
  // 6, lastindex would stay 2 and the walk out would start at 1 instead of 5.
  if (seat >= 0) lastindex = seat;  // the way out starts from the seat, as after a walk in
}
