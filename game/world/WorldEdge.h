#pragma once
// The edge of the world: an earth bank with a wall in it closes the ground beyond the last road,
// and a bus that still ends up below the ground or past the bank (a fall through a gap, a jump off
// a bridge) is put back on the nearest road, heading along it, in its right-hand lane.
#include <vector>

#include "game/content/TownData.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

class WorldEdge : public gs::Component {
  GS_COMPONENT(WorldEdge)
 public:
  static void reflect(gs::Reflector<WorldEdge>& r);
  struct Lane {
    std::vector<gs::Vec2> points;  // the road's centreline
    float offset = 0;              // metres right of it for the right-hand lane
  };
  std::vector<Lane> roads;
  gs::Vec2 boundsMin{0}, boundsMax{0};  // the ground the bus may be on
  float lowest = -12;                   // metres: below this the bus has left the ground

  void physicsStep() override;
  // True when a bus at `p` has left the world.
  bool outside(const gs::Vec3& p) const;
  // Where a bus that left at `p` goes back: on the nearest road, heading along it.
  gs::Vec3 rescuePoint(const gs::Vec3& p, float* headingDeg) const;
  int rescues() const { return rescued; }

 private:
  int rescued = 0;
};

namespace townbuild {
// "Town/Edge": the bank around the ground (drawn and solid) and the WorldEdge that watches the bus.
void buildWorldEdge(gs::Engine& engine, const TownData& town);
}  // namespace townbuild
