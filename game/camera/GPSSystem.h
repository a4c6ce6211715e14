#pragma once
// The route line: a ribbon along the navigation mesh from the bus to the current objective,
// recomputed every physics step and drawn on the layer the minimap camera shows.
#include <vector>

#include "platform/nav/nav_mesh.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/scene.h"

class GPSSystem : public gs::Component {
  GS_COMPONENT(GPSSystem)
 public:
  static void reflect(gs::Reflector<GPSSystem>& r);
  // Result of the last path query (its corner points).
  std::vector<gs::Vec3> Path;
  gs::Ref<gs::LineRenderer> LineRenderer;
  int mask = 0;  // navigation areas the route may use; "Walkable" is added on start
  std::vector<gs::Vec3> Corners;
  gs::Ref<gs::SceneObject> Player;
  gs::Ref<gs::SceneObject> Target;
  float test = 2;
  // The render layer of the line: the minimap camera draws it, the driving views do not.
  static constexpr int kRouteLayer = 8;
  // The mesh the route runs on; the town's when left empty.
  gs::NavMesh* navMesh = nullptr;

  void start() override;
  void physicsStep() override;
  void GetPlayer();
  void SetLineRendererWidth(float val);
};
