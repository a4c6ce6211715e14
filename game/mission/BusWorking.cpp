/*
 * Runs a bus's mission from the physics callbacks: the tag of whatever it meets picks the
 * reaction, and longer reactions carry on through timed calls and routines. Parking is the main
 * path: four corner sensors fill park[], CheckComplete starts the bar, and a full bar leads to
 * CheckParkingCompletion, which freezes the bus and picks passengers. Boarding raises
 * passengersTotalCount while each PassengerController raises the shared passengerSittingCount;
 * once the two agree, checkpassengerSitting closes the doors and BackToControls releases the bus.
 * atStop spans that whole stretch.
 */
#include "game/mission/BusWorking.h"

#include <algorithm>
#include <functional>
#include <map>

#include "game/camera/CameraController.h"
#include "game/camera/GPSSystem.h"
#include "game/mission/PassengerController.h"
#include "game/mission/RoofRain.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/GameControl.h"
#include "game/play/LevelManager.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleManager.h"
#include "game/state/SoundManager.h"
#include "platform/anim/animator.h"
#include "platform/movers/waypoint_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"

GS_REGISTER(BusWorking)

void BusWorking::reflect(gs::Reflector<BusWorking>& r) {
  // The delayed calls below name their target by string, so a method passed to invoke or
  // invokeRepeating needs its handler entry here under the same spelling; rename both together.
  r.field("camcontrol", &BusWorking::camcontrol)
      .field("doors", &BusWorking::doors)
      .field("passengers", &BusWorking::passengers)
      .field("gPSSystem", &BusWorking::gPSSystem)
      .field("parkingbar", &BusWorking::parkingbar)
      .field("vehicleControls", &BusWorking::vehicleControls)
      .field("busdoorbtn", &BusWorking::busdoorbtn)
      .field("passengersTotalCount", &BusWorking::passengersTotalCount)
      .field("inBusPassengersTotalCount", &BusWorking::inBusPassengersTotalCount)
      .field("gamecond", &BusWorking::gamecond)
      .field("TurnArround", &BusWorking::TurnArround)
      .field("controller", &BusWorking::controller)
      .field("fuelBars", &BusWorking::fuelBars)
      .field("time", &BusWorking::time)
      .field("SpeedUppassengers", &BusWorking::SpeedUppassengers)
      .field("MiniMap", &BusWorking::MiniMap)
      .field("sound", &BusWorking::sound)
      .field("rainEffect", &BusWorking::rainEffect)
      .field("directionalLight", &BusWorking::directionalLight)
      .field("warningText", &BusWorking::warningText)
      .field("camDistance", &BusWorking::camDistance)
      .field("camHeight", &BusWorking::camHeight)
      .field("Hands", &BusWorking::Hands)
      .field("Character", &BusWorking::Character)
      .field("parkingcomplete", &BusWorking::parkingcomplete)
      .field("parkingCompletedCheck", &BusWorking::parkingCompletedCheck)
      .field("checkDirection", &BusWorking::checkDirection)
      .field("taskTotal", &BusWorking::taskTotal)
      .field("rand", &BusWorking::rand)
      .field("passengerLoaded", &BusWorking::passengerLoaded)
      .global("passengerSittingCount", &BusWorking::passengerSittingCount)
      .global("passengerStandingCount", &BusWorking::passengerStandingCount)
      .handler("checkpassengerSitting", &BusWorking::checkpassengerSitting)
      .handler("BackToControls", &BusWorking::BackToControls)
      .handler("SetFuelBar", &BusWorking::SetFuelBar)
      .handler("CheckComplete", &BusWorking::CheckComplete)
      .handler("GameComplete", &BusWorking::GameComplete)
      .handler("miniMapDelay_Off", &BusWorking::miniMapDelay_Off)
      .handler("seatLatecomers", &BusWorking::seatLatecomers);
}

