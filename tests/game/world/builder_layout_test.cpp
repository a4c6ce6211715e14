// The layout the town builder gives the gameplay scene: bays, buses, signals and the tagged
// volumes, checked against the content they come from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/host.h"
#include "game/content/GameContent.h"
#include "game/content/Geometry2D.h"
#include "game/driver/CabWheel.h"
#include "game/mission/BusWorking.h"
#include "game/mission/ParkingAnimScript.h"
#include "game/play/SpeedoMeterWorking.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleInputBridge.h"
#include "game/world/TownBuilder.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_physics.h"
#include "platform/vehicle/vehicle_sound.h"
#include "tests/scratch_dir.h"

namespace gs::test {
namespace {

// One headless host and one parsed copy of the content serve all the tests here, so the town is
// not set up afresh for each of them. A test that calls engine() without load() sees the level and
// bus that an earlier load() left, and so may check only what is the same for whichever was
// chosen. The expected values come from content_, parsed separately from the scene, and objects
// are matched to it by index.
class BuilderLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Prefs::useMemory();
    // Saved before the first load, because the builder takes the level to build from this setting.
    Prefs::setInt("levelno", 1);
    content_ = std::make_unique<GameContent>(loadValidContent(GS_CONTENT_DIR));
    app::Options o;
    o.headless = true;
    dataDir_ = std::make_unique<gs::test::ScratchDir>("builder-layout");
    host_ = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dataDir_->path());
    host_->engine().loadSceneNow(5);
  }
  static void TearDownTestSuite() {
    // The host goes before the scratch directory whose path it was given.
    host_.reset();
    content_.reset();
    dataDir_.reset();
  }
  static Engine& engine() { return host_->engine(); }
  // The scene builds the saved level's content and bus only.
  static Engine& load(int level, int bus) {
    // The level is counted from one and the bus from zero: load(3, 0) plays levels[2] with
    // buses[0].
    Prefs::setInt("levelno", level);
    Prefs::setInt("vehicle", bus);
    // The scene is built anew here, so callers look their objects up again after each load rather
    // than keep pointers from the one before.
    host_->engine().loadSceneNow(5);
    return host_->engine();
  }
  static inline std::unique_ptr<app::Host> host_;
  static inline std::unique_ptr<GameContent> content_;
  static inline std::unique_ptr<gs::test::ScratchDir> dataDir_;
};

// A null object, or one without a box collider, gives false, so a missing volume shows up as a
// failed expectation.
bool isTrigger(SceneObject* o) {
  auto* c = o ? o->getComponent<BoxCollider>() : nullptr;
  return c && c->isTrigger;
}

