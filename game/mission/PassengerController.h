#pragma once
// A passenger at a stop: on the door event walks its path into the bus and sits (counted once),
// and on the next one stands up and walks the path back out, ending idle beside the bus.
#include "platform/scene/scene.h"

namespace gs {
class Animator;
class WaypointMover;
}  // namespace gs

class PassengerController : public gs::Component {
  GS_COMPONENT(PassengerController)
 public:
  static void reflect(gs::Reflector<PassengerController>& r);
  bool idle = true;
  bool walk = false;
  bool sitdown = false;
  bool standup = false;
  bool salute = false;
  bool ActiveNow = false;  // chosen to move at the next door event
  bool isInBus = false;

  static constexpr float kStandUpSeconds = 3;

  // true: walk in; false: stand up and, kStandUpSeconds later, walk out.
  void MoveNow(bool temp);
  void walkNow();
  // The seat waypoint's event.
  void SitNow();
  // The first waypoint's event: ends the walk out.
  void StopAndTurnArround();
  // Puts a passenger still on its way in straight onto its seat waypoint and sits it there.
  void seatAtOnce();

  void onEnable() override;
  void onDisable() override;
  void start() override;
  bool seated() const { return sitAlready; }
  bool leaving() const { return exitedPerson; }

 private:
  gs::WaypointMover* mover() const;
  void set(const char* param, bool v);
  gs::Animator* animator = nullptr;
  bool exitedPerson = false;
  int lastindex = 0;
  bool sitAlready = false;
};
