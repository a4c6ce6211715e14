#pragma once
// The garage's buses (content/buses.json), in garage order. Local positions are metres in the
// bus's frame: x right, y up, z forward, origin at the centre of the footprint on the ground.
#include <algorithm>
#include <string>
#include <vector>

#include "game/content/ContentReader.h"

struct BusDoor {
  gs::Vec3 pos;
  float width = 1.1f, height = 2.1f;
  std::string side;                   // "right" or "left"
  std::string openParam, closeParam;  // animation parameters: "dooropen", "doorclose"
  float seconds = 1.2f;               // length of the door animation
};

// A named camera position under the bus's "campos": by index 0 chase pivot, 1 cockpit, 2 door
// view, 4 turning view; every one is a step of the camera button.
struct CamView {
  std::string name;
  gs::Vec3 pos;
  float heading = 0, pitch = 0;  // degrees
};

struct GarageStats {
  float speed = 0, handling = 0, braking = 0, capacity = 0;  // bars, 0..1
};

struct BusData {
  std::string id, name;
  float length = 10, width = 2.5f, height = 3;
  float mass = 8000;          // kg
  float engineForce = 12000;  // N at the wheels
  float brakeForce = 16000;   // N
  float maxSpeedKmh = 80;
  float steerMaxDeg = 35;
  float wheelbase = 5, track = 2.2f, wheelRadius = 0.5f;
  float stabilityRatio = 0.35f;
  float rollInfluence = 0.15f;            // 0..1: how much of the sideways grip leans the body
  float centreOfMassHeight = 0.9f;        // m above the bus's floor origin
  float camDistance = 15, camHeight = 5;  // chase camera
  std::vector<BusDoor> doors;
  gs::Vec3 driverSeat;
  bool hasDriver = false;
  gs::Vec3 steeringWheel;
  float steeringWheelRadius = 0.23f, steeringWheelTiltDeg = 35;
  bool hasSteeringWheel = false;
  std::vector<gs::Vec3> seats;
  std::vector<gs::Vec3> backlights;
  std::vector<gs::Vec3> signalsLeft, signalsRight;  // "carsignals"
  std::string engineSound, hornSound;               // "Audio"
  float idleRpm = 700, maxRpm = 3000;
  bool hasAudio = false;
  std::vector<CamView> campos;
  GarageStats garage;
  std::string bodyColour, stripeColour, windowColour;
  std::string style = "city";  // the body's silhouette: one of kBusStyles
};

// "minibus", "city", "coach", "army".
extern const std::vector<std::string> kBusStyles;

// A seat's width across the bus, metres.
constexpr float kSeatWidth = 0.46f;
// Where seat i stands: its content point pulled in, where needed, so the whole seat (and the
// passenger on it) stays inside the side walls.
inline gs::Vec3 seatPlace(const BusData& b, size_t i) {
  gs::Vec3 s = b.seats[i];
  float limit = b.width * 0.5f - 0.1f - kSeatWidth * 0.5f;
  s.x = s.x < 0 ? std::max(s.x, -limit) : std::min(s.x, limit);
  return s;
}

struct BusesData {
  std::string file;
  std::vector<BusData> buses;
};

BusesData readBuses(const gs::Value& doc, const std::string& file);
BusesData loadBusesFile(const std::string& path);