namespace {

void show(const gs::Ref<gs::SceneObject>& o, bool shown) {
  if (o) o->setActive(shown);
}

// Accepts a null object and one without an Animator, which is why callers can pass child(0)
// without a check.
void setBool(gs::SceneObject* o, const char* param, bool v) {
  if (auto* a = o ? o->getComponent<gs::Animator>() : nullptr) a->setBool(param, v);
}

// The bar's fill: its child "Fill" in front of the track, or the bar itself.
gs::Image* barImage(const gs::Ref<gs::SceneObject>& bar) {
  if (!bar) return nullptr;
  gs::SceneObject* fill = bar->findChild("Fill");
  return (fill ? fill : bar.get())->getComponent<gs::Image>();
}

// The passengers' own component is reached through its reflection table, so the bus needs no
// more of it than the names of two flags.
struct NoRefs : gs::RefResolver {
  // Writing a bool involves no scene reference, so there is nothing to defer.
  void defer(const std::string&, std::function<std::string(gs::SceneObject*)>) override {}
};
// Looks the flag up by its reflected name. A person without the component, or a name missing from
// PassengerController::reflect, is skipped silently, so a renamed flag would fail without an
// error.
void setPassengerFlag(gs::SceneObject* person, const char* flag) {
  gs::Component* c = person ? person->getComponent("PassengerController") : nullptr;
  const gs::FieldInfo* f = c ? c->type().field(flag) : nullptr;
  if (!f) return;
  NoRefs none;
  f->set(*c, gs::Value(true), none);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void BusWorking::onEnable() {
  // The listener captures this, so onDisable has to remove it before the bus goes away.
  GameControl::BusDoorEvent.add(this, [this](bool open) { OpenDoor(open); });
}

void BusWorking::onDisable() { GameControl::BusDoorEvent.remove(this); }

void BusWorking::start() {
  // passengerSittingCount is static and outlives the bus, so a count left from an earlier level
  // must be cleared or it would be compared with this level's boardings.
  passengersTotalCount = 0;
  passengerSittingCount = 0;
  passengers = object().findChild("passengers");
}

// ---------------------------------------------------------------------------------------------
// Volumes and collisions by tag

void BusWorking::onTriggerEnter(gs::SceneObject& other) {
  // Built once and shared by every bus, so the entries take the bus as an argument instead of
  // capturing one. A tag that is not listed does nothing.
  static const std::map<std::string, std::function<void(BusWorking&, gs::SceneObject&)>> table = {
      {"passenger", [](BusWorking& b, gs::SceneObject& o) { b.passengerTouched(o); }},
      {"pumpparking", [](BusWorking& b, gs::SceneObject& o) { b.fuelStop(o); }},
      {"checkdirection", [](BusWorking& b, gs::SceneObject& o) { b.directionEntered(o); }},
      {"water",
       [](BusWorking& b, gs::SceneObject&) {
         if (b.gamecond) b.gamecond->failBecause("The bus drove into the water.");
       }},
      {"rain", [](BusWorking& b, gs::SceneObject&) { b.rain(true); }},
      {"checkpost",
       [](BusWorking&, gs::SceneObject& o) {
         gs::logf("checkpost trigger : ", o.name());
         setBool(o.child(0), "isclose", false);
         setBool(o.child(0), "isopen", true);
       }},
      {"checkpostarmy", [](BusWorking& b, gs::SceneObject& o) { b.salute(o); }},
  };
  if (auto it = table.find(other.tag()); it != table.end()) it->second(*this, other);
}

static int cornerIndex(const std::string& tag) {
  static const std::map<std::string, int> corners = {{"park1", 0}, {"park2", 1}, {"park3", 2}, {"park4", 3}};
  auto it = corners.find(tag);
  return it == corners.end() ? -1 : it->second;
}

// Corners count only while checkDirection holds, that is after the bus entered the direction
// volume facing the right way and has not left it.
void BusWorking::onTriggerStay(gs::SceneObject& other) {
  int corner = cornerIndex(other.tag());
  // A bay next to (or on) the one the bus stands in waits until the player has the bus back.
  if (corner >= 0 && checkDirection && !atStop) cornerStay(corner, other);
}

void BusWorking::onTriggerExit(gs::SceneObject& other) {
  const std::string& tag = other.tag();
  // Leaving a corner is handled even when entering it was ignored, so no flag or half-filled bar
  // stays behind.
  if (int corner = cornerIndex(tag); corner >= 0) return cornerExit(corner);
  if (tag == "checkdirection") {
    show(TurnArround, false);
    checkDirection = false;
  } else if (tag == "rain") {
    rain(false);
  } else if (tag == "checkpostarmy" && sound) {
    sound->CheckPostSound(false);
  }
}

void BusWorking::onCollisionEnter(const gs::Collision& c) {
  if (!c.other || !c.other->compareTag("armedperson")) return;
  // Dropping the tag makes a second bump against the same soldier fall out at the check above, so
  // the failure is reported once.
  c.other->setTag("Untagged");
  if (auto* mover = c.other->getComponent<gs::WaypointMover>()) mover->stop();  // falls where it stood
  setBool(c.other, "isdead", true);
  show(warningText, true);
  if (gamecond) gamecond->failBecause("You hit a soldier at the checkpost.");
}

// Contact means two things. Above kMovingSpeed it is an accident and fails the level; at rest it
// is boarding, accepted only after a bay has been completed and until the boarding is done.
void BusWorking::passengerTouched(gs::SceneObject& person) {
  auto* body = getComponent<gs::RigidBody>();
  if (body && glm::length(body->velocity()) > kMovingSpeed) {
    person.setTag("Untagged");
    show(warningText, true);
    if (gamecond) gamecond->failBecause("You hit a passenger while the bus was moving.");
    return;
  }
  if (!parkingCompletedCheck || passengerLoaded) return;
  board(person);
}

// Rides with the bus from now on and cannot count twice.
void BusWorking::board(gs::SceneObject& person) {
  // The new tag keeps the person from matching "passenger" in onTriggerEnter again, and
  // DriveScorer looks for that tag among the children of passengers to tell whether anyone is
  // aboard. checkPassengers lets the first boarder alone start the once-a-second check; another
  // start would run it twice.
  setPassengerFlag(&person, "isInBus");
  person.setParent(passengers.get());
  person.setTag("inbuspassenger");
  ++passengersTotalCount;
  if (checkPassengers) return;
  checkPassengers = true;
  invokeRepeating("checkpassengerSitting", 1, 1);
}

void BusWorking::fuelStop(gs::SceneObject& pump) {
  if (VehicleManager::vehicleManager) VehicleManager::vehicleManager->StopVehicle(true);
  pump.setActive(false);  // each pump serves once per level
  auto* bars = fuelBars ? fuelBars->getComponent<gs::Animator>() : nullptr;
  // Without an animated panel there is nothing to wait for, so the refill happens at once.
  if (!bars) return SetFuelBar();
  bars->setBool("open", true);
  // The length of the panel's state before the "open" change takes effect.
  invoke("SetFuelBar", bars->currentStateLength());
}

void BusWorking::SetFuelBar() {
  if (time) time->ResetTime();
}

void BusWorking::salute(gs::SceneObject& soldier) {
  setBool(&soldier, "salute", true);
  startRoutine(disableAnim(&soldier));
  if (sound) sound->CheckPostSound(true);
}

// The soldier is taken by value as a handle because the routine outlives the call. It is read
// again after the wait, and setBool copes if the soldier is gone by then.
gs::Routine BusWorking::disableAnim(gs::Ref<gs::SceneObject> soldier) {
  auto* a = soldier ? soldier->getComponent<gs::Animator>() : nullptr;
  co_await gs::waitSeconds(a ? a->currentClipCount() : 1);
  setBool(soldier.get(), "salute", false);
}

void BusWorking::rain(bool inside) {
  // The opposite flag is cleared before the wanted one is set, so the light's animator never holds
  // both as true.
  setBool(directionalLight.get(), inside ? "islight" : "isdim", false);
  setBool(directionalLight.get(), inside ? "isdim" : "islight", true);
  show(rainEffect, inside);
  if (auto* roof = object().getComponentInChildren<RoofRain>()) roof->setRaining(inside);
}

// ---------------------------------------------------------------------------------------------
// Doors and passengers

void BusWorking::OpenDoor(bool temp) {
  // Driven by BusDoorEvent: true opens, false closes. Each door's animator sits on the first child
  // of the door object, not on the door itself.
  if (!temp && sound) sound->BusDoorOpenSound(false);
  if (!doors) return;
  for (auto* door : doors->children()) {
    setBool(door->child(0), temp ? "doorclose" : "dooropen", false);
    setBool(door->child(0), temp ? "dooropen" : "doorclose", true);
  }
}

void BusWorking::selectPassengers() {
  gs::logf("vehicle no : ", VehicleManager::vNo);
  gs::SceneObject* group = passengers.get();
  // People already aboard take precedence: they are the ones picked at this stop. Only an empty
  // bus draws on the stop's own groups, one child per bus model, indexed by vNo. Activating the
  // group also enables its PassengerControllers, which is when they subscribe to the door event.
  if (!group || group->childCount() == 0) {
    group = stationPassengers ? stationPassengers->child(static_cast<size_t>(VehicleManager::vNo)) : nullptr;
    if (group) group->setActive(true);  // the stop's group for this bus model
  }
  if (!group) return;
  int n = static_cast<int>(group->childCount());
  rand = gs::Random::range(3, n + 1);  // 3 to the whole group; a group of three or fewer boards whole
  chosen.clear();
  // Picks come from the front of the group: with 8 people and a draw of 5, children 0 to 4 get
  // ActiveNow and the other three ignore the doors. The min guards groups smaller than the lowest
  // draw of 3.
  for (int i = 0; i < std::min(rand, n); ++i) {
    setPassengerFlag(group->child(static_cast<size_t>(i)), "ActiveNow");
    chosen.emplace_back(group->child(static_cast<size_t>(i)));
  }
  show(busdoorbtn, true);
  if (!passengerLoaded) invoke("seatLatecomers", kSeatDeadline);
}

// A passenger held up on its way in (blocked, or its path never reaches the seat event) would
// keep the controls hidden for good: once the deadline passes it is put in its seat.
void BusWorking::seatLatecomers() {
  if (passengerLoaded) return;
  // Boarding comes before seating so that the person is counted on both sides. With five boarded
  // and four seated, the one stuck in the aisle is only seated, the counts become 5 and 5, and the
  // next check passes.
  for (auto& ref : chosen) {
    auto* person = ref.get();
    auto* pc = person ? person->getComponent<PassengerController>() : nullptr;
    if (!pc || pc->seated()) continue;
    if (!person->compareTag("inbuspassenger")) board(*person);
    pc->seatAtOnce();
  }
}

void BusWorking::checkpassengerSitting() {
  // Four boarded and three seated keeps waiting. The test for more than zero stops 0 == 0 from
  // passing as a finished boarding.
  if (passengersTotalCount != passengerSittingCount || passengersTotalCount <= 0) return;
  // Both counts restart together, since one left over would unbalance the next comparison.
  passengersTotalCount = passengerSittingCount = 0;
  invoke("BackToControls", 4);
  checkPassengers = false;
  passengerLoaded = true;
  GameControl::BusDoorEvent.raise(false);
  cancelInvoke("checkpassengerSitting");
  gs::Time::setTimeScale(1);
}

void BusWorking::BackToControls() {
  gs::logLine("Back to controls");
  // From here the bays react again; until now onTriggerStay ignored their corners.
  atStop = false;
  show(vehicleControls, true);
  freeze(false);
  if (controller) {
    controller->BreakButtonPressed();
    controller->BreakButtonReleased();
  }
  if (camcontrol) camcontrol->ResetCamPosition();
  show(MiniMap, true);
  show(SpeedUppassengers, false);
  gs::Time::setTimeScale(1);
}

void BusWorking::freeze(bool frozen) {
  if (auto* body = getComponent<gs::RigidBody>()) body->setFreezeAll(frozen);
}

// ---------------------------------------------------------------------------------------------
// Parking bays

void BusWorking::directionEntered(gs::SceneObject& volume) {
  // A positive dot product means the headings are less than 90 degrees apart: at 60 degrees it is
  // 0.5 and the bay accepts the bus, at 120 degrees it is -0.5 and the turn-around sign shows.
  if (glm::dot(object().forward(), volume.forward()) > 0)
    checkDirection = true;
  else
    show(TurnArround, true);
}

void BusWorking::cornerStay(int corner, gs::SceneObject& sensor) {
  park[corner] = true;
  // CheckComplete may start the fill before parkingobj is set below. That works because the fill
  // waits at least a frame before CheckParkingCompletion reads it. The sensor's parent is the
  // corner group, and that group's parent is the bay.
  CheckComplete();
  gs::SceneObject* group = sensor.parent();
  parkingobj = group ? group->parent() : nullptr;
}

// One corner leaving undoes the whole attempt: the fill routine stops and the bar empties, so
// parking again starts from zero.
void BusWorking::cornerExit(int corner) {
  park[corner] = false;
  parkingcomplete = false;
  stopAllRoutines();
  show(parkingbar, false);
  if (auto* img = barImage(parkingbar)) img->setFillAmount(0);
}

void BusWorking::CheckComplete() {
  // parkingcomplete stays true while the bar fills, so the corner reports that keep arriving
  // cannot start a second fill.
  if (!std::all_of(std::begin(park), std::end(park), [](bool p) { return p; }) || parkingcomplete) return;
  std::fill(std::begin(park), std::end(park), false);  // the stays of the next steps set them again
  parkingcomplete = parkingCompletedCheck = true;
  gs::logLine("completeeeee");
  startRoutine(ParkingBarFillUp());
}

// The fill runs on game time, 3 a second (a twentieth a frame at 60 fps): from empty, the bay
// completes about 0.32 s after the bar shows (the 19th frame at 60 fps, the 10th at 30 fps).
gs::Routine BusWorking::ParkingBarFillUp() {
  constexpr float kFillPerSecond = 3.0f;
  constexpr float kFull = 0.9f - 1e-4f;  // nine tenths, whatever the float sum's rounding
  gs::logLine("ParkingBarFillUp");
  show(parkingbar, true);
  co_await gs::nextFrame();
  for (;;) {
    auto* img = barImage(parkingbar);
    // Without a bar image the loop ends at once and the bay still completes.
    if (!img || img->fillAmount >= kFull) break;
    img->fillAmount += kFillPerSecond * gs::Time::deltaTime();
    co_await gs::nextFrame();
  }
  CheckParkingCompletion();
}

void BusWorking::CheckParkingCompletion() {
  gs::SceneObject* bayObj = parkingobj.get();
  if (!bayObj) return;
  // The count goes up before the comparison: with TotalsParking at 2, the first bay gives 1 and
  // the level goes on, the second gives 2 and GameComplete follows after a delay of 10.
  if (LevelManager::TotalsParking == ++taskTotal) invoke("GameComplete", 10);
  if (auto* corners = bayObj->child(0)) engine().destroy(corners);  // the bay cannot complete again
  if (auto* marker = bayObj->child(1)) marker->setActive(false);
  // The next bay is the second child of this bay's parent. At the end of the chain it is null, and
  // the GPS target is cleared with it.
  gs::SceneObject* next = bayObj->parent() ? bayObj->parent()->child(1) : nullptr;
  if (next) next->setActive(true);
  if (gPSSystem) gPSSystem->Target = next;
  if (auto* box = bayObj->getComponent<gs::BoxCollider>()) box->setEnabled(false);
  parkingcomplete = false;
  atStop = true;
  show(vehicleControls, false);
  // Has to be set before selectPassengers, which takes the waiting group from it.
  stationPassengers = bayObj->findChild("passengers");
  freeze(true);
  if (auto* img = barImage(parkingbar)) img->setFillAmount(0);
  show(parkingbar, false);
  if (camcontrol) camcontrol->SetDoorCam();
  // Picking precedes the door call because PassengerController::MoveNow ignores anyone whose
  // ActiveNow is not yet set.
  selectPassengers();
  if (GameControl::gameController) GameControl::gameController->BusDoor();
  // Hiding the map cannot overtake BackToControls showing it: the seating check first runs 1 after
  // a boarding and then waits another 4.
  invoke("miniMapDelay_Off", 1.5f);
}

void BusWorking::GameComplete() {
  if (gamecond) gamecond->LevelComplete();
}

void BusWorking::miniMapDelay_Off() { show(MiniMap, false); }
