#pragma once
// Drives a car kinematically round a closed loop of waypoints (a lane of the road network): stop,
// resume and change speed, with 0 holding the car where it is. Cars on routes keep a gap to any
// other route car in front of them, so a queue forms instead of an overlap, also across routes
// that share a lane or cross at a junction.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/movers/loop_path.h"
#include "platform/scene/reflect.h"

namespace gs {

struct RouteAgent;  // a car on the road for the gap rule (route_mover.cpp)

class RouteMover : public Component {
  GS_COMPONENT(RouteMover)
 public:
  ~RouteMover() override;
  static void reflect(Reflector<RouteMover>& r);
  std::vector<Vec3> points;  // closed loop in world space, point 0 follows the last
  float speed = 10;          // the speed setting, m/s of scaled game time (0 holds the car)
  float startDistance = 0;   // metres along the loop where the car starts
  float gap = 3;             // free metres kept to the car ahead
  float length = 4.5f;       // the car's own length, metres
  float acceleration = 3;    // m/s² when pulling away

  void stop() { moving_ = false; }
  void resume() { moving_ = true; }
  void changeSpeed(float s) { speed = s; }
  bool moving() const { return moving_; }
  // What the car does this frame, m/s: 0 while stopped, held or queued.
  float currentSpeed() const { return current_; }
  // Metres along the loop, and the loop's length.
  float distance() const { return s_; }
  float loopLength() const { return path_.length(); }
  // The point and direction of travel at a distance along the loop.
  Vec3 pointAt(float d) const;
  Vec3 directionAt(float d) const;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  uint64_t order() const { return order_; }
  // The route cars of the running engine (enabled ones), for the gap rule and tests.
  static const std::vector<RouteMover*>& all();

 private:
  void prepare();
  void place();
  float clearAhead() const;
  bool blocks(const SceneObject& other, float otherLength, uint64_t otherOrder, float& along) const;
  LoopPath path_;
  mutable size_t segment_ = 0;  // where the last point along the loop was found
  // The parent's inverse world matrix as of its pose version.
  Mat4 parentInverse_{1};
  Ref<SceneObject> invParent_;
  uint64_t invVersion_ = 0;
  // The grid cells round the car's cell, found once while it stays in that cell and no cell is
  // added (cells are never taken out, so the pointers stay good).
  mutable std::array<const std::vector<RouteAgent>*, 9> near_{};
  mutable int nearX_ = 0, nearZ_ = 0;
  mutable size_t nearCells_ = ~size_t{0};
  float s_ = 0, current_ = 0;
  bool moving_ = true, prepared_ = false;
  uint64_t order_ = 0;  // enable order: who yields at a merge or crossing
};

// Any other car the route cars must queue behind rather than drive through (a kit car).
class TrafficObstacle : public Component {
  GS_COMPONENT(TrafficObstacle)
 public:
  ~TrafficObstacle() override;
  static void reflect(Reflector<TrafficObstacle>& r);
  float length = 4.5f;  // metres
  void onEnable() override;
  void onDisable() override;
};

}  // namespace gs
