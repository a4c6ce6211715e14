/*
 * Merges meshes in two passes. The first bakes each eligible mesh into root-local space and
 * appends it to a group keyed by grid cell, layer and shadow flag; the second turns the groups
 * into child objects. Creating objects only after the walk keeps new renderers out of it, and
 * their reserved name keeps them out of later runs.
 */
#include "platform/render/static_batch.h"

#include <cmath>
#include <map>
#include <tuple>

#include "platform/scene/engine.h"

namespace gs {
namespace {

struct Key {
  int cx, cz, layer;
  bool shadows;
  bool operator<(const Key& o) const {
    return std::tie(cx, cz, layer, shadows) < std::tie(o.cx, o.cz, o.layer, o.shadows);
  }
};

}  // namespace

int staticBatch(SceneObject& root, const StaticBatchOptions& options) {
  Mat4 toRoot = glm::inverse(root.worldMatrix());
  std::map<Key, std::vector<std::shared_ptr<MeshData>>> groups;
  for (auto* r : root.getComponentsInChildren<MeshRenderer>()) {
    auto mesh = r->meshData();
    if (!r->visible || !r->isActiveAndEnabled() || !mesh || mesh->empty() ||
        r->object().name() == "StaticBatch")
      continue;
    Mat4 model = toRoot * r->modelMatrix();
    Vec3 centre = Vec3(r->modelMatrix() * Vec4(mesh->boundsCenter(), 1));
    // Floor, not truncation, keeps the cells around zero the same size: with 60 m cells, x = -10
    // falls in -1 and x = 10 in 0.
    Key key{static_cast<int>(std::floor(centre.x / options.cellSize)),
            static_cast<int>(std::floor(centre.z / options.cellSize)), r->layer, r->castShadows};
    auto& list = groups[key];
    // A single mesh larger than the limit still goes in whole, into a fresh merged mesh of its
    // own.
    if (list.empty() || list.back()->vertexCount() + mesh->vertexCount() > options.maxVertices)
      list.push_back(std::make_shared<MeshData>());
    list.back()->append(*mesh, model, r->color);
    r->visible = false;
  }
  int made = 0;
  for (auto& [key, meshes] : groups) {
    for (auto& m : meshes) {
      auto* obj = root.engine().createObject("StaticBatch", &root);
      obj->setLocalPosition(Vec3(0));
      auto* r = obj->addComponent<MeshRenderer>();
      r->mesh = m;
      r->layer = key.layer;
      r->castShadows = key.shadows;
      ++made;
    }
  }
  return made;
}

}  // namespace gs
