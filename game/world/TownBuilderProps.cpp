// The town's working props, each group a root: "Signals" (one object per intersection, its light
// groups by index with lamps red, yellow, green), "FuelStations", "Checkposts", "RainZones",
// "Water" (the volumes tagged "water") and "RainEffect".
#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/traffic/CheckpostGate.h"
#include "game/traffic/ChowkSignalManager.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/rain_effect.h"

namespace townbuild {
namespace {

const Vec4 kPole{0.25f, 0.26f, 0.27f, 1};
// The order is shared by index with the names array and the lamp loop in buildSignal: 0 is red, 1
// yellow, 2 green. Reordering one means reordering all of them.
const Vec4 kLampColour[3] = {{1, 0.12f, 0.08f, 1}, {1, 0.75f, 0.1f, 1}, {0.15f, 1, 0.3f, 1}};

// Each colour's sphere is built on first use and then shared by every signal in the town. The
// colour is baked into the mesh, which is why buildSignal passes a plain white tint. The aspect
// must be 0 to 2, as the index is not checked.
gs::MeshPtr lampMesh(int aspect) {
  static gs::MeshPtr meshes[3];
  if (!meshes[aspect])
    meshes[aspect] = std::make_shared<gs::MeshData>(gs::mesh::sphere(0.17f, 5, 8, kLampColour[aspect]));
  return meshes[aspect];
}

// The lamps are separate objects, so each can be switched on its own, while poles and housings
// never change and go into the merged batch. If the node is unknown the parent object keeps its
// default position, but the heads are still placed by each approach's own lamp position.
void buildSignal(gs::Engine& engine, SceneObject* root, const TownData& town, const Intersection& in,
                 MeshBatch& batch) {
  const RoadNode* node = town.node(in.node);
  auto* chowk = engine.createObject("Chowk-" + in.node, root);
  if (node) chowk->setPosition(ground(node->pos));
  for (size_t g = 0; g < in.approaches.size(); ++g) {
    const Approach& ap = in.approaches[g];
    // The head faces the traffic coming in.
    float facing = ap.heading + 180;
    auto* group = engine.createObject("LightGroup" + std::to_string(g), chowk);
    group->setPosition(ap.lamp);
    group->setRotation(yaw(facing));
    // The same place and turn as the group object, so that the batched housing lines up with the
    // lamps hung on the group.
    gs::Mat4 at = glm::translate(gs::Mat4(1), ap.lamp) * glm::mat4_cast(yaw(facing));
    // The cylinder is centred on its origin, so the offset brings its foot to the ground: with the
    // lamp at 5 m it is 5.7 m long and centred at 5 - 2.5 + 0.35 = 2.85 m, reaching from 0 to 5.7.
    batch.add(gs::mesh::cylinder(0.1f, ap.lamp.y + 0.7f, 6, kPole),
              at * glm::translate(gs::Mat4(1), Vec3(0, -(ap.lamp.y) * 0.5f + 0.35f, -0.25f)));
    batch.add(gs::mesh::box({0.5f, 1.45f, 0.35f}, {0.08f, 0.08f, 0.08f, 1}), at);
    const char* names[3] = {"Red", "Yellow", "Green"};
    for (int a = 0; a < 3; ++a) {
      auto* lamp =
          meshChild(engine, group, names[a], lampMesh(a), {0, 0.45f - 0.45f * a, 0.14f}, Vec4(1), false);
      // One lamp per group starts lit: green for the first approach, red for all others.
      lamp->setActive(g == 0 ? a == 2 : a == 0);
    }
    // What the bus's signal probe looks for: the incoming lane at the stop line.
    triggerBox(engine, group, "StopLine", "sigstop", ground(ap.stopLine, 1), {3, 2, 2}, ap.heading);
  }
  auto* cycle = chowk->addComponent<ChowkSignalManager>();
  cycle->signalChowkType = in.signalChowkType;
  cycle->greenLightDelay = in.greenLightDelay;
  cycle->YellowLightDelay = in.YellowLightDelay;
  cycle->RedLightDelay = in.RedLightDelay;
}

void buildFuelStation(gs::Engine& engine, SceneObject* root, const TownData& town, const FuelStation& f,
                      MeshBatch& batch, SceneObject* colliders) {
  auto* station = engine.createObject(f.id, root);
  station->setPosition(ground(f.canopy.pos));
  triggerBox(engine, station, "Pump", "pumpparking", f.pump.pos, f.pump.size, f.heading);
  // The strip runs 4 m past the pump volume at either end. The volume's z size lies along the
  // heading and its x size across it.
  layBy(town, batch, f.road, {f.pump.pos.x, f.pump.pos.z}, f.heading, f.pump.size.z + 8, f.pump.size.x);
  // A cantilever canopy: its posts stand on the shop's side, clear of the lane.
  Vec2 half = f.canopy.size * 0.5f - Vec2(0.4f);
  // The sign of the shop's offset along the heading's right: 1 when the shop lies to the right or
  // exactly level, -1 when it lies to the left. Posts and the boxes beneath the canopy both use it
  // to stay on that side.
  float outward = glm::dot(f.shop.pos - f.canopy.pos, rightOf(f.heading)) >= 0 ? 1.0f : -1.0f;
  // For a canopy 10 m across and 16 m along, half is (4.6, 7.6): three posts stand 4.6 m towards
  // the shop, at -7.6, 0 and 7.6 m along the heading.
  for (float along : {-half.y, 0.0f, half.y}) {
    Vec2 p = f.canopy.pos + rightOf(f.heading) * (outward * half.x) + headingDir(f.heading) * along;
    batch.box(ground(p, f.canopy.height * 0.5f), {0.4f, f.canopy.height, 0.4f}, f.heading,
              {0.85f, 0.85f, 0.82f, 1});
  }
  // The slab is 0.6 m thick and centred 0.3 m above the canopy height, so its underside rests on
  // the post tops.
  batch.box(ground(f.canopy.pos, f.canopy.height + 0.3f), {f.canopy.size.x + 1, 0.6f, f.canopy.size.y + 1},
            f.heading, {0.75f, 0.2f, 0.15f, 1});
  for (float z : {-3.0f, 3.0f}) {
    Vec2 p = f.canopy.pos + rightOf(f.heading) * (outward * (f.canopy.size.x * 0.5f - 1.2f)) +
             headingDir(f.heading) * z;
    batch.box(ground(p, 0.8f), {0.6f, 1.6f, 0.9f}, f.heading, {0.9f, 0.88f, 0.8f, 1});
  }
  batch.box(ground(f.shop.pos, f.shop.height * 0.5f), {f.shop.size.x, f.shop.height, f.shop.size.y},
            f.heading, {0.86f, 0.82f, 0.7f, 1});
  staticBox(engine, colliders, f.id + "-shop", ground(f.shop.pos, f.shop.height * 0.5f),
            {f.shop.size.x, f.shop.height, f.shop.size.y}, f.heading);
}

// Any role other than "salute" makes an armed soldier. The index counts both kinds together, so
// names can run Guard0, Armed1, Guard2. A saluting soldier returns before armSoldier, which would
// set another tag and add a solid body's capsule and a rifle.
void buildSoldier(gs::Engine& engine, SceneObject* parent, const Soldier& s, float postHeading, int index) {
  bool salute = s.role == "salute";
  auto* soldier =
      buildPerson(engine, parent, salute ? "Guard" + std::to_string(index) : "Armed" + std::to_string(index),
                  Outfit::Soldier, "townSoldier", index);
  soldier->setPosition(s.pos);
  soldier->setRotation(yaw(s.heading));
  if (salute) {
    soldier->setTag("checkpostarmy");
    auto* box = soldier->addComponent<gs::BoxCollider>();
    box->isTrigger = true;
    // The volume lies along the post while the soldier faces the road: turned a quarter, the
    // box's sides swap.
    bool quarter = std::abs(std::remainder(s.heading - postHeading, 180.0f)) > 45;
    // The remainder by 180 treats opposite headings as aligned: a difference of 190 degrees gives
    // 10 and keeps the size, while 270 gives a magnitude of 90 and turns (1, 2, 6) into (6, 2, 1).
    box->size = quarter ? Vec3(s.volumeSize.z, s.volumeSize.y, s.volumeSize.x) : s.volumeSize;
    box->center = {0, s.volumeSize.y * 0.5f, 0};
    return;
  }
  armSoldier(engine, soldier);
}

void buildCheckpost(gs::Engine& engine, SceneObject* root, const Checkpost& c, MeshBatch& batch,
                    SceneObject* colliders) {
  auto* post = triggerBox(engine, root, c.id, "checkpost", c.volume.pos, c.volume.size, c.heading);
  // It has to be created before TrafficStop and Soldiers to keep that child index.
  auto* barrier = engine.createObject("Barrier", post);  // child 0: the volume's barrier
  barrier->setPosition(c.barrierPos);
  barrier->setRotation(yaw(c.barrierHeading));
  // The controller is dereferenced at once, so defineAnimations must have run; buildTownProps
  // calls it first.
  barrier->addComponent<gs::Animator>()->setController(*gs::AnimatorController::find("checkpostBarrier"));
  // The route cars queue across the whole road at the lowered arm until it has risen for them.
  post->addComponent<CheckpostGate>();
  auto* stop = engine.createObject("TrafficStop", post);
  // The barrier position is the arm's pivot end, so the obstacle is centred half a length along
  // it: 3 m out for a 6 m arm.
  stop->setPosition(c.barrierPos +
                    gs::Vec3(headingDir(c.barrierHeading).x, 0, headingDir(c.barrierHeading).y) *
                        (c.barrierLength * 0.5f));
  stop->setRotation(yaw(c.barrierHeading));
  stop->addComponent<gs::TrafficObstacle>()->length = c.barrierLength;
  auto* arm = engine.createObject("arm", barrier);
  // Five stripes run outwards from the pivot, white first and last. With a 5 m arm each is 1 m
  // long, centred at 0.5, 1.5 and so on to 4.5.
  for (int i = 0; i < 5; ++i) {
    float seg = c.barrierLength / 5;
    meshChild(engine, arm, "Stripe" + std::to_string(i), sharedBox({0.14f, 0.14f, seg}),
              {0, 0, seg * (i + 0.5f)}, i % 2 ? Vec4(0.85f, 0.1f, 0.1f, 1) : Vec4(0.95f, 0.95f, 0.92f, 1));
  }
  batch.box(c.barrierPos - Vec3(0, 0.5f, 0), {0.4f, 1.1f, 0.4f}, c.barrierHeading, {0.3f, 0.32f, 0.25f, 1});
  const Footprint& b = c.booth;
  batch.box(ground(b.pos, b.height * 0.5f), {b.size.x, b.height, b.size.y}, c.heading,
            {0.42f, 0.47f, 0.3f, 1});
  batch.box(ground(b.pos, b.height + 0.15f), {b.size.x + 0.6f, 0.3f, b.size.y + 0.6f}, c.heading,
            {0.3f, 0.33f, 0.22f, 1});
  // A dark band slightly wider than the booth, so it stands 0.025 m proud of two walls instead of
  // sharing their plane; being shorter the other way, it stays inside the remaining two.
  batch.box(ground(b.pos, 1.6f), {b.size.x + 0.05f, 0.8f, b.size.y * 0.7f}, c.heading,
            {0.16f, 0.2f, 0.24f, 1});
  staticBox(engine, colliders, c.id + "-booth", ground(b.pos, b.height * 0.5f),
            {b.size.x, b.height, b.size.y}, c.heading);
  for (const auto& s : c.sandbags) {
    batch.box(ground(s, 0.3f), {2.2f, 0.6f, 0.8f}, c.heading + 90, {0.66f, 0.58f, 0.4f, 1});
    // The upper row starts at 0.575 m, just under the lower row's top at 0.6, so no gap shows.
    batch.box(ground(s, 0.8f), {1.8f, 0.45f, 0.7f}, c.heading + 90, {0.6f, 0.53f, 0.37f, 1});
  }
  auto* guards = engine.createObject("Soldiers", post);
  for (size_t i = 0; i < c.soldiers.size(); ++i)
    buildSoldier(engine, guards, c.soldiers[i], c.heading, static_cast<int>(i));
}

}  // namespace

// Serves both the checkposts' armed soldiers and the marching squads. The capsule's centre at half
// its height puts its foot at the soldier's origin. Call it after buildPerson, since the rifle
// hangs on the chest found by path; without that child the soldier gets only the tag and capsule.
void armSoldier(gs::Engine& engine, SceneObject* soldier) {
  soldier->setTag("armedperson");
  auto* body = soldier->addComponent<gs::CapsuleCollider>();
  body->radius = 0.35f;
  body->height = 1.8f;
  body->center = {0, 0.9f, 0};
  // A rifle across the chest.
  if (auto* chest = soldier->findChild("hips/spine/chest"))
    meshChild(engine, chest, "Rifle", sharedBox({0.08f, 0.1f, 1.0f}, {0.15f, 0.14f, 0.12f, 1}),
              {0.05f, 0.1f, 0.25f});
}

// The batch is only filled here, so the caller must emit it afterwards, as buildStaticTown does
// with its streets. Each root object is created even when its list is empty.
void buildTownProps(gs::Engine& engine, const TownData& town, MeshBatch& batch, SceneObject* colliders) {
  defineAnimations();  // the barriers' controller, also when the town is built on its own (a bench)
  auto* signals = engine.createObject("Signals");
  for (const auto& in : town.intersections) buildSignal(engine, signals, town, in, batch);
  auto* fuel = engine.createObject("FuelStations");
  for (const auto& f : town.fuelStations) buildFuelStation(engine, fuel, town, f, batch, colliders);
  auto* posts = engine.createObject("Checkposts");
  for (const auto& c : town.checkposts) buildCheckpost(engine, posts, c, batch, colliders);
  auto* rain = engine.createObject("RainZones");
  for (const auto& r : town.rainZones)
    triggerBox(engine, rain, r.id, "rain", r.volume.pos, r.volume.size, r.volume.heading);
  auto* water = engine.createObject("Water");
  for (const auto& w : town.water)
    for (size_t i = 0; i < w.volumes.size(); ++i)
      triggerBox(engine, water, w.id + "-" + std::to_string(i), "water", w.volumes[i].pos, w.volumes[i].size,
                 w.volumes[i].heading);
  // The shower the mission switches on inside a rain zone.
  auto* effect = engine.createObject("RainEffect");
  effect->addComponent<gs::RainEffect>();
  effect->setActive(false);
}

}  // namespace townbuild
