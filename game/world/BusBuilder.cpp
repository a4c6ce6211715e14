// The garage buses: a shell body a camera can sit inside, the working parts the game components
// look for by name and index, and the vehicle components tuned from buses.json.
#include "game/world/BusBuilder.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraController.h"
#include "game/camera/GPSSystem.h"
#include "game/driver/CabWheel.h"
#include "game/driver/CockpitHands.h"
#include "game/driver/hands.h"
#include "game/mission/BusWorking.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/GameControl.h"
#include "game/play/SpeedoMeterWorking.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleInputBridge.h"
#include "game/state/MixLevels.h"
#include "game/state/SoundManager.h"
#include "game/traffic/checkSignalForPlayer.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_impacts.h"
#include "platform/vehicle/vehicle_physics.h"
#include "platform/vehicle/vehicle_sound.h"

using gs::SceneObject;
using gs::Vec3;
using gs::Vec4;
using namespace townbuild;

namespace {

constexpr float kSkirtY = 0.35f;  // underside of the body
constexpr float kWaistY = 1.5f;   // bottom of the windows

Vec3 wheelCentre(const BusData& b) {
  return b.hasSteeringWheel ? b.steeringWheel : Vec3(-b.width * 0.25f, 1.55f, b.length * 0.5f - 0.7f);
}

// The driver's seat, placed from the wheel rather than taken from the content: the seated
// driver's shoulders (1.05 m over the seat's rig origin) sit this far behind and above the
// wheel's centre, so both hands (arms of 0.54 m) reach every grip on the rim at any wheel angle
// while the rim clears the chest.
constexpr float kShoulderBehindWheel = 0.3f, kShoulderAboveWheel = 0.1f, kShoulderOverRig = 1.05f;
Vec3 driverSeat(const BusData& b) {
  Vec3 w = wheelCentre(b);
  Vec3 rig{w.x, w.y + kShoulderAboveWheel - kShoulderOverRig, w.z - kShoulderBehindWheel - 0.01f};
  return rig + Vec3(0, 0.5f, 0.05f);
}

struct Shell {
  const BusData& bus;
  gs::MeshData mesh;
  void box(const Vec3& centre, const Vec3& size, const Vec4& c) {
    mesh.append(gs::mesh::box(size, c), glm::translate(gs::Mat4(1), centre));
  }
};

bool inDoor(const BusData& bus, float side, float z0, float z1) {
  for (const auto& d : bus.doors)
    if ((d.side == "right") == (side > 0) && z1 > d.pos.z - d.width * 0.5f && z0 < d.pos.z + d.width * 0.5f)
      return true;
  return false;
}

// One side wall: the lower panel cut round the doors, the stripe, window pillars.
void sideWall(Shell& s, float side, const Vec4& body, const Vec4& stripe) {
  const BusData& b = s.bus;
  float x = side * (b.width * 0.5f - 0.04f), half = b.length * 0.5f;
  const float step = 0.25f;
  for (float z = -half; z < half - 0.01f; z += step) {
    float z1 = std::min(z + step, half);
    if (inDoor(b, side, z, z1)) continue;
    s.box({x, (kSkirtY + kWaistY) * 0.5f, (z + z1) * 0.5f}, {0.08f, kWaistY - kSkirtY, z1 - z}, body);
    s.box({x + side * 0.02f, 1.15f, (z + z1) * 0.5f}, {0.06f, 0.2f, z1 - z}, stripe);
  }
  float top = b.height - 0.2f;
  // Tinted side glass, left open over the doors and beside the driver.
  const Vec4 glass{0.17f, 0.22f, 0.26f, 1};
  for (float z = -half + 0.1f; z < half - 1.4f; z += step) {
    float z1 = std::min(z + step, half - 1.4f);
    if (!inDoor(b, side, z, z1))
      s.box({x * 0.99f, (kWaistY + top) * 0.5f, (z + z1) * 0.5f}, {0.03f, top - kWaistY, z1 - z}, glass);
  }
  for (float z = -half + 0.06f; z < half - 0.5f; z += 1.25f)
    if (!inDoor(b, side, z - 0.06f, z + 0.06f))
      s.box({x, (kWaistY + top) * 0.5f, z}, {0.08f, top - kWaistY, 0.12f}, body);
  s.box({x, top + 0.1f, 0}, {0.08f, 0.2f, b.length}, body);
}

void endsAndRoof(Shell& s, const Vec4& body, const Vec4& dark) {
  const BusData& b = s.bus;
  float half = b.length * 0.5f, w = b.width;
  s.box({0, b.height - 0.06f, 0}, {w, 0.12f, b.length}, body * Vec4(1.1f, 1.1f, 1.1f, 1));
  s.box({0, 0.6f, 0}, {w - 0.1f, 0.1f, b.length - 0.1f}, {0.25f, 0.24f, 0.22f, 1});  // floor
  for (float e : {1.0f, -1.0f}) {
    float z = e * (half - 0.04f);
    s.box({0, (kSkirtY + kWaistY) * 0.5f, z}, {w, kWaistY - kSkirtY, 0.08f}, body);
    s.box({0, 0.5f, e * (half + 0.08f)}, {w + 0.06f, 0.28f, 0.16f}, dark);  // bumper
    for (float x : {-1.0f, 1.0f})
      s.box({x * (w * 0.5f - 0.07f), (kWaistY + b.height) * 0.5f, z}, {0.14f, b.height - kWaistY, 0.1f},
            body);
  }
  // A rear wall with a window, a destination board over the windscreen.
  s.box({0, b.height - 0.45f, -(half - 0.04f)}, {w, 0.5f, 0.08f}, body);
  s.box({0, (kWaistY + b.height - 0.7f) * 0.5f, -(half - 0.03f)},
        {w - 0.2f, b.height - 0.7f - kWaistY, 0.03f}, {0.17f, 0.22f, 0.26f, 1});
  s.box({0, b.height - 0.32f, half - 0.03f}, {w * 0.7f, 0.26f, 0.06f}, {0.1f, 0.1f, 0.1f, 1});
  s.box({0, b.height - 0.32f, half}, {w * 0.5f, 0.14f, 0.02f}, {1, 0.75f, 0.2f, 1});
  for (float x : {-1.0f, 1.0f}) {
    s.box({x * (w * 0.5f - 0.35f), 0.8f, half + 0.01f}, {0.35f, 0.18f, 0.04f},
          {1, 0.97f, 0.85f, 1});  // headlight
    s.box({x * (w * 0.5f - 0.3f), 0.9f, -half - 0.01f}, {0.3f, 0.2f, 0.04f},
          {0.35f, 0.05f, 0.05f, 1});  // tail lamp
  }
}

void interior(Shell& s) {
  const BusData& b = s.bus;
  const Vec4 seat{0.55f, 0.18f, 0.14f, 1}, frame{0.3f, 0.3f, 0.3f, 1};
  for (size_t i = 0; i < b.seats.size(); ++i) {
    Vec3 p = seatPlace(b, i);
    s.box({p.x, p.y - 0.3f, p.z}, {0.08f, 0.5f, 0.08f}, frame);
    s.box({p.x, p.y, p.z}, {kSeatWidth, 0.12f, 0.46f}, seat);
    s.box({p.x, p.y + 0.35f, p.z - 0.24f}, {kSeatWidth, 0.6f, 0.08f}, seat);
  }
  if (b.hasDriver) {
    const Vec3 d = driverSeat(b);
    s.box({d.x, d.y - 0.08f, d.z}, {0.55f, 0.14f, 0.5f}, {0.15f, 0.15f, 0.15f, 1});
    s.box({d.x, d.y + 0.35f, d.z - 0.28f}, {0.55f, 0.75f, 0.1f}, {0.15f, 0.15f, 0.15f, 1});
    s.box({d.x, d.y - 0.3f, d.z}, {0.3f, 0.4f, 0.3f}, frame);
  }
  // Dashboard across the front, under the windscreen.
  float front = b.length * 0.5f;
  s.box({0, 1.25f, front - 0.3f}, {b.width - 0.2f, 0.45f, 0.5f}, {0.16f, 0.16f, 0.17f, 1});
  s.box({0, 1.48f, front - 0.45f}, {b.width - 0.3f, 0.04f, 0.25f}, {0.22f, 0.22f, 0.23f, 1});
}

gs::MeshPtr steeringWheelMesh(float radius) {
  auto data = std::make_shared<gs::MeshData>();
  const Vec4 black{0.07f, 0.07f, 0.07f, 1};
  const int n = 14;
  for (int i = 0; i < n; ++i) {
    float a = 2 * 3.14159265f * i / n;
    gs::Mat4 m = glm::rotate(gs::Mat4(1), a, Vec3(0, 1, 0)) * glm::translate(gs::Mat4(1), Vec3(0, 0, radius));
    data->append(gs::mesh::box({2 * radius * 3.14159f / n + 0.01f, 0.035f, 0.035f}, black), m);
  }
  data->append(gs::mesh::cylinder(0.05f, 0.06f, 10, {0.2f, 0.2f, 0.2f, 1}));
  data->append(gs::mesh::box({radius * 2, 0.02f, 0.04f}, black));
  data->append(gs::mesh::box({0.04f, 0.02f, radius}, black),
               glm::translate(gs::Mat4(1), Vec3(0, 0, -radius * 0.5f)));
  data->recomputeBounds();
  return data;
}

SceneObject* child(gs::Engine& e, SceneObject* parent, const std::string& name, const Vec3& pos = Vec3(0)) {
  auto* o = e.createObject(name, parent);
  o->setLocalPosition(pos);
  return o;
}

// Lamps of one group: small bright boxes, dark until their group is switched on.
SceneObject* lampGroup(gs::Engine& e, SceneObject* parent, const std::string& name,
                       const std::vector<Vec3>& at, const Vec4& c, float backward) {
  auto* g = child(e, parent, name);
  for (size_t i = 0; i < at.size(); ++i)
    meshChild(e, g, "Lamp" + std::to_string(i), sharedBox({0.26f, 0.2f, 0.05f}, c),
              at[i] + Vec3(0, 0, backward * 0.03f), Vec4(1), false);
  g->setActive(false);
  return g;
}

void buildWheels(gs::Engine& e, SceneObject* bus, const BusData& b, gs::VehiclePhysics& vp) {
  auto* wheels = child(e, bus, "Wheels");
  const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
  for (int i = 0; i < 4; ++i) {
    float x = (i % 2 ? 0.5f : -0.5f) * b.track, z = (i < 2 ? 0.5f : -0.5f) * b.wheelbase;
    auto* w = meshChild(e, wheels, names[i], wheelMesh(b.wheelRadius), {x, b.wheelRadius, z});
    vp.wheels.push_back(w);
  }
}

// The ten hand targets of a `hands` component under `parent` (the column, or a child of it in
// its frame), at rim angles measured from the top of the wheel towards its right. The right hand
// keeps to the right half of the rim (30 to 170 degrees) and the left hand mirrors it, so neither
// has to reach across the wheel.
hands* addHandTargets(gs::Engine& e, SceneObject* owner, SceneObject* parent, float r) {
  auto grip = [&](const std::string& name, float rimDeg) {
    auto* t = child(e, parent, name,
                    {r * std::sin(glm::radians(rimDeg)), 0.03f, r * std::cos(glm::radians(rimDeg))});
    t->setLocalEulerDegrees({-90, rimDeg, 0});  // the hand reaches out over the rim
    return t;
  };
  auto* h = owner->addComponent<hands>();
  const float rim[5] = {60, 120, 170, 45, 30};
  gs::Ref<SceneObject>* right[5] = {&h->rightIkTarget, &h->rightIkTarget2, &h->rightIkTarget3,
                                    &h->rightIkTarget4, &h->rightIkTarget5};
  gs::Ref<SceneObject>* left[5] = {&h->leftIkTarget, &h->leftIkTarget2, &h->leftIkTarget3, &h->leftIkTarget4,
                                   &h->leftIkTarget5};
  for (int i = 0; i < 5; ++i) {
    std::string n = i ? std::to_string(i + 1) : "";
    *right[i] = grip("RightIkTarget" + n, rim[i]);
    *left[i] = grip("LeftIkTarget" + n, -rim[i]);
  }
  return h;
}

// The first-person hands: on their goals round the rim, fingers closed on it or open while a
// hand slides to its next grip, forearms running back and down towards the driver.
SceneObject* buildCockpitHands(gs::Engine& e, SceneObject* column, float r) {
  auto* holder = child(e, column, "Hands");
  auto* anim = holder->addComponent<gs::Animator>();
  if (const auto* c = gs::AnimatorController::find("cockpitHands")) anim->setController(*c);
  addHandTargets(e, holder, holder, r);
  auto* follow = holder->addComponent<CockpitHands>();
  const Vec4 skin{0.8f, 0.62f, 0.47f, 1}, sleeve{0.25f, 0.3f, 0.4f, 1};
  for (float side : {-1.0f, 1.0f}) {
    bool left = side < 0;
    auto* hand =
        meshChild(e, holder, left ? "Left" : "Right", sharedBox({0.09f, 0.06f, 0.1f}, skin), Vec3(0));
    auto* fingers = meshChild(e, hand, left ? "FingersL" : "FingersR",
                              sharedBox({0.085f, 0.03f, 0.07f}, skin), {0, 0.02f, 0.06f});
    fingers->setLocalEulerDegrees({70, 0, 0});
    auto* arm =
        meshChild(e, hand, "Forearm", sharedBox({0.09f, 0.09f, 0.4f}, sleeve), {side * 0.04f, 0.08f, -0.22f});
    arm->setLocalEulerDegrees({-25, side * -12, 0});
    (left ? follow->leftHand : follow->rightHand) = hand;
  }
  holder->setActive(false);
  return holder;
}

// The cab's wheel on its column, turned by the wheel angle the hands follow, and the
// first-person hands on its rim.
SceneObject* buildCab(gs::Engine& e, SceneObject* bus, const BusData& b, SceneObject** handsOut) {
  auto* cab = child(e, bus, "Cab");
  float r = b.steeringWheelRadius;
  auto* column = child(e, cab, "Column", wheelCentre(b));
  column->setLocalEulerDegrees({-b.steeringWheelTiltDeg, 0, 0});
  meshChild(e, column, "Shaft", sharedBox({0.06f, 0.5f, 0.06f}, {0.12f, 0.12f, 0.12f, 1}), {0, -0.27f, 0});
  auto* wheel = meshChild(e, column, "SteeringWheel", steeringWheelMesh(r), Vec3(0));
  wheel->addComponent<CabWheel>();
  *handsOut = buildCockpitHands(e, column, r);
  return wheel;
}

// The seated driver's goals and grips on the wheel's column (which does not turn).
void attachDriverHands(gs::Engine& e, SceneObject* bus, SceneObject* driver, const BusData& b) {
  SceneObject* column = bus->findChild("Cab/Column");
  if (!column) return;
  hands* h = addHandTargets(e, driver, column, b.steeringWheelRadius);
  // Elbows out and down, beside the seated driver's ribs.
  h->hintLeft = child(e, driver, "HintLeft", {-0.45f, 0.85f, 0.2f});
  h->hintRight = child(e, driver, "HintRight", {0.45f, 0.85f, 0.2f});
  if (auto* anim = driver->getComponent<gs::Animator>()) anim->ikPass = true;
}

SceneObject* buildDriver(gs::Engine& e, SceneObject* bus, const BusData& b) {
  Vec3 seat = driverSeat(b);
  // The seated pose puts the hips 0.55 m over the rig's origin.
  auto* driver = buildPerson(e, bus, "Driver", Outfit::Driver, "townDriver", 1);
  driver->setLocalPosition(seat - Vec3(0, 0.5f, 0.05f));
  attachDriverHands(e, bus, driver, b);
  return driver;
}

// The follow camera keeps camDistance behind its target and camHeight above it, looking at it.
// The door view's target is the front door, seen from ahead of the bus and beside it, over any
// shelter at the kerb; the top view's target lies on the line from a camera high behind the bus
// to the bus's middle, so the bus stands in the middle of the picture, clear of the HUD.
CamView placedView(const BusData& b, size_t i) {
  CamView v = b.campos[i];
  if (i == 1 && b.hasDriver) {
    // The driver's eyes, a head over the shoulders, looking down enough to see the wheel and hands.
    v.pos = driverSeat(b) + Vec3(0, 0.98f, -0.1f);
    v.pitch = std::max(v.pitch, 20.0f);
  } else if (i == 2 && !b.doors.empty()) {
    float out = b.doors[0].side == "right" ? 1.0f : -1.0f;
    v.pos = b.doors[0].pos + Vec3(out * 0.5f, 0.4f, 0);
    v.heading = out > 0 ? 225 : 135;
  } else if (i == 4) {
    float back = 2 * b.camDistance, slope = b.camHeight / b.camDistance;
    Vec3 cam{0, 1.2f + slope * back, -back};
    v.pos = cam + Vec3(0, -b.camHeight, b.camDistance);
    v.heading = 0;
  }
  return v;
}

void buildCampos(gs::Engine& e, SceneObject* bus, const BusData& b) {
  auto* campos = child(e, bus, "campos");
  for (size_t i = 0; i < b.campos.size(); ++i) {
    const CamView v = placedView(b, i);
    auto* view = child(e, campos, v.name, v.pos);
    view->setLocalEulerDegrees({v.pitch, v.heading, 0});
    if (i != 1) continue;
    auto* cam = view->addComponent<gs::Camera>();
    cam->fieldOfView = 68;
    cam->nearClip = 0.05f;
    cam->farClip = 900;
    view->setActive(false);
  }
}

void buildDoors(gs::Engine& e, SceneObject* bus, const BusData& b, const Vec4& body) {
  auto* doors = child(e, bus, "Doors");
  for (size_t i = 0; i < b.doors.size(); ++i) {
    const BusDoor& d = b.doors[i];
    auto* door = child(e, doors, "Door" + std::to_string(i), d.pos);
    if (d.side != "right") door->setLocalEulerDegrees({0, 180, 0});  // outward stays local +x
    auto* mech = child(e, door, "Mechanism");
    mech->addComponent<gs::Animator>()->setController(*gs::AnimatorController::find("busDoor"));
    auto* panel = child(e, mech, "panel");
    meshChild(e, panel, "Leaf", sharedBox({0.05f, d.height, d.width}, body), Vec3(0));
    meshChild(e, panel, "Glass",
              sharedBox({0.06f, d.height * 0.45f, d.width * 0.8f}, {0.15f, 0.2f, 0.25f, 1}),
              {0, d.height * 0.18f, 0});
  }
}

void addPhysics(SceneObject* o, const BusData& b) {
  auto* rb = o->addComponent<gs::RigidBody>();
  rb->mass = b.mass;
  rb->centerOfMass = {0, b.centreOfMassHeight, 0};
  rb->angularDrag = 0.3f;
  auto* box = o->addComponent<gs::BoxCollider>();
  float h = b.height - 0.55f;
  box->size = {b.width, h, b.length};
  box->center = {0, 0.55f + h * 0.5f, 0};
  auto* vp = o->addComponent<gs::VehiclePhysics>();
  vp->maxMotorForce = b.engineForce;
  vp->brakeForce = b.brakeForce;
  vp->maxSpeedKmh = b.maxSpeedKmh;
  vp->maxSteerAngle = b.steerMaxDeg;
  vp->lowSpeedSteerAngle = b.steerMaxDeg;
  vp->stabilityControlRatio = b.stabilityRatio;
  vp->rollInfluence = b.rollInfluence;
  vp->wheelbase = b.wheelbase;
  vp->track = b.track;
  vp->wheelRadius = b.wheelRadius;
  vp->suspensionHeight = b.wheelRadius + 0.5f;
  vp->idleRpm = b.idleRpm;
  vp->maxRpm = b.maxRpm;
}

// The mission's scene objects and components, by their paths in the gameplay scene.
void wireMission(gs::Engine& e, BusWorking& w) {
  auto at = [&e](const char* path) { return e.find(path, true); };
  auto comp = [&at]<typename T>(const char* path, gs::Ref<T>& out) {
    if (auto* o = at(path)) out = o->getComponent<T>();
  };
  comp("Cameras", w.camcontrol);
  comp("GPS", w.gPSSystem);
  comp("GameComplete", w.gamecond);
  comp("GameControl", w.controller);
  comp("Timer", w.time);
  comp("SoundManager", w.sound);
  w.parkingbar = at("Canvas/ParkingBar");
  w.vehicleControls = at("Canvas/Hud/Controls");
  w.busdoorbtn = at("Canvas/Hud/Door");
  w.TurnArround = at("Canvas/TurnAround");
  w.fuelBars = at("Canvas/Hud/FuelPanel");
  w.SpeedUppassengers = at("Canvas/SpeedUpPassengers");
  w.MiniMap = at("Canvas/Hud/MiniMap");
  w.rainEffect = at("RainEffect");
  w.directionalLight = at("Sun");
  w.warningText = at("Canvas/WarningText");
  // The route line is the minimap's; the cockpit view leaves it out like the chase view does.
  if (auto* views = w.object().findChild("campos"))
    if (auto* cam = views->child(1) ? views->child(1)->getComponent<gs::Camera>() : nullptr)
      cam->cullingMask &= ~(1 << GPSSystem::kRouteLayer);
}

// The painted shell with its interior, as one mesh under "Body"; returns the body colour.
Vec4 buildBody(gs::Engine& engine, SceneObject* bus, const BusData& b) {
  Vec4 body = colour(b.bodyColour), stripe = colour(b.stripeColour);
  Shell shell{b, {}};
  sideWall(shell, 1, body, stripe);
  sideWall(shell, -1, body, stripe);
  endsAndRoof(shell, body, {0.1f, 0.1f, 0.1f, 1});
  interior(shell);
  shell.mesh.recomputeBounds();
  meshChild(engine, bus, "Body", std::make_shared<gs::MeshData>(std::move(shell.mesh)), Vec3(0));
  return body;
}

}  // namespace

