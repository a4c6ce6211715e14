/*
 * Turns the buses document into BusData records, one for each entry and in file order, which other
 * content refers to by index. The file is parsed, wrapped in one ContentReader, and each bus is
 * read through child readers that share its record of requested members. The check for unknown
 * members must come after all the reading, or fields not yet read would be refused. A missing
 * required field throws, so no partly read list is returned.
 */
#include "game/content/BusesData.h"

// The error text in readBus repeats these names by hand, so a new style must be added there too.
const std::vector<std::string> kBusStyles = {"minibus", "city", "coach", "army"};

namespace {

std::vector<gs::Vec3> readPoints3(const ContentReader& r, const std::string& key) {
  std::vector<gs::Vec3> out;
  for (auto& p : r.optList(key)) out.push_back(p.vec3());
  return out;
}

// Absent parts are not an error here: lists stay empty and the has flags false, for busParts to
// report. A part that is present must have its required members.
void readParts(const ContentReader& r, BusData& b) {
  // The values follow BusDoor's member order. Without "animation" both parameter names stay empty.
  for (auto& d : r.optList("doors")) {
    BusDoor door{d.vec3("pos"), d.num("width", 1.1f), d.num("height", 2.1f), d.str("side", "right"), "", "",
                 1.2f};
    if (d.has("animation")) {
      auto a = d.field("animation");
      door.openParam = a.str("open");
      door.closeParam = a.str("close");
      door.seconds = a.num("seconds", 1.2f);
    }
    b.doors.push_back(door);
  }
  // The single = is meant: it stores the flag and tests it at once.
  if ((b.hasDriver = r.has("driver"))) b.driverSeat = r.field("driver").vec3("seat");
  if ((b.hasSteeringWheel = r.has("steeringWheel"))) {
    auto w = r.field("steeringWheel");
    b.steeringWheel = w.vec3("pos");
    b.steeringWheelRadius = w.num("radius", 0.23f);
    b.steeringWheelTiltDeg = w.num("tiltDeg", 35);
  }
  b.seats = readPoints3(r, "seats");
  b.backlights = readPoints3(r, "backlights");
  if (r.has("carsignals")) {
    auto s = r.field("carsignals");
    b.signalsLeft = readPoints3(s, "left");
    b.signalsRight = readPoints3(s, "right");
  }
  if ((b.hasAudio = r.has("audio"))) {
    auto a = r.field("audio");
    b.engineSound = a.str("engine");
    b.hornSound = a.str("horn", "horn");
    b.idleRpm = a.num("idleRpm", 700);
    b.maxRpm = a.num("maxRpm", 3000);
  }
  for (auto& c : r.optList("campos"))
    b.campos.push_back({c.str("name"), c.vec3("pos"), c.num("heading", 0), c.num("pitch", 0)});
}

BusData readBus(const ContentReader& r) {
  BusData b;
  b.id = r.str("id");
  b.name = r.str("name", b.id);
  b.length = r.num("length");
  b.width = r.num("width");
  b.height = r.num("height");
  b.mass = r.num("mass");
  b.engineForce = r.num("engineForce");
  b.brakeForce = r.num("brakeForce");
  b.maxSpeedKmh = r.num("maxSpeedKmh");
  b.steerMaxDeg = r.num("steerMaxDeg");
  b.wheelbase = r.num("wheelbase");
  // The fallback needs the width read above: 2.5 m gives a track of 2.2 m.
  b.track = r.num("track", b.width - 0.3f);
  b.wheelRadius = r.num("wheelRadius", 0.5f);
  b.stabilityRatio = r.num("stabilityRatio", 0.35f);
  b.rollInfluence = r.num("rollInfluence", 0.15f);
  b.centreOfMassHeight = r.num("centreOfMassHeight", 0.9f);
  b.camDistance = r.num("camDistance");
  b.camHeight = r.num("camHeight");
  readParts(r, b);
  auto g = r.field("garage");
  b.garage = {g.num("speed"), g.num("handling"), g.num("braking"), g.num("capacity")};
  // The default colours apply only inside a "colours" object; without one, all three strings stay
  // empty.
  if (r.has("colours")) {
    auto c = r.field("colours");
    b.bodyColour = c.str("body", "#5f6b3a");
    b.stripeColour = c.str("stripe", "#d9c36a");
    b.windowColour = c.str("windows", "#28323a");
  }
  // Without the member, BusData's own "city" stands.
  if (r.has("style")) {
    b.style = r.str("style");
    if (std::find(kBusStyles.begin(), kBusStyles.end(), b.style) == kBusStyles.end())
      r.field("style").fail("unknown bus style \"" + b.style + "\" (minibus, city, coach or army)");
  }
  return b;
}

}  // namespace

BusesData readBuses(const gs::Value& doc, const std::string& file) {
  ContentReader r(doc, file);
  BusesData d;
  d.file = file;
  for (auto& b : r.list("buses")) d.buses.push_back(readBus(b));
  r.refuseUnknown();
  return d;
}

// The parsed document is a temporary that lives until readBuses returns, which is long enough for
// the readers pointing into it.
BusesData loadBusesFile(const std::string& path) {
  return readBuses(gs::parseJsonFile(path), contentDisplayName(path));
}
