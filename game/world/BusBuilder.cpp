// The garage buses: a shell body a camera can sit inside, the working parts the game components
// look for by name and index, and the vehicle components tuned from buses.json.
#include "game/world/BusBuilder.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraController.h"
#include "game/camera/GPSSystem.h"
#include "game/camera/MirrorViews.h"
#include "game/driver/CabWheel.h"
#include "game/driver/CockpitHands.h"
#include "game/driver/hands.h"
#include "game/mission/BusWorking.h"
#include "game/mission/DriveScorer.h"
#include "game/mission/RoofRain.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/GameControl.h"
#include "game/play/SpeedoMeterWorking.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleInputBridge.h"
#include "game/state/MixLevels.h"
#include "game/state/SoundManager.h"
#include "game/traffic/checkSignalForPlayer.h"
#include "game/world/BusBody.h"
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

using busart::kSkirtY;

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
  h->rimRadius = r;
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

// One first-person hand in its grip frame (x along the rim, y towards the driver, z out from the
// wheel's centre; the rim runs 3 cm in front of the origin): the back of the hand and the thumb on
// the driver's side, the fingers (a child the hand animation curls round the rim) from the
// knuckles at the rim's outer edge, and the wrist.
gs::MeshPtr palmMesh(float side, const Vec4& skin) {
  auto m = std::make_shared<gs::MeshData>();
  auto put = [&](const Vec3& size, const Vec3& at, const Vec4& c = Vec4(1)) {
    m->append(gs::mesh::box(size, c * skin), glm::translate(gs::Mat4(1), at));
  };
  put({0.085f, 0.03f, 0.07f}, {0, -0.004f, 0.018f});  // the back of the hand
  put({0.022f, 0.022f, 0.055f},
      {-side * 0.038f, 0.004f, -0.012f});  // the thumb, towards the top of the wheel
  put({0.068f, 0.05f, 0.06f}, {0, 0.04f, 0.03f}, Vec4(0.95f, 0.95f, 0.95f, 1));  // the wrist
  m->recomputeBounds();
  return m;
}

gs::MeshPtr fingersMesh(const Vec4& skin) {
  auto m = std::make_shared<gs::MeshData>();
  for (int i = 0; i < 4; ++i) {
    float x = -0.03f + 0.02f * static_cast<float>(i), len = i == 0 || i == 3 ? 0.06f : 0.07f;
    m->append(gs::mesh::box({0.017f, len, 0.021f}, skin),
              glm::translate(gs::Mat4(1), Vec3(x, -len * 0.5f, 0)));
  }
  m->recomputeBounds();
  return m;
}

