#pragma once
// The views of the replay theatre, as a viewer would cut them: a trackside camera standing by
// the junction or bay the bus is passing (it stays put and pans after the bus), else the chase
// view and the top view in turn. Only a choice of pose; the theatre puts its camera there.
#include <string>
#include <vector>

#include "platform/core/math.h"

// A place worth a trackside camera.
struct ReplaySpot {
  gs::Vec3 position{0};
  bool bay = false;  // a parking bay (else a junction)
};

struct ReplayView {
  gs::Vec3 eye{0}, target{0};
  std::string name;  // shown in the theatre's bar: "Trackside: junction", "Chase", "Top"
  bool top = false;
};

class ReplayCameras {
 public:
  // Within these of a spot, its trackside camera takes the view (metres).
  static constexpr float kBayRange = 45, kJunctionRange = 30;
  // The chase and the top view take turns this long (replay seconds).
  static constexpr double kOpenRoadTurn = 10;

  void setSpots(std::vector<ReplaySpot> spots) { spots_ = std::move(spots), current_ = -1; }
  // The view for the bus at `busPos` heading along `busForward`, `seconds` into the replay.
  ReplayView choose(gs::Vec3 busPos, gs::Vec3 busForward, double seconds);
  // The camera rotation that looks from eye at target (the camera looks along +z).
  static gs::Quat lookRotation(gs::Vec3 eye, gs::Vec3 target);

 private:
  int nearestSpot(gs::Vec3 busPos) const;
  std::vector<ReplaySpot> spots_;
  int current_ = -1;        // the trackside camera in use
  gs::Vec3 standpoint_{0};  // where it stands, chosen when the bus came near
};
