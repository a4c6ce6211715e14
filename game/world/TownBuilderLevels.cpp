// The career levels: under LevelManager one inactive content object per level ("Level1"..), whose
// child 0 is the first bay and child 1 ("NextObjective", inactive) holds the second bay at its
// child 0; under Levels one object per level whose child 0 is the start marker.
#include <algorithm>
#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/mission/ParkingAnimScript.h"
#include "game/mission/PassengerController.h"
#include "game/mission/PassengersPAthSettig.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/legacy_animation.h"
#include "platform/movers/waypoint_mover.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/mesh_renderer.h"

namespace townbuild {
namespace {

const Vec4 kBayYellow{1, 0.82f, 0.1f, 1};
constexpr int kWalkersPerStop = 2;

// The painted outline of a bay, with a white line across it where the chosen bus's front
// bumper stands when the bus is in the middle.
gs::MeshPtr outlineMesh(const Bay& bay, float busLength) {
  auto m = std::make_shared<gs::MeshData>();
  float w = bay.width, l = bay.length, t = 0.2f;
  auto put = [&](const gs::MeshData& part, const Vec3& at) {
    m->append(part, glm::translate(gs::Mat4(1), at));
  };
  put(gs::mesh::box({t, 0.02f, l}, kBayYellow), {-w * 0.5f, 0.01f, 0});
  put(gs::mesh::box({t, 0.02f, l}, kBayYellow), {w * 0.5f, 0.01f, 0});
  put(gs::mesh::box({w, 0.02f, t}, kBayYellow), {0, 0.01f, l * 0.5f});
  put(gs::mesh::box({w, 0.02f, t}, kBayYellow), {0, 0.01f, -l * 0.5f});
  if (busLength > 0 && busLength < l)
    put(gs::mesh::box({w - 2 * t, 0.025f, 0.3f}, Vec4(0.95f, 0.95f, 0.92f, 1)),
        {0, 0.012f, busLength * 0.5f});
  m->recomputeBounds();
  return m;
}

// A green arrow pointing the way in, shared by every bay.
gs::MeshPtr arrowMesh() {
  static gs::MeshPtr shared;
  if (shared) return shared;
  auto m = std::make_shared<gs::MeshData>();
  const Vec4 green{0.2f, 0.9f, 0.3f, 1};
  m->append(gs::mesh::box({0.7f, 0.16f, 2.6f}, green), glm::translate(gs::Mat4(1), Vec3(0, 0, -0.7f)));
  for (float s : {-1.0f, 1.0f}) {
    gs::Mat4 head = glm::translate(gs::Mat4(1), Vec3(s * 0.55f, 0, 0.9f)) *
                    glm::rotate(gs::Mat4(1), glm::radians(s * -40.0f), Vec3(0, 1, 0));
    m->append(gs::mesh::box({0.55f, 0.16f, 1.8f}, green), head);
  }
  m->recomputeBounds();
  return shared = m;
}

// A flat yellow chevron pointing the way in (+z).
gs::MeshPtr chevronMesh() {
  static gs::MeshPtr shared;
  if (shared) return shared;
  auto m = std::make_shared<gs::MeshData>();
  for (float s : {-1.0f, 1.0f}) {
    gs::Mat4 arm = glm::translate(gs::Mat4(1), Vec3(s * 0.5f, 0, 0)) *
                   glm::rotate(gs::Mat4(1), glm::radians(s * -45.0f), Vec3(0, 1, 0));
    m->append(gs::mesh::box({0.35f, 0.02f, 1.5f}, kBayYellow), arm);
  }
  m->recomputeBounds();
  return shared = m;
}

void addMarkerClip() {
  static bool done = false;
  if (done) return;
  done = true;
  gs::AnimClip bob;
  bob.name = "bayMarkerBob";
  bob.length = 2;
  bob.sample = [](float t, gs::Pose& out) {
    auto& a = out["Arrow"];
    a.hasPosition = true;
    a.position = {0, 4.2f + 0.4f * std::sin(t * 3.14159265f), 0};
    a.hasRotation = true;
    a.rotation = gs::eulerDegrees({0, 0, 0});
  };
  gs::ClipLibrary::add(bob);
}

// The bus models the passenger groups are made for, by group index (set while the levels build).
const BusesData* passengerBuses = nullptr;

// The length of the bus the player chose, for the bays' stop lines; 0 when unknown.
float chosenBusLength() {
  int i = gs::Prefs::getInt("vehicle");
  if (!passengerBuses || i < 0 || i >= static_cast<int>(passengerBuses->buses.size())) return 0;
  return passengerBuses->buses[static_cast<size_t>(i)].length;
}

// A passenger's walk in the frame of the bus it boards (the bus tagged "Player" when it starts):
// a spot of its own a few metres from the door, the kerb beside the front door, the door step,
// the aisle at the door and at the seat's row, and the seat, where it sits. The walk in starts at
// the kerb; the way out runs back past it to the passenger's own spot, so the people who get off
// fan out and walk away from the bus instead of standing on one spot.
void addPassengerPath(SceneObject* person, const BusData& bus, int seat) {
  auto* mover = person->addComponent<gs::WaypointMover>();
  mover->frameTag = "Player";
  if (bus.doors.empty() || bus.seats.empty()) return;
  const BusDoor& d = bus.doors[0];
  const Vec3 s = seatPlace(bus, static_cast<size_t>(seat) % bus.seats.size());
  float out = d.side == "right" ? 1.0f : -1.0f, floor = std::max(s.y - 0.5f, 0.0f);
  float spread = static_cast<float>(seat % 5) - 2.0f, away = 4.5f + static_cast<float>(seat % 3);
  mover->points = {{d.pos.x + out * away, 0, d.pos.z + spread * 1.6f - 2.0f},
                   {d.pos.x + out * 2.2f, 0, d.pos.z},
                   {d.pos.x + out * 0.6f, 0, d.pos.z},
                   {0, floor, d.pos.z},
                   {0, floor, s.z},
                   {s.x, floor, s.z}};
  mover->startPoint = 1;
  auto bind = [&](int at, const char* handler) {
    mover->eventAt.push_back(at);
    mover->events.push_back({person, "PassengerController", handler, {}});
  };
  bind(0, "StopAndTurnArround");
  bind(5, "SitNow");
}

void buildPassengers(gs::Engine& engine, SceneObject* bayObj, const BusStop& stop, int bayIndex) {
  auto* holder = engine.createObject("passengers", bayObj);
  bayObj->addComponent<PassengersPAthSettig>();
  Vec2 toBay = stop.pos - stop.waitingSpot;
  float face = glm::length(toBay) > 0.01f ? headingOf(stop.waitingSpot, stop.pos) : stop.heading;
  for (size_t g = 0; g < stop.passengerGroups.size(); ++g) {
    auto* group = engine.createObject("Group" + std::to_string(g), holder);
    int count = stop.passengerGroups[g];
    for (int i = 0; i < count; ++i) {
      // A loose queue along the kerb, two deep.
      float along = (i / 2 - (count - 1) / 4.0f) * 0.9f, back = (i % 2) * 0.8f;
      Vec2 p = stop.waitingSpot + headingDir(stop.heading) * along - headingDir(face) * back;
      auto* person = buildPerson(engine, group, "Passenger" + std::to_string(i), Outfit::Passenger,
                                 "townPassenger", bayIndex * 7 + i + static_cast<int>(g));
      person->setTag("passenger");
      person->setPosition(ground(p, 0.18f));
      person->setRotation(yaw(face));
      auto* body = person->addComponent<gs::CapsuleCollider>();
      body->isTrigger = true;
      body->radius = 0.3f;
      body->height = 1.8f;
      body->center = {0, 0.9f, 0};
      person->addComponent<PassengerController>();
      if (passengerBuses && g < passengerBuses->buses.size())
        addPassengerPath(person, passengerBuses->buses[g], i);
    }
    group->setActive(false);
  }
}

// A bay object laid out as the bus's parking check expects.
SceneObject* buildBay(gs::Engine& engine, SceneObject* parent, const BusStop& stop, int bayIndex) {
  const Bay& bay = stop.bay;
  auto* obj = triggerBox(engine, parent, "Bay-" + stop.id, "checkdirection", bay.approach.pos,
                         bay.approach.size, stop.heading);
  auto* corners = engine.createObject("Corners", obj);
  for (size_t i = 0; i < bay.corners.size() && i < 4; ++i) {
    std::string tag = "park" + std::to_string(i + 1);
    triggerBox(engine, corners, tag, tag, ground(bay.corners[i], 1.0f),
               {bay.cornerSize.x, 2.0f, bay.cornerSize.y}, stop.heading);
  }
  auto* marker = engine.createObject("Marker", obj);
  marker->setPosition(ground(stop.pos, 0.2f));  // over the lay-by's asphalt
  marker->setRotation(yaw(stop.heading));
  auto* r = marker->addComponent<gs::MeshRenderer>();
  r->mesh = outlineMesh(bay, chosenBusLength());
  r->castShadows = false;
  // Three chevrons on the bay's floor, blinking in turn towards the kerb end.
  for (int i = 0; i < 3; ++i) {
    auto* chevron = meshChild(engine, marker, "Chevron" + std::to_string(i), chevronMesh(),
                              {0, 0.03f, (static_cast<float>(i) - 1) * bay.length * 0.25f}, Vec4(1), false);
    chevron->setLocalScale(Vec3(std::min(bay.width * 0.35f, 1.2f)));
  }
  marker->addComponent<ParkingAnimScript>();
  meshChild(engine, marker, "Arrow", arrowMesh(), {0, 4.2f, 0}, Vec4(1), false);
  addMarkerClip();
  auto* bob = marker->addComponent<gs::LegacyAnimation>();
  bob->clip = "bayMarkerBob";
  bob->playAutomatically = true;
  buildPassengers(engine, obj, stop, bayIndex);
  return obj;
}

void buildLevel(gs::Engine& engine, const GameContent& c, const LevelData& level, SceneObject* levelManager,
                SceneObject* levelsHolder, bool withContent) {
  auto* content = engine.createObject("Level" + std::to_string(level.index), levelManager);
  content->setActive(false);
  auto* markers = engine.createObject("Level" + std::to_string(level.index), levelsHolder);
  auto* start = engine.createObject("Start", markers);
  start->setPosition(level.start.pos);
  start->setRotation(yaw(level.start.heading));
  if (!withContent) return;
  const auto& stops = c.town.busStops;
  auto* firstBay = buildBay(engine, content, stops[level.firstBay], level.firstBay);
  buildWalkers(engine, firstBay, stops[level.firstBay], kWalkersPerStop);
  auto* next = engine.createObject("NextObjective", content);
  // The route line leads to this object once the first bay is done: it stands on the second bay.
  const Vec3& secondBay = stops[level.secondBay].bay.approach.pos;
  next->setPosition(secondBay);
  buildBay(engine, next, stops[level.secondBay], level.secondBay);
  engine.createObject("Finish", next)->setPosition(secondBay);
  next->child(1)->setActive(false);
  next->setActive(false);
}

}  // namespace

void buildLevels(gs::Engine& engine, const GameContent& content, SceneObject* levelManager,
                 SceneObject* levelsHolder, int chosenLevel) {
  passengerBuses = &content.buses;
  const auto& levels = content.levels.levels;
  for (size_t i = 0; i < levels.size(); ++i)
    buildLevel(engine, content, levels[i], levelManager, levelsHolder,
               static_cast<int>(i) + 1 == chosenLevel);
}

}  // namespace townbuild