// The first-person hands: on their goals round the rim, fingers closed on it or open while a
// hand slides to its next grip, forearms running back and down towards the driver's elbows.
SceneObject* buildCockpitHands(gs::Engine& e, SceneObject* column, float r) {
  auto* holder = child(e, column, "Hands");
  auto* anim = holder->addComponent<gs::Animator>();
  if (const auto* c = gs::AnimatorController::find("cockpitHands")) anim->setController(*c);
  addHandTargets(e, holder, holder, r);
  auto* follow = holder->addComponent<CockpitHands>();
  const Vec4 skin{0.8f, 0.62f, 0.47f, 1}, sleeve{0.25f, 0.3f, 0.4f, 1};
  for (float side : {-1.0f, 1.0f}) {
    bool left = side < 0;
    auto* hand = meshChild(e, holder, left ? "Left" : "Right", palmMesh(side, skin), Vec3(0));
    meshChild(e, hand, left ? "FingersL" : "FingersR", fingersMesh(skin), {0, -0.045f, 0.042f});
    auto* arm = meshChild(e, holder, left ? "ForearmL" : "ForearmR", sharedBox({0.075f, 0.07f, 0.3f}, sleeve),
                          Vec3(0));
    (left ? follow->leftHand : follow->rightHand) = hand;
    (left ? follow->leftArm : follow->rightArm) = arm;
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
  auto* wheel = meshChild(e, column, "SteeringWheel",
                          std::make_shared<gs::MeshData>(busart::steeringWheel(r)), Vec3(0));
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
    v.pitch = std::max(v.pitch, 23.0f);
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

// The mirror views' mounts (game/camera MirrorViews puts its cameras on them): the wing mirrors'
// glasses looking back and a little outwards, the roof's back edge looking back, and the rear
// camera over the back window looking down at the ground behind the bus.
void buildMirrorMounts(gs::Engine& e, SceneObject* bus, const BusData& b) {
  auto* mounts = child(e, bus, MirrorViews::mountsName);
  const float back = -b.length * 0.5f;
  struct Mount {
    const char* name;
    Vec3 at;
    float heading, pitch;
  };
  const Mount all[] = {{MirrorViews::leftMount, busart::mirrorGlass(b, -1), 188, 3},
                       {MirrorViews::rightMount, busart::mirrorGlass(b, 1), 172, 3},
                       {MirrorViews::centreMount, {0, b.height + 0.25f, back - 0.2f}, 180, 6},
                       {MirrorViews::rearMount, {0, std::min(b.height - 0.4f, 2.4f), back - 0.15f}, 180, 36}};
  for (const Mount& m : all) child(e, mounts, m.name, m.at)->setLocalEulerDegrees({m.pitch, m.heading, 0});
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
  // The route line is the minimap's and the guide lines the rear view's; the cockpit view leaves
  // them out like the chase view does.
  if (auto* views = w.object().findChild("campos"))
    if (auto* cam = views->child(1) ? views->child(1)->getComponent<gs::Camera>() : nullptr)
      cam->cullingMask &= ~((1 << GPSSystem::kRouteLayer) | (1 << MirrorViews::kGuideLayer));
}

// The painted shell with its interior, as one mesh under "Body"; returns the body colour.
Vec4 buildBody(gs::Engine& engine, SceneObject* bus, const BusData& b) {
  meshChild(engine, bus, "Body", std::make_shared<gs::MeshData>(busart::busShell(b, driverSeat(b))), Vec3(0));
  meshChild(engine, bus, "Mirrors", std::make_shared<gs::MeshData>(busart::busMirrors(b)), Vec3(0));
  return colour(b.bodyColour);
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
  // Under "Audio", so they go quiet with the engine when the sounds are switched off.
  auto* tyres = child(engine, audio, "Tyres")->addComponent<gs::AudioSource>();
  tyres->clip = gs::AudioClip("tyres");
  tyres->loop = true;
  tyres->spatial = true;
  tyres->minDistance = 15;
  auto* rain = child(engine, audio, "Rain")->addComponent<gs::AudioSource>();
  rain->clip = gs::AudioClip("rain");
  rain->loop = true;
  auto* roof = rain->object().addComponent<RoofRain>();
  roof->cabVolume = MixLevels::rainOnRoof;
  roof->outsideVolume = MixLevels::rainOutside;
  auto* beeper = child(engine, audio, "Beeper")->addComponent<gs::AudioSource>();  // the reversing beeper
  beeper->clip = gs::AudioClip("reversebeep");
  beeper->loop = true;
  beeper->volume = MixLevels::reverseBeeper;
  beeper->spatial = true;
  beeper->minDistance = 15;
  auto* knocks = child(engine, audio, "Knocks")->addComponent<gs::AudioSource>();
  knocks->spatial = true;
  knocks->minDistance = 15;
  lampGroup(engine, bus, "backlights", b.backlights, {1, 0.1f, 0.08f, 1}, -1);
  auto* signals = child(engine, bus, "carsignals");
  lampGroup(engine, signals, "right", b.signalsRight, {1, 0.65f, 0.05f, 1}, 1);
  lampGroup(engine, signals, "left", b.signalsLeft, {1, 0.65f, 0.05f, 1}, 1);
  buildCampos(engine, bus, b);
  buildMirrorMounts(engine, bus, b);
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
  sound->tyreSource = &tyres->object();
  sound->tyreVolume = MixLevels::tyres;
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
  bus->addComponent<DriveScorer>();           // the roads come with the town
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
