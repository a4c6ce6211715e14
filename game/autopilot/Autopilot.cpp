#include "game/autopilot/Autopilot.h"

#include <cmath>

#include "game/autopilot/LaneRoute.h"
#include "game/camera/GPSSystem.h"
#include "game/frontend/ModeSelection.h"
#include "game/mission/BusWorking.h"
#include "game/play/GameControl.h"
#include "game/play/VehicleInputBridge.h"
#include "game/state/Constants.h"
#include "game/state/Keys.h"
#include "game/world/TownBuilder.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_physics.h"

GS_REGISTER(Autopilot)

void Autopilot::reflect(gs::Reflector<Autopilot>& r) {
  r.field("wantedSpeed", &Autopilot::wantedSpeed)
      .field("toStop", &Autopilot::toStop)
      .field("stopError", &Autopilot::stopError)
      .field("turnRounds", &Autopilot::turnRounds)
      .field("turnOverrun", &Autopilot::turnOverrun)
      .handler("HandsOff", &Autopilot::HandsOff)
      .handler("HandsOn", &Autopilot::HandsOn);
}

namespace {

gs::Vec2 flat(const gs::Vec3& p) { return {p.x, p.z}; }

// The middle of the bus's body (its collider box), which the bus's own origin need not be.
gs::Vec2 bodyCentre(gs::SceneObject& bus) {
  auto* box = bus.getComponent<gs::BoxCollider>();
  return flat(box ? bus.position() + bus.rotation() * box->center : bus.position());
}
bool shown(const gs::Ref<gs::SceneObject>& o) { return o && o->activeInHierarchy(); }

// The bay the route line leads to: the target itself, or the first child of the objective
// holder that stands on the second bay.
gs::SceneObject* bayOf(gs::SceneObject* target) {
  if (!target) return nullptr;
  if (target->compareTag("checkdirection")) return target;
  gs::SceneObject* first = target->child(0);
  return first && first->compareTag("checkdirection") ? first : nullptr;
}

autopilot::Tuning tuningOf(gs::SceneObject& bus, float& length, float& width) {
  auto* vp = bus.getComponent<gs::VehiclePhysics>();
  auto* body = bus.getComponent<gs::RigidBody>();
  auto* box = bus.getComponent<gs::BoxCollider>();
  length = box ? box->size.z : 10;
  width = box ? box->size.x : 2.5f;
  if (!vp) return {};
  return autopilot::Tuning::fromBus(vp->wheelbase, vp->maxSteerAngle, length, vp->maxSpeedKmh, vp->brakeForce,
                                    body ? body->mass : 10000);
}

}  // namespace

void Autopilot::onEnable() { gs::Input::get().addSource(this); }
void Autopilot::onDisable() { gs::Input::get().removeSource(this); }

void Autopilot::forget() {
  steer_ = stuck_ = backing_ = retries_ = boxWait_ = boxSkip_ = noTurn_ = 0;
  stuckAt_ = {1e9f, 1e9f};
  accelerate_ = brake_ = handbrake_ = false;
  turn_.cancel();
}

void Autopilot::poll(gs::Input& in) {
  GameControl* gc = GameControl::gameController;
  if (!gc || !gc->isActiveAndEnabled()) {
    forget();
    bus_ = nullptr;
    gps_ = nullptr;
    return;  // not in a level: the menus are the player's or the script's
  }
  if (Constants::LevelOver || gc->paused()) return apply(in, autopilot::Command{});
  if (handsOff_) {
    apply(in, autopilot::Command{});
    return forget();
  }
  if (answerDialogs(in, *gc)) return;
  // At a stop only the bus's driving-controls group hides; the rest of the HUD stays up.
  if (!shown(work_ && work_->vehicleControls ? work_->vehicleControls : gc->vehicleUiControls)) {
    // Parked for boarding, the bus frozen where it stopped: fingers off every button, so no
    // pedal is still down when the controls come back.
    if (bus_ && !parked_) stopError = std::max(stopError, glm::length(bodyCentre(*bus_) - bayCentre_));
    parked_ = true;
    apply(in, autopilot::Command{});
    return forget();
  }
  parked_ = false;
  autopilot::View v;
  if (!observe(*gc, v)) return;
  autopilot::Command c = turnRound(v);
  if (!turn_.active()) c = unstick(v, autopilot::decide(v, tuning_));
  wantedSpeed = c.wantedSpeed;
  toStop = c.toStop;
  apply(in, shiftGears(in, *gc, c));
}

