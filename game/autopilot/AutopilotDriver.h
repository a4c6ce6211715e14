#pragma once
// The autopilot's decision, apart from the scene so it can be tested and measured alone: from
// where the bus is, how fast it goes and the route ahead, which of the player's controls to hold.
// Positions are on the ground plane: x is the world's x, y the world's z.
#include <limits>
#include <vector>

#include "platform/core/math.h"

namespace autopilot {

// What a driver knows of the bus it drives; read from the bus itself.
struct Tuning {
  float wheelbase = 5;       // metres between the axles
  float maxSteerDeg = 32;    // wheel angle at full steer
  float length = 11;         // metres, bumper to bumper
  float cruise = 12;         // m/s on a straight road
  float decel = 1.5f;        // m/s² the driver plans to brake with
  float cornerAccel = 1.6f;  // m/s² of sideways pull the driver accepts in a corner
  // Cruise and braking from the bus's top speed (km/h), brake force (N) and mass (kg).
  static Tuning fromBus(float wheelbase, float maxSteerDeg, float length, float maxSpeedKmh, float brakeForce,
                        float mass);
};

struct View {
  gs::Vec2 pos{0};              // the bus's centre
  gs::Vec2 forward{0, 1};       // unit heading
  float speed = 0;              // m/s along the heading, negative backwards
  float steer = 0;              // the steer input the controls hold now, -1..1
  std::vector<gs::Vec2> route;  // from near the bus to past the stop
  int stopIndex = -1;           // route point to stop the bus's centre on, -1: none
  float clearAhead = std::numeric_limits<float>::infinity();  // metres free in front of the bumper
};

// The controls as a player holds them: steering buttons and pedals.
struct Command {
  int steer = 0;  // -1 left button, +1 right button, 0 neither
  bool accelerate = false;
  bool brake = false;  // the brake pedal; it reverses once the bus stands
  bool handbrake = false;
  float wantedSpeed = 0;  // m/s, for logs and tests
  float wantedSteer = 0;  // -1..1
  float toStop = 0;       // metres along the route to the stop point (negative: past it)
};

Command decide(const View& v, const Tuning& t);

// Where a point lies along a polyline: the arc length of its nearest point and the distance to it.
struct Projection {
  float along = 0;
  float off = 0;
  int segment = 0;
};
Projection project(const std::vector<gs::Vec2>& line, gs::Vec2 p);
// The point at arc length s (clamped to the line's ends).
gs::Vec2 pointAt(const std::vector<gs::Vec2>& line, float s);
// Arc length from the start to vertex i.
float arcTo(const std::vector<gs::Vec2>& line, int i);

}  // namespace autopilot
