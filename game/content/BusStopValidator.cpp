// Checks of the bus stops in content/town.json: every bay can be laid out and used by every bus
// (fits the biggest, its four corner sensors reach the smallest, the approach volume encloses it),
// it sits on the right-hand side of its road, and its passenger groups suit the buses.
#include <cmath>

#include "game/content/ContentValidator.h"
#include "game/content/Geometry2D.h"
#include "game/content/ValidationHelpers.h"

namespace {

// Keeps references only, so it must not outlive the data it checks. The checks report through
// add() and never throw for a bad stop, so one run can list many problems.
struct StopCheck {
  const TownData& town;
  const BusesData& buses;
  ValidationProblems& out;

  void add(const std::string& place, const std::string& text) { out.add(town.file, place, text); }
  void busStops();
  void bay(const BusStop& s, const std::string& place);
  void passengerGroups(const BusStop& s, const std::string& place);
};

// Same order as the rows of signs in bay() and as Bay::corners, so one index serves all three.
const char* kCornerNames[] = {"park1", "park2", "park3", "park4"};

void StopCheck::bay(const BusStop& s, const std::string& place) {
  const Bay& b = s.bay;
  std::string bp = place + ".bay";
  // Stops here on a wrong count, because the loop below reads corners[0] to corners[3].
  if (b.corners.size() != 4) {
    add(bp + ".corners",
        "bay has " + std::to_string(b.corners.size()) + " corner sensors, needs 4 (park1..park4)");
    return;
  }
  // The biggest bus must fit inside the lines; the smallest must still reach every corner sensor.
  const BusData* tooBig = nullptr;
  // The margin counts on both sides of the bus. Of the buses that do not fit, the longest is kept,
  // so a bay gives one size message however many buses are too big.
  for (auto& bus : buses.buses)
    if (bus.length + 2 * kBayMargin > b.length || bus.width + 2 * kBayMargin > b.width)
      if (!tooBig || bus.length > tooBig->length) tooBig = &bus;
  if (tooBig)
    add(bp, "bay " + metresText(b.length) + " x " + metresText(b.width) + " m is too small for bus '" +
                tooBig->id + "' (" + metresText(tooBig->length) + " x " + metresText(tooBig->width) + " m)");
  // The bay's own axes. A dot product with them turns a town offset into metres to the right and
  // forward of the bay's centre.
  gs::Vec2 fwd = headingDir(s.heading), right = rightOf(s.heading);
  const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // (right, forward) of park1..park4
  for (int c = 0; c < 4; ++c) {
    gs::Vec2 d = b.corners[c] - s.pos;
    float lx = glm::dot(d, right), lz = glm::dot(d, fwd);
    std::string cp = bp + ".corners[" + std::to_string(c) + "]";
    // A coordinate times its sign is positive only on the proper side, and a sensor on a centre
    // line is refused too. For park1 (-1, 1), an offset of (-1.2, 5) gives 1.2 and 5 and passes;
    // (1.2, 5) gives -1.2 and is reported.
    if (lx * signs[c][0] <= 0 || lz * signs[c][1] <= 0) {
      add(cp, std::string("corner sensor ") + kCornerNames[c] +
                  " is not at its corner (park1..park4: front-left, front-right, rear-right, rear-left)");
      continue;
    }
    // Tests the sensor's outer edge, with 1 cm of slack for rounding. In a bay 3.5 m wide, a
    // sensor 0.5 m wide at 1.5 m ends at 1.75 m, just inside.
    if (std::fabs(lx) + b.cornerSize.x * 0.5f > b.width * 0.5f + 0.01f ||
        std::fabs(lz) + b.cornerSize.y * 0.5f > b.length * 0.5f + 0.01f)
      add(cp, std::string("corner sensor ") + kCornerNames[c] + " lies outside the bay");
    for (auto& bus : buses.buses) {
      // Tests the inner edge against a bus standing centred and straight in the bay. With a sensor
      // 0.5 m wide at 1.4 m, the edge is at 1.15 m, which a bus 2.5 m wide (half 1.25 m) reaches.
      // Both axes must overlap.
      bool reach = std::fabs(lx) - b.cornerSize.x * 0.5f < bus.width * 0.5f &&
                   std::fabs(lz) - b.cornerSize.y * 0.5f < bus.length * 0.5f;
      if (!reach) {
        add(cp, std::string("corner sensor ") + kCornerNames[c] + " cannot be touched by bus '" + bus.id +
                    "' standing in the bay");
        // One message a corner is enough; it names the first bus in garage order that misses it.
        break;
      }
    }
  }
  const Volume& ap = b.approach;
  if (headingDelta(ap.heading, s.heading) > 1.0f)
    add(bp + ".approach", "approach volume must face the bay's heading");
  gs::Vec2 ac{ap.pos.x, ap.pos.z};
  // The volume is a rectangle on the ground, so if it holds the bay's four corners it holds the
  // whole bay. Height is not compared.
  for (const gs::Vec2& q : rectCorners(s.pos, {b.width, b.length}, s.heading)) {
    gs::Vec2 d = q - ac;
    if (std::fabs(glm::dot(d, rightOf(ap.heading))) > ap.size.x * 0.5f + 0.01f ||
        std::fabs(glm::dot(d, headingDir(ap.heading))) > ap.size.z * 0.5f + 0.01f) {
      add(bp + ".approach", "approach volume does not enclose the whole bay");
      break;
    }
  }
}

// Group g belongs to bus g by position alone. With unequal counts the pairs would mean nothing and
// buses[g] could run past the end, hence the early return.
void StopCheck::passengerGroups(const BusStop& s, const std::string& place) {
  std::string gp = place + ".passengerGroups";
  if (s.passengerGroups.size() != buses.buses.size()) {
    add(gp, "has " + std::to_string(s.passengerGroups.size()) + " passenger groups for " +
                std::to_string(buses.buses.size()) + " buses");
    return;
  }
  for (size_t g = 0; g < s.passengerGroups.size(); ++g) {
    int n = s.passengerGroups[g];
    const BusData& bus = buses.buses[g];
    std::string p = gp + "[" + std::to_string(g) + "]";
    if (n < 3) add(p, "a passenger group needs at least 3 passengers, has " + std::to_string(n));
    if (n > static_cast<int>(bus.seats.size()))
      add(p, std::to_string(n) + " passengers but bus '" + bus.id + "' has " +
                 std::to_string(bus.seats.size()) + " seats");
  }
}

// The bay and its groups are checked before the road is looked up, so an unknown road does not
// hide their problems. It does skip the road and building checks for that stop.
void StopCheck::busStops() {
  for (size_t i = 0; i < town.busStops.size(); ++i) {
    const BusStop& s = town.busStops[i];
    std::string place = indexedPlace("busStops", i);
    bay(s, place);
    passengerGroups(s, place);
    if (const Road* r = roadwayAt(town, s.waitingSpot))
      add(place + ".waitingSpot", "passengers would wait on road '" + r->id + "'");
    const Road* r = town.road(s.road);
    if (!r) {
      add(place + ".road", "unknown road '" + s.road + "'");
      continue;
    }
    PolylineHit hit = nearestOnPolyline(s.pos, r->points);
    // The bay's centre must lie between the road's edge and one bay width plus 1.5 m beyond it.
    // For a road 8 m wide and a bay 3.5 m wide, that is 4 to 9 m from the centre line.
    float hw = r->width() * 0.5f;
    if (hit.distance < hw || hit.distance > hw + s.bay.width + 1.5f)
      add(place + ".pos", "bay is " + metresText(hit.distance) + " m from the centre of road '" + s.road +
                              "'; it must sit beside the road");
    // Near 0 and near 180 degrees both pass, since a bay may serve either direction of traffic.
    // The side test follows only for such a bay: the offset from the road to the bay must not
    // point to the bay's left.
    float turn = headingDelta(s.heading, hit.heading);
    if (turn > 25.0f && turn < 155.0f)
      add(place + ".heading", "bay heading is " + metresText(turn) + " degrees off its road");
    else if (glm::dot(s.pos - hit.point, rightOf(s.heading)) < 0)
      add(place + ".pos", "bay is on the left of its traffic; buses keep to the right");
    Rect2 rect = rectCorners(s.pos, {s.bay.width, s.bay.length}, s.heading);
    // The distance test is a cheap sieve before the exact overlap test. It uses the building's
    // full diagonal and the bay's length, which is more than the bay's half diagonal while the bay
    // is longer than it is wide.
    for (auto& bd : town.buildings)
      if (glm::distance(bd.pos, s.pos) < glm::length(bd.size) + s.bay.length &&
          rectsOverlap(rect, rectCorners(bd.pos, bd.size, bd.heading)))
        add(place + ".bay", "bay overlaps building '" + bd.id + "'");
  }
}

}  // namespace

void validateBusStops(const TownData& town, const BusesData& buses, ValidationProblems& out) {
  StopCheck{town, buses, out}.busStops();
}