// One dialog at a time, as a player would tap it; never the advert for fuel.
bool Autopilot::answerDialogs(gs::Input& in, GameControl& gc) {
  static const std::pair<gs::Ref<gs::SceneObject> GameControl::*, const char*> answers[] = {
      {&GameControl::ObjectiveDialoge, "GameControl.objectiveok"},
      {&GameControl::controldialoge, "GameControl.ButtonControl"},
      {&GameControl::fuelDialoge, "GameControl.FuelDialogeNo"},
      {&GameControl::rateUsDialoge, "GameControl.RateUs_NotNow"},
  };
  for (auto& [dialog, handler] : answers)
    if (shown(gc.*dialog)) return in.call(handler), true;
  return false;
}

bool Autopilot::observe(GameControl& gc, autopilot::View& v) {
  if (!bus_) {
    bus_ = engine().findWithTag("Player");
    if (!bus_) return false;
    work_ = bus_->getComponent<BusWorking>();
    physics_ = bus_->getComponent<gs::VehiclePhysics>();
    tuning_ = tuningOf(*bus_, busLength_, busWidth_);
    stopError = 0;
    turnRounds = 0;
    turnOverrun = 0;
  }
  if (!gps_) gps_ = engine().findObjectOfType<GPSSystem>();
  gs::VehiclePhysics* vp = physics_.get();
  VehicleInputBridge* bridge = gc.bridge();
  if (!vp || !bridge || !gps_) return false;
  v.pos = bodyCentre(*bus_);
  gs::Vec2 f = flat(bus_->forward());
  v.forward = glm::length(f) > 1e-4f ? glm::normalize(f) : gs::Vec2(0, 1);
  v.speed = vp->forwardSpeed();
  v.steer = bridge->steerInput;
  v.clearAhead = clearAhead(*bus_);
  // Cars hold still while the bus stands beside them: after a wait, the bus edges past.
  constexpr int kWaitFrames = 300, kPassFrames = 240;
  blocked_ = std::isfinite(v.clearAhead) && std::abs(v.speed) < 0.3f ? blocked_ + 1 : 0;
  if (blocked_ > kWaitFrames) passing_ = kPassFrames, blocked_ = 0;
  if (passing_ > 0) --passing_, v.clearAhead = std::numeric_limits<float>::infinity();
  gs::SceneObject* bay = bayOf(gps_->Target.get());
  if (bay) buildRoute(*gps_, *bay, v);
  if (!bay && ModeSelection::FreeMoode) cruise(v);
  if (gs::SceneObject* marker = bay ? bay->findChild("Marker") : nullptr;
      marker && marker->activeInHierarchy())
    bayCentre_ = flat(marker->position());
  // A junction box a car is crossing: the bus waits at its edge rather than stopping across the
  // car's way out, where the car would wait for the bus and the bus for the car. A box that stays
  // full (a queue standing in it) is entered after a while all the same.
  constexpr int kBoxWaitFrames = 600, kBoxSkipFrames = 300;
  float box = boxSkip_ > 0 ? std::numeric_limits<float>::infinity() : boxAhead(v);
  if (boxSkip_ > 0) --boxSkip_;
  boxWait_ = std::isfinite(box) && std::abs(v.speed) < 0.3f ? boxWait_ + 1 : 0;
  if (boxWait_ > kBoxWaitFrames) boxSkip_ = kBoxSkipFrames, boxWait_ = 0;
  if (std::isfinite(box)) v.clearAhead = std::min(v.clearAhead, box + 3);
  return true;
}