// Checks one bay against its stop by the order of its children: corners first, then the marker,
// with the passengers found by name. It serves both the first bay and the one under the next
// objective. A failed ASSERT returns from this function alone, and the calling test carries on.
void expectBay(SceneObject* bay, const BusStop& stop, size_t buses) {
  SCOPED_TRACE(bay->path());
  EXPECT_EQ(bay->tag(), "checkdirection");
  EXPECT_TRUE(isTrigger(bay));
  Vec2 way = headingDir(stop.heading);
  // The dot product of two unit vectors is 1 when they point the same way; the tolerance lets
  // through less than one degree. Height is left out of the bay's forward vector, so a clearly
  // tilted bay would come out short and fail too.
  EXPECT_NEAR(glm::dot(Vec2(bay->forward().x, bay->forward().z), way), 1.0f, 1e-4f);
  SceneObject* corners = bay->child(0);
  ASSERT_EQ(corners->childCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // Children 0 to 3 carry the tags park1 to park4, so their order matters as well as their
    // number.
    EXPECT_EQ(corners->child(i)->tag(), "park" + std::to_string(i + 1));
    EXPECT_TRUE(isTrigger(corners->child(i)));
    EXPECT_EQ(corners->child(i)->parent()->parent(), bay);
  }
  SceneObject* marker = bay->child(1);
  EXPECT_NE(marker->getComponent<MeshRenderer>(), nullptr);
  EXPECT_NE(marker->getComponent<ParkingAnimScript>(), nullptr) << "the marker blinks";
  ASSERT_GE(marker->childCount(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(marker->child(i)->getComponent<MeshRenderer>(), nullptr);
  SceneObject* groups = bay->findChild("passengers");
  ASSERT_NE(groups, nullptr);
  // There is one group of waiting passengers for each bus in the content, even though the scene
  // carries the parts of just the chosen bus. All the groups start switched off.
  ASSERT_EQ(groups->childCount(), buses);
  for (auto* g : groups->children()) {
    EXPECT_FALSE(g->activeSelf());
    EXPECT_GE(g->childCount(), 3u);
    for (auto* p : g->children()) {
      EXPECT_EQ(p->tag(), "passenger");
      EXPECT_NE(p->getComponent<Animator>(), nullptr);
      EXPECT_NE(p->getComponent<Collider>(), nullptr);
    }
  }
  // For the first bay the parent is the level itself; for the second it is the level's second
  // child. Both therefore need another child after the bay.
  EXPECT_NE(bay->parent()->child(1), nullptr);  // the next objective
}

// Each level's content when it is the one played; every other level keeps an empty, inactive
// holder, and every start marker is there whichever level is played.
TEST_F(BuilderLayout, EveryLevelHasItsTwoBaysAndStartMarker) {
  const auto& levels = content_->levels.levels;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    load(static_cast<int>(i) + 1, 0);
    auto* manager = engine().find("LevelManager");
    auto* markers = engine().find("Levels");
    ASSERT_EQ(manager->childCount(), levels.size());
    ASSERT_EQ(markers->childCount(), levels.size());
    for (size_t k = 0; k < levels.size(); ++k) {
      EXPECT_EQ(manager->child(k)->name(), "Level" + std::to_string(k + 1));
      // The two children are the first bay and the holder of the next objective. With level 3
      // played, i is 2, so child(2) has two children and the other holders have none.
      EXPECT_EQ(manager->child(k)->childCount(), k == i ? 2u : 0u);
      EXPECT_EQ(markers->child(k)->child(0)->name(), "Start");
    }
    SceneObject* level = manager->child(i);
    expectBay(level->child(0), content_->town.busStops[levels[i].firstBay], content_->buses.buses.size());
    SceneObject* next = level->child(1);
    // The second bay sits under this object, which starts switched off, so a fresh level offers
    // the first bay alone.
    EXPECT_FALSE(next->activeSelf());
    expectBay(next->child(0), content_->town.busStops[levels[i].secondBay], content_->buses.buses.size());
    // Start markers are compared on the ground plane; their height is not checked.
    Vec3 start = markers->child(i)->child(0)->position();
    EXPECT_FLOAT_EQ(start.x, levels[i].start.pos.x);
    EXPECT_FLOAT_EQ(start.z, levels[i].start.pos.z);
  }
}

// Each bus when it is the one chosen; the others are empty, inactive holders with their names.
TEST_F(BuilderLayout, EveryBusCarriesItsPartsAndWiring) {
  const auto& buses = content_->buses.buses;
  for (size_t i = 0; i < buses.size(); ++i) {
    load(1, static_cast<int>(i));
    auto* vehicles = engine().find("VehicleManager");
    ASSERT_EQ(vehicles->childCount(), buses.size());
    for (size_t k = 0; k < buses.size(); ++k) {
      EXPECT_EQ(vehicles->child(k)->name(), buses[k].id);
      if (k != i) {
        EXPECT_EQ(vehicles->child(k)->childCount(), 0u);
      }
    }
    auto* hudWheel = engine().find("Canvas/Hud/Controls/SteeringWheel/Wheel", true);
    SceneObject* bus = vehicles->child(i);
    SCOPED_TRACE(bus->name());
    auto* rb = bus->getComponent<RigidBody>();
    auto* vp = bus->getComponent<VehiclePhysics>();
    auto* work = bus->getComponent<BusWorking>();
    // This has to be an ASSERT, since the lines below read through these pointers.
    ASSERT_TRUE(rb && vp && work && bus->getComponent<VehicleSound>() &&
                bus->getComponent<SpeedoMeterWorking>());
    EXPECT_FLOAT_EQ(rb->mass, buses[i].mass);
    EXPECT_FLOAT_EQ(vp->maxSpeedKmh, buses[i].maxSpeedKmh);
    EXPECT_EQ(vp->wheels.size(), 4u);
    EXPECT_NE(bus->findChild("Cab/Column/SteeringWheel")->getComponent<CabWheel>(), nullptr);
    // Compares addresses: the bridge must hold the very wheel component that is on the HUD, not
    // another of the same type.
    EXPECT_EQ(bus->getComponent<VehicleInputBridge>()->steeringWheel.get(),
              hudWheel->getComponent<SteeringWheel>());
    EXPECT_TRUE(bus->getComponent<SpeedoMeterWorking>()->needleSprite);
    EXPECT_TRUE(bus->getComponent<SpeedoMeterWorking>()->sppedText);
    auto* audio = bus->findChild("Audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->getComponent<AudioSource>()->loop);
    EXPECT_NE(bus->findChild("backlights"), nullptr);
    ASSERT_NE(bus->findChild("carsignals"), nullptr);
    EXPECT_EQ(bus->findChild("carsignals")->childCount(), 2u);
    SceneObject* campos = bus->findChild("campos");
    ASSERT_NE(campos, nullptr);
    EXPECT_GE(campos->childCount(), 5u);
    EXPECT_NE(campos->child(1)->getComponent<Camera>(), nullptr);
    // The bus starts with nobody aboard, and BusWorking must point at this same empty holder.
    EXPECT_EQ(bus->findChild("passengers")->childCount(), 0u);
    EXPECT_EQ(work->passengers.get(), bus->findChild("passengers"));
    EXPECT_TRUE(work->Hands && work->Character);
    EXPECT_FLOAT_EQ(work->camDistance, buses[i].camDistance);
    ASSERT_TRUE(work->doors);
    ASSERT_EQ(work->doors->childCount(), buses[i].doors.size());
    for (auto* door : work->doors->children()) {
      // The animator sits on the door's first child, not on the door itself. The two parameters
      // are the ones that open and close it in the animation test at the end.
      auto* anim = door->child(0)->getComponent<Animator>();
      ASSERT_NE(anim, nullptr);
      EXPECT_TRUE(anim->hasParameter("dooropen") && anim->hasParameter("doorclose"));
    }
  }
}

TEST_F(BuilderLayout, NothingInsideABusSticksOutThroughItsSides) {
  for (size_t i = 0; i < content_->buses.buses.size(); ++i) {
    const BusData& b = content_->buses.buses[i];
    SCOPED_TRACE(b.id);
    auto* body = load(1, static_cast<int>(i)).find("VehicleManager")->child(i)->findChild("Body");
    ASSERT_NE(body, nullptr);
    const MeshData& m = *body->getComponent<MeshRenderer>()->meshData();
    const float bumper = 0.03f;  // the bumpers stand a little proud of the panels
    // The mesh is measured about its own centre line at x = 0. A bus 2.5 wide may reach 1.25 +
    // 0.03 + 0.0001 = 1.2801 to either side.
    EXPECT_LE(m.boundsMax.x, b.width * 0.5f + bumper + 1e-4f);
    EXPECT_GE(m.boundsMin.x, -b.width * 0.5f - bumper - 1e-4f);
  }
}

// Whether the segment a-b passes through an upright box (footprint centre c, half sizes along
// and across the kerb, height h), sampled finely.
bool crossesBox(Vec3 a, Vec3 b, Vec2 c, Vec2 along, Vec2 across, Vec2 half, float h) {
  // Takes 201 points along the segment, ends included, so a 10 m line is tested every 5 cm. The
  // directions along and across must be unit vectors for the half sizes to be in metres. The box
  // has no floor, so a point below ground level counts as inside, while one exactly on a face does
  // not.
  for (int i = 0; i <= 200; ++i) {
    Vec3 p = glm::mix(a, b, i / 200.0f);
    Vec2 d = Vec2(p.x, p.z) - c;
    if (std::abs(glm::dot(d, along)) < half.x && std::abs(glm::dot(d, across)) < half.y && p.y < h)
      return true;
  }
  return false;
}

TEST_F(BuilderLayout, TheDoorViewSeesTheFrontDoorOverEveryStopsShelter) {
  const auto& buses = content_->buses.buses;
  for (size_t i = 0; i < buses.size(); ++i) {
    SceneObject* bus = load(1, static_cast<int>(i)).find("VehicleManager")->child(i);
    for (const auto& stop : content_->town.busStops) {
      if (!stop.shelter) continue;
      SCOPED_TRACE(stop.id + " " + buses[i].id);
      // The waiting spot must differ from the stop's position, or there is no direction to
      // normalize. The shelter's centre is taken as 1.4 m beyond the waiting spot, on the side
      // away from the stop.
      Vec2 away = glm::normalize(stop.waitingSpot - stop.pos), along = headingDir(stop.heading);
      Vec2 shelter = stop.waitingSpot + away * 1.4f;
      // The bus is moved to each stop in turn instead of loading the scene again, as the view's
      // target is a child that moves with it.
      bus->setPose(Vec3(stop.pos.x, 0, stop.pos.y), eulerDegrees({0, stop.heading, 0}));
      SceneObject* target = bus->findChild("campos")->child(2);
      Vec3 t = target->position(), f = target->forward();
      // The pitch is taken out first, so that camDistance is measured along the ground. With a
      // flat direction of (0, 0, 1), a distance of 8 and a height of 3, the camera stands at t +
      // (0, 3, -8).
      Vec3 flat = glm::normalize(Vec3(f.x, 0, f.z));
      Vec3 cam = t - flat * buses[i].camDistance + Vec3(0, buses[i].camHeight, 0);
      // A point 1 m above the first door's position, turned from the bus's own space into the
      // world.
      Vec3 door = bus->transformPoint(buses[i].doors[0].pos + Vec3(0, 1.0f, 0));
      EXPECT_LT(glm::length(Vec2(t.x, t.z) - Vec2(door.x, door.z)), 1.0f) << "the view is aimed at the door";
      // The half sizes make a shelter 4.8 m along the kerb, 2.4 m deep and 2.8 m high. The line of
      // sight may pass above it.
      EXPECT_FALSE(crossesBox(cam, door, shelter, along, away, {2.4f, 1.2f}, 2.8f))
          << "the shelter is in the way";
    }
  }
}

TEST_F(BuilderLayout, SignalsHaveOneLightGroupPerApproachWithThreeLampsRedOverYellowOverGreen) {
  auto* signals = engine().find("Signals");
  const auto& list = content_->town.intersections;
  ASSERT_EQ(signals->childCount(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    SceneObject* chowk = signals->child(i);
    ASSERT_EQ(chowk->childCount(), list[i].approaches.size());
    for (auto* group : chowk->children()) {
      ASSERT_GE(group->childCount(), 4u);
      // Adds up the active flags of the three lamps, so a dark signal gives 0 and two lamps at
      // once give 2, and both fail.
      int lit = 0;
      for (size_t lamp = 0; lamp < 3; ++lamp) lit += group->child(lamp)->activeSelf();
      EXPECT_EQ(lit, 1);
      // Each aspect has its own place, so a driver who cannot tell the colours reads the position.
      EXPECT_EQ(group->child(0)->name(), "Red");
      EXPECT_EQ(group->child(2)->name(), "Green");
      EXPECT_GT(group->child(0)->localPosition().y, group->child(1)->localPosition().y + 0.3f);
      EXPECT_GT(group->child(1)->localPosition().y, group->child(2)->localPosition().y + 0.3f);
      // The fourth child is the stop volume, which is why a group needs at least four children.
      EXPECT_EQ(group->child(3)->tag(), "sigstop");
    }
  }
}

TEST_F(BuilderLayout, TaggedVolumesMatchTheContent) {
  const TownData& t = content_->town;
  // Water is counted by its volumes, since one stretch may have several. A soldier whose role is
  // not "salute" counts as armed, and so does everyone in a marching squad: one saluting soldier,
  // two others and a squad of 6 give 1 "checkpostarmy" and 8 "armedperson".
  size_t water = 0, soldiersSalute = 0, soldiersArmed = 0;
  for (const auto& w : t.water) water += w.volumes.size();
  for (const auto& c : t.checkposts)
    for (const auto& s : c.soldiers) (s.role == "salute" ? soldiersSalute : soldiersArmed)++;
  for (const auto& squad : t.marchingSquads) soldiersArmed += static_cast<size_t>(squad.soldiers);
  auto count = [&](const char* tag) { return engine().findAllWithTag(tag).size(); };
  EXPECT_EQ(count("water"), water);
  EXPECT_EQ(count("pumpparking"), t.fuelStations.size());
  EXPECT_EQ(count("rain"), t.rainZones.size());
  EXPECT_EQ(count("checkpostarmy"), soldiersSalute);
  EXPECT_EQ(count("armedperson"), soldiersArmed);
  auto posts = engine().findAllWithTag("checkpost");
  ASSERT_EQ(posts.size(), t.checkposts.size());
  for (auto* post : posts) {
    auto* barrier = post->child(0)->getComponent<Animator>();
    ASSERT_NE(barrier, nullptr);
    EXPECT_TRUE(barrier->hasParameter("isopen") && barrier->hasParameter("isclose"));
  }
}

TEST_F(BuilderLayout, TimerGetsEachLevelsMinutes) {
  auto* timer = engine().find("Timer")->getComponent<TimeerScript>();
  // The timer holds the minutes of all the levels, whichever is played, in content order from
  // index 0.
  ASSERT_EQ(timer->levelsMin.size(), content_->levels.levels.size());
  for (size_t i = 0; i < timer->levelsMin.size(); ++i)
    EXPECT_FLOAT_EQ(timer->levelsMin[i], content_->levels.levels[i].levelsMin);
}

TEST_F(BuilderLayout, StaticTownIsAFewMergedMeshesAndTheRoadsAreNavigable) {
  auto* statics = engine().find("Town/Static");
  ASSERT_NE(statics, nullptr);
  EXPECT_GT(statics->childCount(), 0u);
  // Cells small enough to cull and draw near to far, yet far fewer meshes than the pieces merged.
  const auto& town = content_->town;
  // Whole-number division: 100 buildings, 200 trees and 50 pieces of furniture give 350 / 3 = 116,
  // so there must be at most 115 meshes.
  EXPECT_LT(statics->childCount(), (town.buildings.size() + town.trees.size() + town.furniture.size()) / 3)
      << statics->childCount();
  gs::NavMesh* nav = townNavMesh();
  ASSERT_TRUE(nav && nav->ready());
  const auto& levels = content_->levels.levels;
  const auto& stop = content_->town.busStops[levels[0].firstBay];
  bool complete = false;
  // Stop positions are 2D, with y as the world's z. A path that is not empty may still end short
  // of the bay, so the complete flag is checked as well.
  auto path = nav->findPath(levels[0].start.pos, Vec3(stop.pos.x, 0, stop.pos.y), kNavAllAreas, &complete);
  EXPECT_FALSE(path.empty());
  EXPECT_TRUE(complete);
}

// Headless, the merged meshes keep only their bounds: the same objects, bounds and draw distances
// as a window's scene, without the vertex arrays that nothing uploads.
TEST_F(BuilderLayout, AnUndrawnTownHasTheDrawnOnesMergedMeshesWithoutTheirVertices) {
  // Two engines apart from the shared host, so the same content can be built both ways and
  // compared child by child.
  Engine drawn, undrawn;
  townbuild::buildStaticTown(drawn, content_->town, true);
  townbuild::buildStaticTown(undrawn, content_->town, false);
  auto* a = drawn.find("Town/Static");
  auto* b = undrawn.find("Town/Static");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->childCount(), b->childCount());
  size_t vertices = 0;
  for (size_t i = 0; i < a->childCount(); ++i) {
    auto* ra = a->child(i)->getComponent<MeshRenderer>();
    auto* rb = b->child(i)->getComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb && ra->mesh && rb->mesh);
    EXPECT_EQ(ra->mesh->boundsMin, rb->mesh->boundsMin) << i;
    EXPECT_EQ(ra->mesh->boundsMax, rb->mesh->boundsMax) << i;
    EXPECT_EQ(ra->castShadows, rb->castShadows);
    EXPECT_EQ(ra->maxDistance, rb->maxDistance);
    EXPECT_EQ(ra->minDistance, rb->minDistance);
    EXPECT_TRUE(rb->mesh->positions.empty() && rb->mesh->indices.empty());
    vertices += ra->mesh->vertexCount();
  }
  // Guards the comparison itself: two towns without any geometry would agree on everything above.
  EXPECT_GT(vertices, 100000u);
  // What the game reads is all there: every collider, the same way.
  EXPECT_EQ(drawn.find("Town/Colliders")->childCount(), undrawn.find("Town/Colliders")->childCount());
}

// The grass is left out where the streets lie over it; nowhere may that open a hole down to the
// sky's clear colour. Every metre of the town is under some face at ground level (grass, street,
// verge, yard, water), judged on the merged meshes a window draws.
TEST_F(BuilderLayout, TheGroundShowsNoHoleWhereTheStreetsCoverTheGrass) {
  Engine drawn;  // a headless host keeps no vertices: build the town as a window does
  townbuild::buildStaticTown(drawn, content_->town, true);
  auto* statics = drawn.find("Town/Static");
  ASSERT_NE(statics, nullptr);
  const auto& town = content_->town;
  const Vec2 lo = town.boundsMin, hi = town.boundsMax;
  const int nx = static_cast<int>(hi.x - lo.x), nz = static_cast<int>(hi.y - lo.y);
  // One flag per square metre, stored row by row: the cell (x, z) is at z * nx + x, counted from
  // the town's lower corner.
  std::vector<uint8_t> covered(static_cast<size_t>(nx) * static_cast<size_t>(nz), 0);
  // Marks the cells whose centre lies under one triangle, seen from above.
  auto cover = [&](Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = glm::cross(b - a, c - a);
    // Leaves out a face with a corner above 1 m, such as a roof, and one tilted more than about 45
    // degrees, such as a wall. The absolute value lets a face count whichever way its corners
    // wind.
    if (std::max({a.y, b.y, c.y}) > 1 || std::abs(n.y) < 0.7f * glm::length(n)) return;
    auto edge = [](Vec2 p, Vec2 q, Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    Vec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    // Twice the triangle's area, with a sign that depends on the winding. Dividing by it below
    // makes the weights positive inside for either winding. A triangle of no area gives infinity
    // or NaN there, which fails the test and marks nothing.
    float area = edge(p, q, r);
    Vec2 bmin = glm::min(p, glm::min(q, r)) - lo, bmax = glm::max(p, glm::max(q, r)) - lo;
    // Visits just the cells in the triangle's bounding box, clamped to the grid because meshes may
    // reach past the town's bounds.
    for (int z = std::max(0, static_cast<int>(bmin.y)); z <= std::min(nz - 1, static_cast<int>(bmax.y)); ++z)
      for (int x = std::max(0, static_cast<int>(bmin.x)); x <= std::min(nx - 1, static_cast<int>(bmax.x));
           ++x) {
        Vec2 s = lo + Vec2(x + 0.5f, z + 0.5f);  // each square metre's centre
        // Two of the point's three barycentric weights. For corners (0,0), (4,0), (0,4) and the
        // centre (0.5, 0.5), area is 16, u is 12 / 16 = 0.75 and v is 2 / 16 = 0.125; their sum is
        // under 1, so the cell is covered. The small tolerance keeps a centre on the seam between
        // two triangles from being missed by both.
        float u = edge(q, r, s) / area, v = edge(r, p, s) / area;
        if (u >= -1e-4f && v >= -1e-4f && u + v <= 1 + 1e-4f) covered[static_cast<size_t>(z) * nx + x] = 1;
      }
  };
  for (auto* r : statics->getComponentsInChildren<MeshRenderer>()) {
    MeshPtr m = r->meshData();
    if (!m) continue;
    Mat4 model = r->modelMatrix();
    // Vertices are stored in the mesh's own space and must be brought into the world before they
    // are laid on the grid.
    auto at = [&](uint32_t i) { return Vec3(model * Vec4(m->positions[i], 1)); };
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
      cover(at(m->indices[i]), at(m->indices[i + 1]), at(m->indices[i + 2]));
  }
  // Counts all the holes but keeps the position of the first, so that a failure says where to
  // look.
  size_t holes = 0;
  Vec2 first(0);
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x)
      if (!covered[static_cast<size_t>(z) * nx + x] && holes++ == 0) first = lo + Vec2(x + 0.5f, z + 0.5f);
  EXPECT_EQ(holes, 0u) << "the first at " << first.x << ", " << first.y;
}

}  // namespace
}  // namespace gs::test