SceneObject* buildBus(gs::Engine& engine, SceneObject* parent, const BusData& b, const BusHud& hud) {
  auto* bus = engine.createObject(b.id, parent);
  Vec4 body = buildBody(engine, bus, b);

  SceneObject* hands = nullptr;
  buildCab(engine, bus, b, &hands);
  SceneObject* driver = buildDriver(engine, bus, b);
  buildDoors(engine, bus, b, body);
  auto* audio = child(engine, bus, "Audio");
  auto* src = audio->addComponent<gs::AudioSource>();
  src->clip = gs::AudioClip(b.engineSound.empty() ? std::string("engine") : b.engineSound);
  src->loop = true;
  src->playOnAwake = true;
  src->volume = 0.5f;
  src->spatial = true;  // the player's own bus stays full within the follow camera's reach
  src->minDistance = 15;
  auto* knocks = child(engine, bus, "Knocks")->addComponent<gs::AudioSource>();
  knocks->spatial = true;
  knocks->minDistance = 15;
  lampGroup(engine, bus, "backlights", b.backlights, {1, 0.1f, 0.08f, 1}, -1);
  auto* signals = child(engine, bus, "carsignals");
  lampGroup(engine, signals, "right", b.signalsRight, {1, 0.65f, 0.05f, 1}, 1);
  lampGroup(engine, signals, "left", b.signalsLeft, {1, 0.65f, 0.05f, 1}, 1);
  buildCampos(engine, bus, b);
  auto* passengers = child(engine, bus, "passengers");

  addPhysics(bus, b);
  auto* vp = bus->getComponent<gs::VehiclePhysics>();
  buildWheels(engine, bus, b, *vp);
  auto* sound = bus->addComponent<gs::VehicleSound>();
  sound->audioSource = audio;
  sound->minVolume = MixLevels::busEngineIdle;
  sound->maxVolume = MixLevels::busEngineFull;
  sound->brakeReleaseClip = gs::AudioClip("brakeair");
  sound->effectsSource = &knocks->object();
  sound->brakeReleaseVolume = MixLevels::brakeAir;
  auto* impacts = bus->addComponent<gs::VehicleImpacts>();
  impacts->audioSource = &knocks->object();
  impacts->clip = gs::AudioClip("impact");
  impacts->volume = MixLevels::impactFull;
  auto* bridge = bus->addComponent<VehicleInputBridge>();
  bridge->steeringWheel = hud.steeringWheel;
  auto* work = bus->addComponent<BusWorking>();
  work->camDistance = b.camDistance;
  work->camHeight = b.camHeight;
  work->Hands = hands;
  work->Character = driver;
  work->passengers = passengers;
  work->doors = bus->findChild("Doors");
  wireMission(engine, *work);
  auto* speedo = bus->addComponent<SpeedoMeterWorking>();
  speedo->needleSprite = hud.speedNeedle;
  speedo->sppedText = hud.speedText;
  bus->addComponent<checkSignalForPlayer>();  // reports the signals ahead to the debug log
  bus->setActive(false);
  return bus;
}