// Metres from the bus's front to the edge of the junction box ahead when a route car crosses the
// box on the bus's way through it (not going the bus's way), else infinity. Once its front is in
// the box the bus is committed: the cars wait for it at the edge (DetectPlayerAhead).
float Autopilot::boxAhead(const autopilot::View& v) const {
  constexpr float kBox = 12.5f;   // metres from a node's centre to its stop lines
  constexpr float kLook = 20;     // metres before the edge from which the bus minds the box
  constexpr float kOnWay = 3.5f;  // metres from the bus's route line that a car is in its way
  const TownData* town = townData();
  if (!town || v.route.size() < 2) return std::numeric_limits<float>::infinity();
  gs::Vec2 front = v.pos + v.forward * (busLength_ * 0.5f);
  for (const RoadNode& node : town->nodes) {
    gs::Vec2 to = node.pos - front;
    float away = glm::length(to);
    if (away < kBox || away > kBox + kLook || glm::dot(to, v.forward) <= 0) continue;
    for (const gs::RouteMover* m : gs::RouteMover::all()) {
      gs::Vec2 p = flat(m->object().position());
      if (glm::length(p - node.pos) > kBox) continue;
      gs::Vec2 f = flat(m->object().forward());
      if (glm::length(f) < 1e-4f || glm::dot(glm::normalize(f), v.forward) > 0.7f) continue;
      if (autopilot::project(v.route, p).off < kOnWay) return away - kBox;
    }
  }
  return std::numeric_limits<float>::infinity();
}

// The route line's corners up to the bay's mouth, then a straight run in along the bay's axis so
// the bus stands square on the painted outline, and on past it for the look-ahead.
void Autopilot::buildRoute(const GPSSystem& gps, gs::SceneObject& bay, autopilot::View& v) {
  gs::SceneObject* marker = bay.findChild("Marker");
  if (!marker || !marker->activeInHierarchy()) return;
  gs::Vec2 centre = flat(marker->position());
  gs::Vec2 h = flat(marker->forward());
  if (glm::length(h) < 1e-4f) return;
  h = glm::normalize(h);
  const gs::Vec2 right{h.y, -h.x};
  const float half = busLength_ * 0.5f;
  const float entry = half + 22;  // where the bus leaves its lane for the bay
  const gs::Vec2 run[] = {centre - h * entry - right * 3.0f, centre - h * (half + 3), centre,
                          centre + h * 40.0f};
  float busAlong = glm::dot(v.pos - centre, h);
  // Points the bus has already passed would turn it round.
  auto ahead = [&](gs::Vec2 q) { return glm::dot(q - centre, h) >= busAlong + 2; };
  std::vector<gs::Vec2> way{v.pos};
  for (const gs::Vec3& p : gps.Path) {
    gs::Vec2 q = flat(p);
    if (glm::length(q - centre) < entry + 10) break;
    if (glm::length(q - v.pos) > 1.0f) way.push_back(q);
  }
  if (ahead(run[0])) way.push_back(run[0]);
  const TownData* town = townData();
  if (town && (!roads_ || roadsOf_ != town)) {
    roads_ = std::make_unique<RoadGraph>(*town);
    roadsOf_ = town;
  }
  v.route = town ? lanes_.route(way, *town, *roads_) : way;
  for (size_t i = 1; i < 4; ++i)
    if (i > 1 || ahead(run[i])) v.route.push_back(run[i]);
  v.stopIndex = static_cast<int>(v.route.size()) - 2;
}

// Free drive has no bay: the bus tours the town, straight on at every junction where a road goes
// on, else the gentlest turn, round at a dead end.
void Autopilot::cruise(autopilot::View& v) {
  const TownData* town = townData();
  if (!town) return;
  if (!roads_ || roadsOf_ != town) {
    roads_ = std::make_unique<RoadGraph>(*town);
    roadsOf_ = town;
  }
  v.route = lanes_.route(autopilot::tourAhead(v.pos, v.forward, *town, *roads_), *town, *roads_);
}

// Where the route's way on lies behind the bus, it turns round in legs on the paved strip of the
// road it stands on (its lanes and footpaths, less a margin), not on full lock over the verge.
autopilot::Command Autopilot::turnRound(const autopilot::View& v) {
  constexpr float kEdgeMargin = 0.3f;  // metres kept from the strip's edge
  constexpr int kAfterGivingUp = 900;  // frames the lane following has to find its own way round
  const TownData* town = townData();
  if (noTurn_ > 0) --noTurn_;
  if (!turn_.active() && noTurn_ == 0 && town && roads_ && autopilot::TurnRound::needed(v)) {
    RoadGraph::RoadHit hit = roads_->nearestRoad(v.pos);
    if (hit.road >= 0) {
      const Road& road = town->roads[static_cast<size_t>(hit.road)];
      float half = road.width() * 0.5f + road.pavementWidth - kEdgeMargin;
      turn_.begin(v, tuning_, busWidth_, {road.points, half, half});
      ++turnRounds;
    }
  }
  if (!turn_.active()) return {};
  autopilot::Command c = turn_.step(v);
  turnOverrun = std::max(turnOverrun, turn_.overrun());
  if (turn_.gaveUp()) noTurn_ = kAfterGivingUp;
  return c;
}