namespace gs::test {
namespace {

// The active bus's doors slide open on "dooropen"; a checkpost barrier lifts on "isopen".
TEST_F(BuilderLayout, DoorAndBarrierAnimationsMoveTheirParts) {
  // As a window draws them: a headless host leaves rigs that only the picture shows unposed.
  host_->animation().setDrawing(AnimationSystem::Drawing::All);
  Engine& e = engine();
  // A few frames run before anything is opened, so the arm's rotation read below is its closed
  // pose.
  for (int i = 0; i < 3; ++i) e.frame(1.0f / 60.0f);
  SceneObject* bus = e.findWithTag("Player");
  ASSERT_NE(bus, nullptr);
  SceneObject* mech = bus->findChild("Doors")->child(0)->child(0);
  SceneObject* panel = mech->findChild("panel");
  SceneObject* barrier = e.findAllWithTag("checkpost").front()->child(0);
  SceneObject* arm = barrier->findChild("arm");
  Quat armShut = arm->localRotation();
  mech->getComponent<Animator>()->setBool("dooropen", true);
  barrier->getComponent<Animator>()->setBool("isopen", true);
  // 150 frames of 1/60 s are 2.5 s, the time allowed for the door and the barrier to finish
  // moving.
  for (int i = 0; i < 150; ++i) e.frame(1.0f / 60.0f);
  EXPECT_LT(panel->localPosition().z, -0.8f);
  // The dot product of two unit quaternions is the cosine of half the angle between them, so below
  // 0.9 means a turn of more than about 52 degrees. The absolute value is needed because q and -q
  // are the same rotation.
  EXPECT_LT(std::abs(glm::dot(arm->localRotation(), armShut)), 0.9f);
  // Opening and closing are separate flags, so the first is cleared before the second is set. The
  // panel must then come back to within a millimetre of where it began.
  mech->getComponent<Animator>()->setBool("dooropen", false);
  mech->getComponent<Animator>()->setBool("doorclose", true);
  for (int i = 0; i < 150; ++i) e.frame(1.0f / 60.0f);
  EXPECT_NEAR(panel->localPosition().z, 0.0f, 1e-3f);
  // The host is shared by the suite, so it is not left posing every rig.
  host_->animation().setDrawing(AnimationSystem::Drawing::None);
}

}  // namespace
}  // namespace gs::test
