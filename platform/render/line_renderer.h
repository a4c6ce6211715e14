#pragma once
// A polyline drawn as a ribbon: facing the camera, or lying flat (the route line on the road).
#include <vector>

#include "platform/render/mesh.h"
#include "platform/scene/reflect.h"

namespace gs {

class LineRenderer : public Component {
  GS_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> points;  // world space unless useWorldSpace is off
  float startWidth = 0.5f;   // metres
  float endWidth = 0.5f;
  Vec4 color{0.2f, 0.6f, 1, 1};
  bool flat = false;   // lies in the horizontal plane instead of facing the camera
  float lift = 0.05f;  // metres above the points, so a flat line clears the road
  bool useWorldSpace = true;
  bool visible = true;
  int layer = 0;
  bool onTop = false;  // drawn over everything else its camera shows, as a camera's guide lines are

  int positionCount() const { return static_cast<int>(points.size()); }
  void setPositionCount(int n) { points.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
  void setPosition(int i, const Vec3& p);
  Vec3 position(int i) const;
  void setWidth(float start, float end) { startWidth = start, endWidth = end; }
  // Appends the ribbon's triangles (up normals, the line's colour) as seen from `eye`.
  void buildRibbon(const Vec3& eye, MeshData& out) const;

  static void reflect(Reflector<LineRenderer>& r);
};

}  // namespace gs