// A ray along the bumper's height: anything with a body of its own (a car, a barrier) counts;
// the town's fixed buildings do not, the route line keeps the bus clear of those.
float Autopilot::clearAhead(gs::SceneObject& bus) const {
  gs::PhysicsWorld* world = gs::PhysicsWorld::get();
  if (!world) return std::numeric_limits<float>::infinity();
  gs::Vec3 fwd = bus.forward();
  gs::Vec3 from = bus.position() + fwd * (busLength_ * 0.5f + 0.3f) + gs::Vec3(0, 1.0f, 0);
  gs::RaycastHit hit;
  if (!world->raycast(from, fwd, 45, hit)) return std::numeric_limits<float>::infinity();
  gs::SceneObject* other = hit.object ? hit.object : hit.collider;
  if (!other || other == &bus) return std::numeric_limits<float>::infinity();
  bool moving = other->getComponent<gs::RigidBody>() != nullptr || other->compareTag("trafic");
  return moving ? hit.distance : std::numeric_limits<float>::infinity();
}

// A bus that does not move while the accelerator is held has run into something: back off for
// two seconds, then try again.
autopilot::Command Autopilot::unstick(const autopilot::View& v, const autopilot::Command& c) {
  constexpr int kStuckFrames = 150, kBackFrames = 120, kBackFromCarFrames = 300;
  if (backing_ > 0) {
    --backing_;
    autopilot::Command back;
    back.brake = true;  // a standing bus reverses on the brake pedal
    back.wantedSpeed = -2;
    return back;
  }
  stuck_ = accelerate_ && c.accelerate && std::abs(v.speed) < 0.3f ? stuck_ + 1 : 0;
  if (stuck_ < kStuckFrames) return c;
  stuck_ = 0;
  // Against a car that waits for the bus to clear its way, the bus backs off far enough that the
  // car's look ahead no longer finds it, and the car goes first. A car turning across the bus's
  // lane can still see it after one back-off: stuck at the same place again, the bus backs off
  // further each time (up to four times as far).
  constexpr float kSamePlace = 8;  // metres
  retries_ = glm::length(v.pos - stuckAt_) < kSamePlace ? std::min(retries_ + 1, 3) : 0;
  stuckAt_ = v.pos;
  backing_ =
      (passing_ > 0 || std::isfinite(v.clearAhead) ? kBackFromCarFrames : kBackFrames) * (1 + retries_);
  return autopilot::Command{};  // let go of the accelerator first
}

// With the manual gearbox the brake pedal is the hand brake and reversing is a gear: the
// autopilot presses G (the selector's dim face) to engage reverse before backing off on the
// accelerator, and drive again before driving on, as a player would.
autopilot::Command Autopilot::shiftGears(gs::Input& in, GameControl& gc, const autopilot::Command& c) {
  if (Keys::savedTransmission() != Keys::manual) return c;
  autopilot::Command m = c;
  bool backing = c.brake && c.wantedSpeed < 0;
  if (backing) m.brake = false, m.accelerate = true;
  bool inDrive = gc.gearDrive && gc.gearDrive->activeSelf();
  if (m.accelerate && inDrive == backing)
    in.call(backing ? "GameControl.ReverseActivePress" : "GameControl.DriveGearActivePress");
  return m;
}

// Presses and releases only what changed, releases first: the pedal buttons' release handlers
// clear both pedals.
void Autopilot::apply(gs::Input& in, const autopilot::Command& c) {
  if (accelerate_ && !c.accelerate) in.call("GameControl.RaceButtonReleased");
  if (brake_ && !c.brake) in.call("GameControl.ReverseButtonReleased");
  if (handbrake_ && !c.handbrake) in.call("GameControl.BreakButtonReleased");
  if (!accelerate_ && c.accelerate) in.call("GameControl.RaceButtonPressed");
  if (!brake_ && c.brake) in.call("GameControl.ReverseButtonPressed");
  if (!handbrake_ && c.handbrake) in.call("GameControl.BreakButtonPressed");
  if (steer_ != c.steer) in.call("GameControl.SteerBtn", std::to_string(c.steer));
  accelerate_ = c.accelerate;
  brake_ = c.brake;
  handbrake_ = c.handbrake;
  steer_ = c.steer;
}
