// Shared procedural art of the town builder: colours, merged static meshes, trigger boxes.
#include <cmath>
#include <cstdio>
#include <tuple>

#include "game/world/TownBuilderParts.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace townbuild {

// Helpers that turn colours, headings and sizes into meshes and scene objects; a malformed colour
// string gives mid grey. MeshBatch merges many small meshes into one per ground cell and shadow
// setting: add, box and append fill the cells, then emit or emitBanded makes a renderer for each
// and empties the batch. A bounds-only batch takes the same calls but tracks just the extents.
// sharedBox and wheelMesh hand out cached meshes that several objects may hold, so callers must
// not alter them.
Vec4 colour(const std::string& hex) {
  unsigned r = 128, g = 128, b = 128;
  if (hex.size() != 7 || hex[0] != '#' || std::sscanf(hex.c_str() + 1, "%02x%02x%02x", &r, &g, &b) != 3)
    return {0.5f, 0.5f, 0.5f, 1};
  return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

gs::Quat yaw(float headingDeg) { return gs::eulerDegrees({0, headingDeg, 0}); }

// Shadows are part of the key, so casting and non-casting meshes in one cell stay in separate
// renderers.
bool MeshBatch::Key::operator<(const Key& o) const {
  return std::tie(cx, cz, shadows) < std::tie(o.cx, o.cz, o.shadows);
}

void MeshBatch::add(const gs::MeshData& mesh, const gs::Mat4& model, bool shadows) {
  if (mesh.empty()) return;
  // The moved centre picks the cell for the whole mesh, which is not split and may reach over the
  // cell's edge.
  Vec3 c = Vec3(model * Vec4(mesh.boundsCenter(), 1));
  // Floor keeps cells equal across zero: with a cell size of 100, x = -30 falls in cell -1 and x =
  // 30 in cell 0, where a bare cast would put both in 0.
  Key k{static_cast<int>(std::floor(c.x / cell_)), static_cast<int>(std::floor(c.z / cell_)), shadows};
  gs::MeshData& m = cellMesh(k);
  if (!boundsOnly_) {
    m.append(mesh, model);
    return;
  }
  for (const Vec3& p : mesh.positions) {  // as append moves each vertex
    Vec3 moved = Vec3(model * Vec4(p, 1));
    m.boundsMin = glm::min(m.boundsMin, moved);
    m.boundsMax = glm::max(m.boundsMax, moved);
  }
}

gs::MeshData& MeshBatch::cellMesh(const Key& k) {
  auto& m = meshes_[k];
  if (!m) {
    m = std::make_shared<gs::MeshData>();
    // Inverted limits, so the first point added replaces both.
    if (boundsOnly_) m->boundsMin = Vec3(1e30f), m->boundsMax = Vec3(-1e30f);  // nothing yet
  }
  return *m;
}

void MeshBatch::box(const Vec3& centre, const Vec3& size, float headingDeg, const Vec4& c, bool shadows) {
  // Turns the box about its own centre, then moves it; the other order would swing it round the
  // world origin.
  gs::Mat4 model = glm::translate(gs::Mat4(1), centre) * glm::mat4_cast(yaw(headingDeg));
  add(gs::mesh::box(size, c), model, shadows);
}

void MeshBatch::append(const MeshBatch& later) {
  for (const auto& [key, mesh] : later.meshes_) {
    // Keys are taken over unchanged, so both batches need the same cell size for a key to mean the
    // same ground.
    gs::MeshData& m = cellMesh(key);
    if (!boundsOnly_) {
      m.append(*mesh);
    } else if (mesh->boundsMin.x <= mesh->boundsMax.x) {
      m.boundsMin = glm::min(m.boundsMin, mesh->boundsMin);
      m.boundsMax = glm::max(m.boundsMax, mesh->boundsMax);
    }
  }
}

namespace {

gs::MeshRenderer* emitMesh(gs::Engine& engine, SceneObject* parent, std::shared_ptr<gs::MeshData> mesh,
                           bool shadows) {
  auto* r = engine.createObject("StaticBatch", parent)->addComponent<gs::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->castShadows = shadows;
  return r;
}

}  // namespace

int MeshBatch::emit(gs::Engine& engine, SceneObject* parent) {
  for (auto& [key, mesh] : meshes_) {
    // A bounds-only mesh has no vertices to compute from, so its tracked extents must be kept.
    if (!boundsOnly_) mesh->recomputeBounds();
    emitMesh(engine, parent, mesh, key.shadows)->maxDistance = maxDistance_;
  }
  // Counted before the clear, which would leave nothing to count.
  int made = static_cast<int>(meshes_.size());
  meshes_.clear();
  return made;
}

int MeshBatch::emitBanded(gs::Engine& engine, SceneObject* parent, MeshBatch& far, float distance) {
  std::map<std::pair<int, int>, std::pair<Vec3, Vec3>> cells;  // each cell's bounds, both forms
  for (auto* batch : {this, &far})
    for (auto& [key, mesh] : batch->meshes_) {
      if (!batch->boundsOnly_) mesh->recomputeBounds();
      // The first mesh met in a cell sets the box, and the later ones, of either form or shadow
      // setting, widen it.
      auto [it, fresh] = cells.try_emplace({key.cx, key.cz}, mesh->boundsMin, mesh->boundsMax);
      it->second.first = glm::min(it->second.first, mesh->boundsMin);
      it->second.second = glm::max(it->second.second, mesh->boundsMax);
    }
  int made = 0;
  // A second pass, because a cell's box is complete only once both batches have been read.
  for (auto* batch : {this, &far}) {
    for (auto& [key, mesh] : batch->meshes_) {
      // The near and far forms get the same box, so a distance taken from the bounds agrees for
      // both.
      std::tie(mesh->boundsMin, mesh->boundsMax) = cells[{key.cx, key.cz}];
      // One distance ends the near form and starts the far one: at 150, near meshes stop where far
      // meshes begin.
      auto* r = emitMesh(engine, parent, mesh, key.shadows);
      (batch == this ? r->maxDistance : r->minDistance) = distance;
      ++made;
    }
    // The caller's far batch is emptied as well.
    batch->meshes_.clear();
  }
  return made;
}

SceneObject* triggerBox(gs::Engine& engine, SceneObject* parent, const std::string& name,
                        const std::string& tag, const Vec3& pos, const Vec3& size, float headingDeg) {
  auto* o = engine.createObject(name, parent);
  o->setTag(tag);
  o->setPosition(pos);
  o->setRotation(yaw(headingDeg));
  auto* box = o->addComponent<gs::BoxCollider>();
  box->size = size;
  box->isTrigger = true;
  return o;
}

// Makes a collider and nothing visible. The object is returned so that a caller can adjust it, as
// plotEdge does to soften hedges and fences.
SceneObject* staticBox(gs::Engine& engine, SceneObject* parent, const std::string& name, const Vec3& centre,
                       const Vec3& size, float headingDeg) {
  auto* o = engine.createObject(name, parent);
  o->setPosition(centre);
  o->setRotation(yaw(headingDeg));
  o->addComponent<gs::BoxCollider>()->size = size;
  return o;
}

gs::MeshPtr sharedBox(const Vec3& size, const Vec4& c) {
  static std::map<std::tuple<float, float, float, float, float, float>, gs::MeshPtr> cache;
  // Exact float values form the key, so only identical sizes and colours share a mesh.
  auto key = std::make_tuple(size.x, size.y, size.z, c.r, c.g, c.b);
  auto& m = cache[key];
  if (!m) m = std::make_shared<gs::MeshData>(gs::mesh::box(size, c));
  return m;
}

SceneObject* meshChild(gs::Engine& engine, SceneObject* parent, const std::string& name, gs::MeshPtr mesh,
                       const Vec3& localPos, const Vec4& tint, bool shadows) {
  auto* o = engine.createObject(name, parent);
  o->setLocalPosition(localPos);
  auto* r = o->addComponent<gs::MeshRenderer>();
  r->mesh = std::move(mesh);
  // The tint sits on the renderer, so objects sharing one mesh can still differ in colour.
  r->color = tint;
  r->castShadows = shadows;
  return o;
}

// A tyre on its rim about the local x axis, with spokes so the spin shows.
gs::MeshPtr wheelMesh(float radius) {
  static std::map<float, gs::MeshPtr> cache;
  // This reference stays valid while the mesh is built, and the final assignment fills the cache
  // through it.
  auto& m = cache[radius];
  if (m) return m;
  auto data = std::make_shared<gs::MeshData>();
  gs::Mat4 axisX = glm::rotate(gs::Mat4(1), glm::radians(90.0f), Vec3(0, 0, 1));
  data->append(gs::mesh::cylinder(radius, 0.3f, 14, {0.08f, 0.08f, 0.08f, 1}), axisX);
  // The rim is 0.02 wider than the tyre and the spokes 0.02 wider again, so each stands 0.01 proud
  // on both sides and no faces coincide. For a radius of 0.5 the rim's is 0.275 and the spokes
  // reach 0.375 from the axle.
  data->append(gs::mesh::cylinder(radius * 0.55f, 0.32f, 10, {0.6f, 0.6f, 0.58f, 1}), axisX);
  data->append(gs::mesh::box({0.34f, radius * 0.3f, radius * 1.5f},
                             {0.45f, 0.45f, 0.43f, 1}));  // spokes show the spin
  data->recomputeBounds();
  return m = data;
}

}  // namespace townbuild
