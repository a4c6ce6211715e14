// The town's people outside the bus stops' queues: the parade squads marching round their
// grounds ("Parade" root) and the walkers who come to a level's first stop to pay their fare.
#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/mission/SoldierMovement.h"
#include "game/mission/characterMovement.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/legacy_animation.h"
#include "platform/movers/waypoint_mover.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"

namespace townbuild {
namespace {

constexpr float kMarchSpeed = 1.4f;  // m/s on the squad's own path
constexpr float kRowGap = 1.4f;      // metres between one soldier and the next

Vec2 leftOf(Vec2 d) { return {-d.y, d.x}; }

// One soldier walking `loop` for ever: the path closes on its first point, whose arrival starts
// the walk again from the second.
void marchingSoldier(gs::Engine& engine, SceneObject* squad, int index, const std::vector<Vec2>& loop,
                     float speed, float behind) {
  auto* soldier =
      buildPerson(engine, squad, "Soldier" + std::to_string(index), Outfit::Soldier, "townSoldier", index);
  Vec2 dir = glm::normalize(loop[1] - loop[0]);
  soldier->setPosition(ground(loop[0] + dir * behind));
  soldier->setRotation(yaw(headingOf(loop[0], loop[1])));
  armSoldier(engine, soldier);
  auto* mover = soldier->addComponent<gs::WaypointMover>();
  for (const Vec2& p : loop) mover->points.push_back(ground(p));
  mover->points.push_back(ground(loop[0]));
  mover->speed = speed;
  mover->startPoint = 1;
  mover->playOnStart = true;
  mover->eventAt.push_back(static_cast<int>(loop.size()));
  mover->events.push_back({soldier, "WaypointMover", "begin", {}});
  soldier->addComponent<SoldierMovement>();
}

// The squad marches in single file, so every soldier walks the same path at the same pace and
// the file stays closed up lap after lap.
void buildSquad(gs::Engine& engine, SceneObject* root, const MarchingSquad& s) {
  if (s.path.size() < 2 || s.soldiers <= 0) return;
  auto* squad = engine.createObject("Squad-" + s.id, root);
  for (int k = 0; k < s.soldiers; ++k)
    marchingSoldier(engine, squad, k, s.path, kMarchSpeed,
                    1.0f + static_cast<float>(s.soldiers - 1 - k) * kRowGap);
}

}  // namespace

void buildMarchingSquads(gs::Engine& engine, const TownData& town) {
  auto* root = engine.createObject("Parade");
  for (const auto& s : town.marchingSquads) buildSquad(engine, root, s);
}

void buildWalkers(gs::Engine& engine, SceneObject* bayObj, const BusStop& stop, int count) {
  Vec2 toBay = stop.pos - stop.waitingSpot;
  if (glm::length(toBay) < 0.01f) return;
  Vec2 dir = glm::normalize(toBay);
  // Beside the side of a bus standing in the bay, within the walker's reach.
  Vec2 door = stop.pos - dir * 1.9f;
  engine.createObject("DoorSpot", bayObj)->setPosition(ground(door, 0.18f));
  bayObj->findChild("DoorSpot")->setTag("door");
  auto* cash = engine.find("Canvas/Hud/Cash/Value", true);
  auto* walkers = engine.createObject("Walkers", bayObj);
  for (int i = 0; i < count; ++i) {
    Vec2 from = stop.waitingSpot - dir * (12.0f + 7.0f * static_cast<float>(i)) +
                leftOf(dir) * (i % 2 ? 3.0f : -3.0f);
    // No state machine: the walker plays its walk as a legacy clip.
    auto* w = buildPerson(engine, walkers, "Walker" + std::to_string(i), Outfit::Passenger, "", 40 + i);
    w->setPosition(ground(from, 0.18f));
    w->setRotation(yaw(headingOf(from, door)));  // it walks straight, facing the bus it meets
    w->addComponent<gs::LegacyAnimation>();
    auto* walk = w->addComponent<characterMovement>();
    if (cash) walk->cashtext = cash->getComponent<gs::Text>();
  }
}

}  // namespace townbuild
