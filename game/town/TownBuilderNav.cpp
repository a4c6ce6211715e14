// The navigation input of the town: the carriageways and junctions to drive on, the pavements
// beside them, and the bridge decks over the water.
#include "game/town/Geometry2D.h"
#include "game/town/TownBuilderParts.h"

namespace townbuild {
namespace {

constexpr float kNavY = 0.03f;

// Adds one quad per segment between two offsets from the line, positive to the right and negative
// to the left. A list with fewer than two points adds nothing.
void strip(gs::NavInput& in, const std::vector<Vec2>& pts, float from, float to, gs::NavArea area) {
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    float h = headingOf(pts[i], pts[i + 1]);
    Vec2 r = rightOf(h);
    in.addPolygon({ground(pts[i] + r * from, kNavY), ground(pts[i + 1] + r * from, kNavY),
                   ground(pts[i + 1] + r * to, kNavY), ground(pts[i] + r * to, kNavY)},
                  area);
  }
}

}  // namespace

gs::NavInput navInput(const TownData& town) {
  gs::NavInput in;
  for (const auto& road : town.roads) {
    float half = road.width() * 0.5f;
    // For a road 8 wide with pavements of 2, the carriageway runs from -4 to 4 and the pavements
    // from 4 to 6 and from -6 to -4, so the strips share edges without overlapping.
    strip(in, road.points, -half, half, gs::NavArea::Walkable);
    strip(in, road.points, half, half + road.pavementWidth, gs::NavArea::NotWalkable);
    strip(in, road.points, -half - road.pavementWidth, -half, gs::NavArea::NotWalkable);
  }
  for (const auto& node : town.nodes) {
    // Half the side of an axis-aligned square, 18 across, centred on the node whatever the width
    // or heading of its roads.
    const float r = 9;
    in.addPolygon({ground(node.pos + Vec2(-r, -r), kNavY), ground(node.pos + Vec2(r, -r), kNavY),
                   ground(node.pos + Vec2(r, r), kNavY), ground(node.pos + Vec2(-r, r), kNavY)},
                  gs::NavArea::Walkable);
  }
  // Decks get an area type of their own, which keeps them distinct from the roads, and lie at the
  // same flat height.
  for (const auto& br : town.bridges) strip(in, {br.from, br.to}, -br.width * 0.5f, br.width * 0.5f, gs::NavArea::Jump);
  return in;
}

}  // namespace townbuild
