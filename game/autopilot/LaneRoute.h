#pragma once
// Turns the route line (the shortest way, which hugs the inside of every corner and may cross the
// road) into a line a bus driver follows: the centre of the right-hand lane of the road under it.
#include <vector>

#include "game/content/RoadGraph.h"

namespace autopilot {

// The first `ahead` metres of `path` every `step` metres, each point moved to the middle of the
// right-hand lane (for the way the path runs) of the road it lies on; points off every road and
// the rest of the path stay as they are.
std::vector<gs::Vec2> keepRight(const std::vector<gs::Vec2>& path, const TownData& town,
                                const RoadGraph& roads, float ahead = 140, float step = 4);

// A way along the roads from `pos`, heading as `forward` goes, about `metres` long: on along the
// road under the bus, then at each junction the road that turns least (straight on where one goes
// on), and back along the same road at a dead end. Centrelines; keepRight puts it in the lane.
std::vector<gs::Vec2> tourAhead(gs::Vec2 pos, gs::Vec2 forward, const TownData& town, const RoadGraph& roads,
                                float metres = 300);

// keepRight, redone only when the route line's corners change or the bus has gone a few metres
// since: the lane search costs more than a frame's decision may.
class LanePlanner {
 public:
  const std::vector<gs::Vec2>& route(const std::vector<gs::Vec2>& way, const TownData& town,
                                     const RoadGraph& roads);

 private:
  std::vector<gs::Vec2> corners_, route_;
};

}  // namespace autopilot
