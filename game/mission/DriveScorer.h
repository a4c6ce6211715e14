#pragma once
// Watches the player's bus for the driving score: the push its passengers feel (braking,
// cornering, jerks, kerbs) from the bus's own body, the stop lines it crosses on red, what it runs
// into and how long it keeps to the oncoming lane. It only counts, into DrivingScore::attempt();
// it never touches the bus.
#include <vector>

#include "game/content/TownData.h"
#include "game/state/DrivingScore.h"
#include "platform/scene/scene.h"

class BusWorking;

class DriveScorer : public gs::Component {
  GS_COMPONENT(DriveScorer)
 public:
  static void reflect(gs::Reflector<DriveScorer>& r);
  // The roads whose oncoming lane counts as the wrong side (two lanes or more).
  struct Lane {
    std::vector<gs::Vec2> points;  // centreline
    float halfWidth = 3.5f;        // kerb to centreline, metres
    float length = 0;
  };
  std::vector<Lane> roads;
  void setRoads(const TownData& town);

  void onEnable() override;
  void physicsStep() override;
  void onTriggerEnter(gs::SceneObject& other) override;
  void onCollisionEnter(const gs::Collision& c) override;

  // Points so far, for watches: what the attempt would score if it ended now.
  DriveScore now() const { return scoreOf(DrivingScore::attempt()); }

 private:
  bool passengersAboard() const;
  void feel(const gs::Vec3& v, float dt);
  void checkLane(const gs::Vec3& pos, const gs::Vec3& forward);
  // An excursion past a limit counts once; it counts again after falling back below 70 % of it.
  static void excursion(float value, float limit, bool& over, int& count);

  gs::Ref<BusWorking> work_;
  gs::Vec3 lastVelocity_{0}, push_{0}, lastPush_{0};
  float jerk_ = 0;
  bool hasLast_ = false;
  double settledAt_ = 0;
  bool braking_ = false, turning_ = false, jerking_ = false, bumping_ = false;
  gs::Ref<gs::SceneObject> lastContact_;
  double lastContactAt_ = -1e9;
  int laneStep_ = 0;
  static constexpr double kSettleSeconds = 1.5;
  static constexpr int kLaneEvery = 5;  // physics steps between two lane checks
};
