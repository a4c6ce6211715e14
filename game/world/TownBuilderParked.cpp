// The damageable cars parked in lay-bys beside the road: each counts the bus's entries into its
// trigger (EnemyCars) and, once its health is gone, shows its "Fire": flames over the bonnet and
// cabin and a column of smoke, built from our own meshes. And the cars parked in front gardens,
// which are only scenery.
#include <algorithm>
#include <cmath>

#include "game/traffic/EnemyCars.h"
#include "game/traffic/FireFlicker.h"
#include "game/traffic/rotateTyres.h"
#include "game/world/CarArt.h"
#include "game/world/TownBuilderParts.h"
#include "platform/physics/rigid_body.h"

namespace townbuild {
namespace {

// Garden cars' looks count from here in steps of the shape count: all hatchbacks, the one
// footprint that fits between a house's front and its garden wall.
constexpr int kDrivewayCarIndex = 333 * carart::kShapeCount;

// Tongues of flame: boxes turned on edge and stretched upwards, hottest colours innermost.
gs::MeshPtr flamesMesh() {
  static gs::MeshPtr shared;
  if (shared) return shared;
  auto m = std::make_shared<gs::MeshData>();
  struct Tongue {
    float x, z, height, width;
    Vec4 colour;
  };
  const Vec4 red{0.85f, 0.18f, 0.05f, 1}, orange{1, 0.5f, 0.08f, 1}, yellow{1, 0.85f, 0.25f, 1};
  const Tongue tongues[] = {{0, 0.9f, 2.2f, 1.0f, red},        {-0.45f, 0.2f, 1.8f, 0.8f, red},
                            {0.5f, -0.4f, 2.0f, 0.8f, red},    {0, -1.1f, 1.5f, 0.9f, orange},
                            {0.3f, 0.6f, 1.7f, 0.7f, orange},  {-0.3f, -0.5f, 1.6f, 0.7f, orange},
                            {0.05f, 0.3f, 1.2f, 0.5f, yellow}, {-0.1f, -0.6f, 1.0f, 0.45f, yellow}};
  for (const Tongue& t : tongues) {
    gs::Mat4 at = glm::translate(gs::Mat4(1), Vec3(t.x, t.height * 0.5f, t.z)) *
                  glm::mat4_cast(gs::eulerDegrees({0, 45 + t.x * 40, 0}));
    m->append(gs::mesh::box({t.width, t.height, t.width}, t.colour), at);
  }
  m->recomputeBounds();
  return shared = m;
}

// Puffs of dark smoke rising and drifting off downwind.
gs::MeshPtr smokeMesh() {
  static gs::MeshPtr shared;
  if (shared) return shared;
  auto m = std::make_shared<gs::MeshData>();
  for (int i = 0; i < 6; ++i) {
    float r = 0.6f + i * 0.18f, grey = 0.16f + i * 0.05f;
    m->append(gs::mesh::sphere(r, 6, 10, {grey, grey, grey * 1.05f, 1}),
              glm::translate(gs::Mat4(1), Vec3(0.25f * i, 0.9f * i, 0.35f * i)));
  }
  m->recomputeBounds();
  return shared = m;
}

void addFire(gs::Engine& engine, SceneObject* car) {
  auto* fire = engine.createObject("Fire", car);
  auto* flames = meshChild(engine, fire, "Flames", flamesMesh(), {0, 1.0f, 0.2f}, Vec4(1), false);
  flames->addComponent<FireFlicker>();
  meshChild(engine, fire, "Smoke", smokeMesh(), {0, 3.6f, 0.2f}, Vec4(1), false);
  fire->setActive(false);
}

bool shows(const ParkedCar& car, const GameContent& content, int chosenLevel) {
  const auto& levels = content.levels.levels;
  if (chosenLevel < 1 || chosenLevel > static_cast<int>(levels.size())) return true;  // free drive
  const auto& ids = levels[chosenLevel - 1].extras.parkedCars;
  return std::find(ids.begin(), ids.end(), car.id) != ids.end();
}

void buildParkedCar(gs::Engine& engine, SceneObject* parent, const TownData& town, const ParkedCar& p,
                    int n) {
  auto* car = engine.createObject("ParkedCar" + std::to_string(n), parent);
  const Road* road = town.road(p.road);
  car->setPosition(ground(p.pos, road ? road->kerbHeight : 0.15f));  // on the lay-by, kerb high
  car->setRotation(yaw(p.heading));
  auto* body = car->addComponent<gs::RigidBody>();
  body->mass = 1200;
  body->isKinematic = true;
  body->useGravity = false;
  dressCar(engine, car, n * 2 + 1, nullptr);
  for (auto* w : car->findChild("Tyres")->children()) w->getComponent<rotateTyres>()->isRotate = false;
  car->addComponent<EnemyCars>()->EnemyHealth = p.health;
  const Volume& v = p.volume;
  triggerBox(engine, car, "Volume", "Untagged", v.pos, v.size, v.heading);
  addFire(engine, car);
}

}  // namespace

void buildParkedCars(gs::Engine& engine, SceneObject* parent, const GameContent& content, int chosenLevel) {
  int n = 0;
  for (const ParkedCar& p : content.town.parkedCars)
    if (shows(p, content, chosenLevel)) buildParkedCar(engine, parent, content.town, p, n++);
}

}  // namespace townbuild

namespace townbuild {

// Cars parked in front gardens: scenery, merged into the static town. About a third of the
// houses keep one nose in beside the path to the door, clear of the garden's tree.
void buildDrivewayCars(const TownData& town, MeshBatch& batch) {
  const Vec4 shadow{0.2f, 0.2f, 0.18f, 1};
  int n = 0;
  for (const Building& b : town.buildings) {
    if (b.kind != "house") continue;
    auto seed = static_cast<uint32_t>(std::fabs(b.pos.x * 31.0f + b.pos.y * 17.0f)) * 2654435761u;
    if ((seed >> 9) % 3 != 0) continue;
    const carart::CarLook look = carart::carLook(kDrivewayCarIndex + carart::kShapeCount * n++, seed | 1u);
    const carart::CarShape& s = *look.shape;
    gs::Mat4 house = glm::translate(gs::Mat4(1), ground(b.pos)) * glm::mat4_cast(yaw(b.heading));
    const float along = b.size.x * 0.5f - s.width * 0.5f - 0.6f;
    gs::Mat4 at(0);
    for (float side : {1.0f, -1.0f}) {
      Vec3 c = Vec3(house * gs::Vec4(side * along, 0, b.size.y * 0.5f + 2.3f, 1));
      bool treeThere = false;
      for (const Tree& t : town.trees) treeThere = treeThere || glm::length(t.pos - Vec2(c.x, c.z)) < 3.2f;
      if (!treeThere) {
        at = glm::translate(gs::Mat4(1), c) * glm::mat4_cast(yaw(b.heading + 180));
        break;
      }
    }
    if (at[3][3] == 0) continue;
    gs::MeshData body;
    body.append(*carart::carBodyMesh(s, look.body), gs::Mat4(1), look.paint);
    batch.add(body, at, false);
    batch.add(*carart::carTrimMesh(s, look.body), at, false);
    batch.add(gs::mesh::plane(s.width + 0.2f, s.length + 0.2f, shadow),
              at * glm::translate(gs::Mat4(1), {0, 0.02f, 0}), false);
    for (float x : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f})
        batch.add(*wheelMesh(s.wheelRadius),
                  at * glm::translate(gs::Mat4(1),
                                      {x * (s.width - 0.1f) * 0.5f, s.wheelRadius, z * s.length * 0.31f}),
                  false);
  }
}

}  // namespace townbuild
