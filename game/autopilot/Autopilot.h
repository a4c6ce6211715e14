#pragma once
// The bot that plays a gameplay level as a player would: it reads the screen's state (dialogs,
// the route line, the bay marker, the speedometer) and presses the HUD's own buttons through
// their handlers. It never moves the bus or writes game state. Outside the gameplay scene it
// waits. It lives on an object that survives scene loads, and acts in the input phase of each
// frame, where a finger or a key would, so a recording of its presses replays exactly.
#include <memory>
#include <vector>

#include "game/autopilot/AutopilotDriver.h"
#include "game/autopilot/LaneRoute.h"
#include "game/autopilot/TurnRound.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"

class GameControl;

class GPSSystem;
class BusWorking;
namespace gs {
class VehiclePhysics;
}

class Autopilot : public gs::Component, public gs::Input::Source {
  GS_COMPONENT(Autopilot)
 public:
  static void reflect(gs::Reflector<Autopilot>& r);
  // Read by watches and the level proof.
  float wantedSpeed = 0;
  float toStop = 0;
  // Metres from the bay's centre to the bus's body centre where it stopped for boarding, the
  // worst of the level.
  float stopError = 0;
  // Turns round driven in this level, and the metres by which the bus's corners went beyond the
  // road's paved strip in them, the most (0: every turn stayed on the road).
  int turnRounds = 0;
  float turnOverrun = 0;

  void onEnable() override;
  void onDisable() override;
  void poll(gs::Input& in) override;
  // A script takes the wheel for a while (a rough stretch for the driving score's test) and gives
  // it back: hands off lets go of every button the bot holds and leaves the bus to the script.
  void HandsOff() { handsOff_ = true; }
  void HandsOn() { handsOff_ = false; }

 private:
  bool answerDialogs(gs::Input& in, GameControl& gc);
  bool observe(GameControl& gc, autopilot::View& v);
  void buildRoute(const GPSSystem& gps, gs::SceneObject& bay, autopilot::View& v);
  float clearAhead(gs::SceneObject& bus) const;
  float boxAhead(const autopilot::View& v) const;
  void apply(gs::Input& in, const autopilot::Command& c);
  void forget();
  autopilot::Command unstick(const autopilot::View& v, const autopilot::Command& c);
  autopilot::Command shiftGears(gs::Input& in, GameControl& gc, const autopilot::Command& c);
  void cruise(autopilot::View& v);
  autopilot::Command turnRound(const autopilot::View& v);

  gs::Ref<gs::SceneObject> bus_;
  // Found once with the bus: both are read every frame.
  gs::Ref<BusWorking> work_;
  gs::Ref<gs::VehiclePhysics> physics_;
  gs::Ref<GPSSystem> gps_;
  std::unique_ptr<RoadGraph> roads_;
  const TownData* roadsOf_ = nullptr;
  autopilot::LanePlanner lanes_;
  autopilot::Tuning tuning_;
  autopilot::TurnRound turn_;
  float busLength_ = 10, busWidth_ = 2.5f;
  int steer_ = 0;
  int stuck_ = 0, backing_ = 0;  // frames
  // Stuck again where the last back-off began: each retry there backs off further.
  int retries_ = 0;
  gs::Vec2 stuckAt_{1e9f, 1e9f};
  int blocked_ = 0, passing_ = 0;  // frames
  int boxWait_ = 0, boxSkip_ = 0;
  int noTurn_ = 0;  // frames before another turn round may start, after one that gave up  // frames waited at
                    // a junction box's edge, and ignoring it after
  bool accelerate_ = false, brake_ = false, handbrake_ = false;
  gs::Vec2 bayCentre_{0};  // of the bay the bus drives to
  bool parked_ = false;
  bool handsOff_ = false;
};
