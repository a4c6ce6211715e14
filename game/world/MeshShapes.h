#pragma once
// Small shape builders the vehicle art shares: boxes between two points and convex prisms.
#include <vector>

#include "platform/render/mesh.h"

namespace meshshapes {

// A box of section w x d (across, then the other way) from a to b, added to m.
void bar(gs::MeshData& m, const gs::Vec3& a, const gs::Vec3& b, float w, float d, const gs::Vec4& c);
// A convex profile in x-y (counter-clockwise seen from +z) drawn out from z0 to z1 and closed at
// both ends, moved by `place` (a mirroring placement is fine: the faces are turned to match).
void prism(gs::MeshData& m, const std::vector<gs::Vec2>& profile, float z0, float z1, const gs::Vec4& c,
           const gs::Mat4& place = gs::Mat4(1));
// The placement that takes a prism's x-y profile to the z-y plane (a side view, z forward) and
// its run from z0 to z1 across x: for vehicle silhouettes drawn out over their width.
gs::Mat4 sideView();

}  // namespace meshshapes
