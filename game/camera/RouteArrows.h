#pragma once
// Route guidance on the road: ahead of each turn the route line takes, chevrons on the road that
// sweep into the turn and an arrow board on the far side of the junction; over the next bay a
// marker that bobs. Made from the same corners as the minimap's line (GPSSystem), as one mesh of
// a few boxes, rebuilt only when those corners change. Off when "routearrows" is 0.
#include <vector>

#include "platform/render/mesh.h"
#include "platform/scene/scene.h"

class GPSSystem;

class RouteArrows : public gs::Component {
  GS_COMPONENT(RouteArrows)
 public:
  static void reflect(gs::Reflector<RouteArrows>& r);
  gs::Ref<GPSSystem> gps;
  float minTurn = 30;      // degrees the route must bend at a corner to count as a turn
  int turnsShown = 3;      // the next turns ahead that get arrows
  float markerHeight = 9;  // metres over the bay's centre

  void start() override;
  void lateUpdate() override;
  // The route's turns from its corners (the first is the bus, the last the objective): for each,
  // the corner's index. Exposed for the tests.
  static std::vector<size_t> turnsOf(const std::vector<gs::Vec3>& corners, float minTurnDegrees);
  // The arrows for these corners in one mesh (empty when the route has no turn).
  static gs::MeshData build(const std::vector<gs::Vec3>& corners, const std::vector<size_t>& turns,
                            gs::Vec4 colour);
  int rebuilds() const { return rebuilds_; }

 private:
  gs::SceneObject* arrows = nullptr;
  gs::SceneObject* marker = nullptr;
  std::vector<gs::Vec3> built;  // the corners (without the bus's own point) the mesh was made from
  gs::Vec4 colour{1};
  gs::Vec4 markerColour{1};
  float clock = 0;
  int rebuilds_ = 0;
};
