#pragma once
// Internal to the town builder: the pieces that lay the gameplay scene out from the content, and
// the shared helpers for procedural art (colours, merged static meshes, people).
#include <future>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/content/GameContent.h"
#include "game/content/TownTraffic.h"
#include "platform/render/mesh.h"
#include "platform/scene/engine.h"

class TrafficCars;

namespace townbuild {

using gs::SceneObject;
using gs::Vec2;
using gs::Vec3;
using gs::Vec4;

// "#rrggbb" to a colour; grey for anything else.
Vec4 colour(const std::string& hex);
gs::Quat yaw(float headingDeg);
inline Vec3 ground(const Vec2& p, float y = 0) { return {p.x, y, p.y}; }

// Static geometry merged per grid cell: a few big meshes instead of one renderer per prop.
class MeshBatch {
 public:
  // maxDistance: metres from the camera beyond which its meshes are not drawn (0: always).
  explicit MeshBatch(float cellSize = 320, float maxDistance = 0)
      : cell_(cellSize), maxDistance_(maxDistance) {}
  // From now on a cell's mesh gathers only the bounds of what is added (exactly those of the
  // vertices it would hold), for a scene that nothing draws: the same objects, bounds and
  // distances, without the vertex arrays.
  void keepBoundsOnly() { boundsOnly_ = true; }
  // Adds `mesh` moved by `model`; the cell is chosen by the moved mesh's centre.
  void add(const gs::MeshData& mesh, const gs::Mat4& model, bool shadows = true);
  // A box of full size `size` centred at `centre`, turned by heading.
  void box(const Vec3& centre, const Vec3& size, float headingDeg, const Vec4& c, bool shadows = true);
  // Adds everything of `later` after what each cell holds (a cell's faces are drawn in order).
  void append(const MeshBatch& later);
  // One child "StaticBatch" per merged mesh under parent; returns how many.
  int emit(gs::Engine& engine, SceneObject* parent);
  // Emits this batch (the near forms) drawn within `distance` of the camera and `far` (the same
  // things' cheap forms, in cells of the same size) drawn beyond it. Both forms of a cell are
  // judged on the bounds of the two together, so exactly one of them shows. Returns how many.
  int emitBanded(gs::Engine& engine, SceneObject* parent, MeshBatch& far, float distance);

 private:
  struct Key {
    int cx, cz;
    bool shadows;
    bool operator<(const Key& o) const;
  };
  float cell_;
  float maxDistance_;
  bool boundsOnly_ = false;
  std::map<Key, std::shared_ptr<gs::MeshData>> meshes_;
  gs::MeshData& cellMesh(const Key& k);
};

// Kinds of people the builder dresses.
enum class Outfit { Passenger, Soldier, Driver };
// A humanoid with box limbs (shared meshes, tinted per outfit) and an Animator running
// `controller`; returns its root object.
SceneObject* buildPerson(gs::Engine& engine, SceneObject* parent, const std::string& name, Outfit outfit,
                         const std::string& controller, int variant);
// Registers the animation controllers and clips the builder's objects use (once per process).
void defineAnimations();

// A trigger box volume child with a tag.
SceneObject* triggerBox(gs::Engine& engine, SceneObject* parent, const std::string& name,
                        const std::string& tag, const Vec3& pos, const Vec3& size, float headingDeg);
// A static box collider (no renderer) on a new child.
SceneObject* staticBox(gs::Engine& engine, SceneObject* parent, const std::string& name, const Vec3& centre,
                       const Vec3& size, float headingDeg);
// A renderer with a shared mesh on a new child.
SceneObject* meshChild(gs::Engine& engine, SceneObject* parent, const std::string& name, gs::MeshPtr mesh,
                       const Vec3& localPos, const Vec4& tint = Vec4(1), bool shadows = true);
gs::MeshPtr sharedBox(const Vec3& size, const Vec4& c = Vec4(1));
// A wheel of that radius turning about its local x axis (shared per radius).
gs::MeshPtr wheelMesh(float radius);

// Asphalt over the pavement from a road's edge out to a bay or pump of that size at centre.
void layBy(const TownData& town, MeshBatch& batch, const std::string& roadId, const Vec2& centre,
           float heading, float length, float width);

// A building's body and roof into body (they cast shadows), its facade's windows, doors, shop
// fronts and balconies into detail (they do not), and its far form (one box) into far.
void buildBuilding(const Building& b, MeshBatch& body, MeshBatch& detail, MeshBatch& far);

// Town pieces (roots they make are named in each function's comment in its file).
struct TownStats {
  int staticMeshes = 0;
  int colliders = 0;
  std::future<void> groundTree;  // the ground's collision tree, being prepared
};
// drawn false: the merged meshes keep only their bounds (nothing uploads their vertices). With a
// treeCache the ground's collision tree is prepared from that cache folder (or built) on a helper
// thread from the moment the ground is laid; the physics world takes it when the ground joins.
TownStats buildStaticTown(gs::Engine& engine, const TownData& town, bool drawn = true,
                          const std::string* treeCache = nullptr);
// Signals, fuel stations, checkposts, rain zones and water volumes; their fixed parts go in batch.
void buildTownProps(gs::Engine& engine, const TownData& town, MeshBatch& batch, SceneObject* colliders);
// The route cars and kit cars of `chosenLevel` (1-based; 0 is free drive, which has a fixed count
// and starts on level 1's marker), under "Traffic".
void buildTraffic(gs::Engine& engine, const GameContent& content, int chosenLevel);
// A car's look (body, lamps, wheels under "Tyres") and its solid box; the wheels get rotateTyres
// and, when tc is given, become its Tyres. `variant` sets the footprint (so the box); `draw`, a
// random draw (0: the fixed look), picks the body and paint (carart::carLook).
void dressCar(gs::Engine& engine, SceneObject* car, int variant, TrafficCars* tc, uint32_t draw = 0);
// The damageable cars a level shows (free drive: all of them) under parent, each with its
// trigger and its inactive "Fire".
void buildParkedCars(gs::Engine& engine, SceneObject* parent, const GameContent& content, int chosenLevel);
// Cars parked in front gardens (scenery, no physics) into batch.
void buildDrivewayCars(const TownData& town, MeshBatch& batch);
// `count` route cars spread over `routes` (empty: all the town's routes) under parent, clear of the
// start marker; a draw (the run's seed) decides their spread and paints.
void buildRouteCars(gs::Engine& engine, SceneObject* parent, const TownData& town, int count,
                    const LevelStart& start, std::mt19937_64* draw = nullptr, const RouteList& routes = {});
// Every level's start marker, and the content of `chosenLevel` (1-based; 0 builds none, as in
// free drive); the other levels' content holders stay empty and inactive.
void buildLevels(gs::Engine& engine, const GameContent& content, SceneObject* levelManager,
                 SceneObject* levelsHolder, int chosenLevel);
// An armed soldier: tagged so that the bus fails the level on hitting it, solid, with a rifle.
void armSoldier(gs::Engine& engine, SceneObject* soldier);
// The parade squads ("Parade" root).
void buildMarchingSquads(gs::Engine& engine, const TownData& town);
// Under a bay: the stop's door spot (tagged "door") and `count` walkers heading for it.
void buildWalkers(gs::Engine& engine, SceneObject* bayObj, const BusStop& stop, int count);

}  // namespace townbuild
