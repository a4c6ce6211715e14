#pragma once
// Turning the bus round where the route's way on lies behind it (leaving a bay the way it came, a
// dead end in free drive). A bus cannot turn round on full lock within a street's width, so it
// turns as a driver does, in legs: forward on full lock until a corner of the bus comes near the
// road's edge, back on the other lock until another does, and so on until it faces the way the
// route goes. The road's paved strip (lanes and footpaths, and the bay the bus stands in) bounds
// every leg, so the bus stays off the verge and clear of what stands beside the road.
#include <vector>

#include "game/autopilot/AutopilotDriver.h"

namespace autopilot {

// The stretch of road the bus turns on: its centreline, and how far from it (metres, to each side
// of the line's direction) a corner of the bus may go.
struct Strip {
  std::vector<gs::Vec2> centre;
  float left = 5, right = 5;
};

class TurnRound {
 public:
  // The route's way on lies behind the bus, and the route does not end just behind it (backing up
  // into a bay it overshot is no turn round).
  static bool needed(const View& v);

  // Starts turning on the strip. `width`: the bus's, metres. The bus's own corners widen the
  // strip where they already stand beyond it (in a bay).
  void begin(const View& v, const Tuning& t, float width, Strip strip);
  bool active() const { return active_; }
  // The last turn ran out of legs before the bus faced the route's way (a street too narrow for
  // this bus): the lane following has it back.
  bool gaveUp() const { return gaveUp_; }
  void cancel() { active_ = false; }
  // The controls for this frame; ends the turn once the bus faces the route's way.
  Command step(const View& v);

  // The legs driven so far in this turn.
  int legs() const { return legs_; }
  // Metres by which the bus's corners stood beyond the road's paved strip (not counting where they
  // stood when the turn began), the most in this turn: 0 when it stayed on the road.
  float overrun() const { return overrun_; }

 private:
  // How far the bus's corners would stand beyond the strip with its middle at `pos`, the most of
  // the four (negative: inside).
  float beyond(gs::Vec2 pos, gs::Vec2 forward) const;
  struct Pose {
    gs::Vec2 pos, forward;
  };
  Pose ahead(gs::Vec2 pos, gs::Vec2 forward, float metres) const;
  Command stop();

  bool active_ = false, gaveUp_ = false;
  Strip strip_;
  gs::Vec2 wanted_{0, 1};  // the way the bus should face when done
  float length_ = 11, width_ = 2.5f, wheelbase_ = 5, maxSteerDeg_ = 32;
  int side_ = -1;          // the steer button of the forward legs: -1 left, +1 right
  bool forward_ = true;    // the leg's direction
  bool stopping_ = false;  // braking at a leg's end
  int legs_ = 0, stillFrames_ = 0;
  float overrun_ = 0, startBeyond_ = 0;
};

}  // namespace autopilot
