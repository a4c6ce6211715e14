#pragma once
// Merges the meshes of geometry that never moves (roads, buildings, kerbs) into a few big meshes,
// one per grid cell, so a town costs a handful of draw calls and the cells can still be culled.
#include "platform/render/mesh_renderer.h"

namespace gs {

struct StaticBatchOptions {
  float cellSize = 60;  // metres; cells are culled whole
  // Merged meshes stop growing here and a new one starts (keeps uploads and culling sensible).
  size_t maxVertices = 1u << 20;
};

// Bakes every visible MeshRenderer under `root` (root included) into new children of `root`
// named "StaticBatch" and hides the originals (their objects stay for physics and triggers).
// Returns the number of merged meshes made. Hiding or moving an original later has no effect.
int staticBatch(SceneObject& root, const StaticBatchOptions& options = {});

}  // namespace gs
