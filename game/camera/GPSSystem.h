#pragma once
// The route line: a ribbon along the navigation mesh from the bus to the current objective,
// drawn on the layer the minimap camera shows. The path query runs again only when the bus leaves
// the line's corridor (kCorridor metres either side of the stretch it is on), or the target, its
// position, the mask or the mesh changed; in between, the line's first point follows the bus and
// the corners it has passed drop off the front.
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
  // Metres the bus may stray (horizontally) from the stretch of the line it is on before the
  // route is asked for again.
  static constexpr float kCorridor = 5.0f;
  // Metres the bus moves before a failed query (no line) is tried again.
  static constexpr float kRetryDistance = 1.0f;

  void start() override;
  void physicsStep() override;
  void GetPlayer();
  void SetLineRendererWidth(float val);

 private:
  void writeLine();
  // Follows the bus along the kept line; false when it has left the corridor (ask again).
  bool follow(const gs::Vec3& bus);
  // The last query: its ends, mask and mesh; `queried` false until the first one.
  bool queried = false;
  gs::Vec3 queryFrom{0}, queryTo{0};
  int queryMask = 0;
  const gs::SceneObject* queryTarget = nullptr;
  const gs::NavMesh* queryMesh = nullptr;
  const gs::LineRenderer* queryLine = nullptr;  // the renderer the whole line was written to
  gs::Vec3 passed{0};  // the last corner behind the bus (the query's start at first): the stretch
                       // the bus is on runs from here to the line's second point
};