// The garage's display model: the painted shell, the cab and the wheels, without physics, sound,
// driver or any component that drives a bus.
SceneObject* buildBusDisplay(gs::Engine& engine, SceneObject* parent, const BusData& b) {
  auto* bus = engine.createObject(b.id, parent);
  Vec4 body = buildBody(engine, bus, b);
  // Closed door leaves, so each bus shows its own doors rather than holes in the shell.
  auto* doors = child(engine, bus, "Doors");
  for (const BusDoor& d : b.doors) {
    float x = (d.side == "right" ? 1.0f : -1.0f) * (b.width * 0.5f - 0.04f);
    Vec3 at{x, kSkirtY + d.height * 0.5f, d.pos.z};
    meshChild(engine, doors, "Leaf", sharedBox({0.06f, d.height, d.width}, body), at);
    meshChild(engine, doors, "Glass",
              sharedBox({0.07f, d.height * 0.45f, d.width * 0.8f}, {0.15f, 0.2f, 0.25f, 1}),
              at + Vec3(0, d.height * 0.18f, 0));
  }
  auto* wheels = child(engine, bus, "Wheels");
  for (int i = 0; i < 4; ++i) {
    float x = (i % 2 ? 0.5f : -0.5f) * b.track, z = (i < 2 ? 0.5f : -0.5f) * b.wheelbase;
    meshChild(engine, wheels, "Wheel" + std::to_string(i), wheelMesh(b.wheelRadius), {x, b.wheelRadius, z});
  }
  return bus;
}
