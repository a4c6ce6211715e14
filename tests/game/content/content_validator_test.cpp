// Broken content is refused with a message naming the file and the place. Each fixture under
// fixtures/ is a small patch of the sound content in fixtures/base/ that shows one fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "game/content/ContentValidator.h"
#include "game/content/GameContent.h"

namespace {

// Ends in a slash because fixture names are appended to it directly.
const std::string kFixtures = std::string(GS_TEST_DIR) + "/game/content/fixtures/";

// Splits at each slash: "a/0/b" gives "a", "0", "b". Empty parts are kept and a path without a
// slash comes back whole, so the result has at least one part and applyPatch may call back() on
// it.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
    parts.push_back(path.substr(start, slash - start));
  parts.push_back(path.substr(start));
  return parts;
}

// One step down the document. In an array the key is read as a decimal index, and std::stoul
// throws if it is not a number. In an object the key is looked up by name, and assigning to the
// result can add a new member, as removeChild does when it fills its copy.
gs::Value& child(gs::Value& v, const std::string& key) {
  if (v.isArray()) return v.items().at(std::stoul(key));
  return v[key];
}

// Erasing from an array moves the later items down by one, so the next op of the same patch must
// count anew: after "a/1" is removed, the old "a/2" is "a/1". The index must exist. For an object,
// a key that is not there leaves the members as they were.
void removeChild(gs::Value& parent, const std::string& key) {
  if (parent.isArray()) {
    parent.items().erase(parent.items().begin() + std::stol(key));
    return;
  }
  // An object is copied without the key, and the copy replaces the parent only after the loop,
  // which is still walking the parent's members.
  gs::Value rebuilt = gs::Value::object();
  for (auto& [k, v] : parent.members())
    if (k != key) rebuilt[k] = v;
  parent = rebuilt;
}

// Ops: {"set": "a/0/b", "value": v}, {"append": "list", "value": v}, {"remove": "a/1"}.
void applyPatch(gs::Value& doc, const gs::Value& ops) {
  // Ops run in the order of the file, each on the result of those before it.
  for (const gs::Value& op : ops.items()) {
    const char* kinds[] = {"set", "append", "remove"};
    // The kind of an op is the first of these names that it has as a key. An op with none of them
    // fails the assertion, which returns from applyPatch only: the caller carries on with the
    // document as patched so far.
    auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const char* k) { return op.find(k); });
    ASSERT_NE(kind, std::end(kinds));
    std::vector<std::string> path = splitPath(op.find(*kind)->asString());
    gs::Value* at = &doc;
    // Stops one part short, at the parent of the target, since removal needs the parent. For
    // "a/0/b" it ends at a[0]; a path of one part stays at the document itself.
    for (size_t i = 0; i + 1 < path.size(); ++i) at = &child(*at, path[i]);
    std::string kindName = *kind;
    // "set" replaces the value at the path, while "append" needs a list there and pushes onto it.
    if (kindName == "set")
      child(*at, path.back()) = *op.find("value");
    else if (kindName == "append")
      child(*at, path.back()).push(*op.find("value"));
    else
      removeChild(*at, path.back());
  }
}

// Each Docs parses the base files afresh, so a test may change its copy without touching another
// test's.
struct Docs {
  gs::Value town = gs::parseJsonFile(kFixtures + "base/town.json");
  gs::Value levels = gs::parseJsonFile(kFixtures + "base/levels.json");
  gs::Value buses = gs::parseJsonFile(kFixtures + "base/buses.json");
};

// Reads the three documents as if they were the game's content files.
std::vector<std::string> validate(const Docs& d) {
  // The documents are already parsed, so these paths serve as labels for the messages, which is
  // why expected texts begin with "content/town.json" and the like. A reader throws ContentError
  // on a malformed field and ends the call there; faults in well-formed content are gathered into
  // the returned list.
  TownData town = readTown(d.town, "content/town.json");
  LevelsData levels = readLevels(d.levels, "content/levels.json");
  BusesData buses = readBuses(d.buses, "content/buses.json");
  return validateContent(town, levels, buses);
}

// A patch changes one document, named by its "file" entry, and the other two stay as in the base.
// A name other than town.json or levels.json selects the buses.
Docs patched(const std::string& fixture) {
  Docs d;
  gs::Value patch = gs::parseJsonFile(kFixtures + fixture);
  std::string file = patch.find("file")->asString();
  gs::Value& target = file == "town.json" ? d.town : file == "levels.json" ? d.levels : d.buses;
  applyPatch(target, *patch.find("ops"));
  return d;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

// The fixtures are patches of this base, so a fault in it would turn up in their results too. With
// the base sound, a problem comes from the patch.
TEST(ContentValidator, BaseFixtureIsSound) {
  auto problems = validate(Docs{});
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Serves both tables, but "expected" is matched differently: as a part of one problem for
// kProblems, as the entire message for kMalformed.
struct Case {
  const char* fixture;
  const char* expected;
};

// Well-formed content that breaks a rule of the validator. The texts are excerpts: many leave out
// the file name, and some stop before a measured value, as in "overlaps route 'loop' at". Indices
// in the paths count from 0 while a level's own index counts from 1, so levels[2] is expected to
// have index 3.
const Case kProblems[] = {
    {"bay_missing_corner.json",
     "content/town.json: busStops[0].bay.corners: bay has 3 corner sensors, needs 4"},
    {"bay_too_small.json",
     "content/town.json: busStops[1].bay: bay 12.2 x 4 m is too small for bus 'bus1' (12 x 2.5 m)"},
    {"corner_out_of_reach.json",
     "busStops[0].bay.corners[0]: corner sensor park1 cannot be touched by bus 'bus0'"},
    {"approach_too_short.json", "busStops[0].bay.approach: approach volume does not enclose the whole bay"},
    {"bay_on_the_left.json", "busStops[1].pos: bay is on the left of its traffic"},
    {"small_passenger_group.json",
     "busStops[0].passengerGroups[1]: a passenger group needs at least 3 passengers, has 2"},
    {"missing_passenger_group.json", "busStops[1].passengerGroups: has 1 passenger groups for 2 buses"},
    {"unreachable_bay.json",
     "content/levels.json: levels[0].secondBay: bay 'stop1' cannot be reached by road from bay 'stop0'"},
    {"building_over_road.json", "content/town.json: buildings[1]: building 'shop' (shop) overlaps road 'r3'"},
    {"buildings_overlap.json", "buildings[0]: building 'hq' overlaps building 'mess'"},
    {"signal_type_mismatch.json",
     "intersections[0].signalChowkType: is 4 but the intersection has 3 approaches"},
    {"unsignalled_junction.json", "nodes[4]: node 'N4' joins 3 roads but has no signalled intersection"},
    {"river_without_bridge.json", "water[0]: road 'r2' crosses 'river' without a bridge"},
    {"tree_on_road.json", "content/town.json: trees[1]: tree stands on road 'r1'"},
    {"wall_across_road.json", "content/town.json: furniture[1]: wall crosses the lanes of road 'r0'"},
    {"hedge_in_bay_approach.json",
     "content/town.json: furniture[1]: hedge stands in the way into bus stop 'stop0', where a bus would stop "
     "at it"},
    {"armed_soldier_on_road.json", "checkposts[0].soldiers[1].pos: armed soldier stands on road 'r5'"},
    {"passengers_wait_on_road.json", "busStops[0].waitingSpot: passengers would wait on road 'r3'"},
    {"approach_backwards.json",
     "intersections[0].approaches[1].heading: does not point along road 'r0' into the intersection"},
    {"checkpost_without_armed_soldier.json",
     "checkposts[0].soldiers: a checkpost needs a saluting and an armed soldier"},
    {"broken_traffic_route.json", "trafficRoutes[0].nodes[0]: no road joins 'N0' to 'N1'"},
    {"traffic_route_one_waypoint.json",
     "trafficRoutes[0].waypoints: has 1 waypoints; a loop needs at least 3"},
    {"traffic_route_off_road.json", "trafficRoutes[0].waypoints[1]: is off the road"},
    {"traffic_route_zero_speed.json", "trafficRoutes[0].speedKmh: expected a speed above 0 km/h"},
    {"traffic_route_speed_not_a_number.json", "trafficRoutes[0].speedKmh: expected a speed above 0 km/h"},
    {"traffic_route_wrong_way.json",
     "trafficRoutes[1].waypoints[0]: drives on the left of road 'r3' at [33.25, 200.3], into oncoming "
     "traffic"},
    {"traffic_routes_overlap.json", "trafficRoutes[1]: overlaps route 'loop' at"},
    {"level_names_unknown_route.json",
     "content/levels.json: levels[0].extras.trafficRoutes[1]: no traffic route 'nowhere' in "
     "content/town.json"},
    {"bus_without_campos.json",
     "content/buses.json: buses[1].campos: bus 'bus1' has no \"campos\" camera views"},
    {"bus_with_three_views.json", "buses[0].campos: has 3 camera views, needs at least 5"},
    {"bus_without_right_signals.json", "buses[0].carsignals: needs left and right signal lamps"},
    {"bus_too_few_seats.json", "buses[0].seats: has 3 seats, the largest passenger group for it is 4"},
    {"garage_bar_over_one.json", "buses[1].garage.handling: a garage bar runs from 0 to 1"},
    {"bus_brake_too_weak.json",
     "content/buses.json: buses[0].brakeForce: brakeForce / mass gives 2.0 m/s² at full pedal; expected "
     "5.5..7.5"},
    {"level_bay_out_of_range.json",
     "content/levels.json: levels[3].firstBay: bus stop 7 is out of range (2 bus stops)"},
    {"level_start_off_road.json", "levels[0].start: start marker is not on a road"},
    {"level_short_of_fuel.json", "levels[5].levelsMin: a full tank of 2 min cannot cover the"},
    {"level_missing.json", "content/levels.json: levels: has 14 levels, the career has 15"},
    {"level_index_wrong.json", "levels[2].index: is 4, expected 3"},
};

class ContentProblem : public ::testing::TestWithParam<Case> {};

TEST_P(ContentProblem, IsReportedWithItsPlace) {
  auto problems = validate(patched(GetParam().fixture));
  // One matching problem is enough, because a single patch may bring about others as well. The
  // whole list is printed on failure.
  bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
    return p.find(GetParam().expected) != std::string::npos;
  });
  EXPECT_TRUE(found) << "expected: " << GetParam().expected << "\ngot:\n" << joined(problems);
}

// The test is named after the fixture up to its first dot, "bay_too_small.json" becoming
// "bay_too_small". GoogleTest wants names of letters, digits and underscores that are unique in
// the suite, so a fixture can appear just once in the table.
INSTANTIATE_TEST_SUITE_P(Fixtures, ContentProblem, ::testing::ValuesIn(kProblems), [](const auto& info) {
  std::string name = info.param.fixture;
  return name.substr(0, name.find('.'));
});

// A wall beside the lanes is sound, until a level puts its bus against it.
TEST(ContentValidator, AWallWhereALevelStartsItsBusIsReported) {
  Docs d = patched("wall_on_the_pavement.json");
  auto sound = validate(d);
  EXPECT_TRUE(sound.empty()) << joined(sound);
  // The only change between the two checks, so the problem found below must come from the new
  // start position and not from the wall itself.
  d.levels["levels"].items().at(0)["start"]["pos"] = gs::parseJsonText("[50, 0.5, -4.9]", "test");
  auto problems = validate(d);
  // Asserted, not expected, because the next statement reads problems[0].
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_EQ(
      problems[0],
      "content/levels.json: levels[0].start: the bus at the start marker stands in the wall furniture[1] of "
      "content/town.json");
}

// Content that the readers cannot turn into data at all, such as a missing field or a wrong type.
// These cases end in an exception instead of a list of problems.
const Case kMalformed[] = {
    {"bad_bay_width.json", "content/town.json: busStops[1].bay.width: expected a number"},
    {"bad_level_heading.json", "content/levels.json: levels[2].start.heading: missing"},
    {"bad_bus_position.json", "content/buses.json: buses[1].doors[0].pos: expected [x, y, z]"},
    {"bad_bus_style.json",
     "content/buses.json: buses[1].style: unknown bus style \"tram\" (minibus, city, coach or army)"},
};

class MalformedContent : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedContent, IsRefusedWithFileAndField) {
  try {
    validate(patched(GetParam().fixture));
    // Reached only if nothing was thrown. It records the failure and returns from the test.
    FAIL() << "no error for " << GetParam().fixture;
  } catch (const gs::ContentError& e) {
    // The whole message is compared here, so added or changed wording around the field fails the
    // test.
    EXPECT_EQ(std::string(e.what()), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedContent, ::testing::ValuesIn(kMalformed), [](const auto& info) {
  std::string name = info.param.fixture;
  return name.substr(0, name.find('.'));
});

// One fault in each document: a missing bay corner in the town, a bus stop number beyond the
// base's two in the levels, and an emptied list of views in the buses. At least three problems are
// asked for, since one fault may be reported in more than one place.
TEST(ContentValidator, EveryProblemIsListedNotJustTheFirst) {
  Docs d = patched("bay_missing_corner.json");
  d.levels["levels"].items()[3]["firstBay"] = 9;
  d.buses["buses"].items()[0]["campos"] = gs::Value::array();
  auto problems = validate(d);
  EXPECT_GE(problems.size(), 3u) << joined(problems);
}

TEST(ContentValidator, EveryFaultOfARouteIsNamed) {
  Docs d = patched("traffic_route_off_road.json");
  // Adds a second, unrelated fault to a route that already has a waypoint off the road.
  d.town["trafficRoutes"].items()[0]["speedKmh"] = -5;
  std::string all = joined(validate(d));
  EXPECT_NE(all.find("trafficRoutes[0].speedKmh"), std::string::npos) << all;
  // The stray waypoint 1 is reported twice: for itself, and for the stretch that leads to it from
  // waypoint 0.
  EXPECT_NE(all.find("trafficRoutes[0].waypoints[0]: the way to the next waypoint leaves the road"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("trafficRoutes[0].waypoints[1]: is off the road"), std::string::npos) << all;
}

// Takes the path the game takes, from files in a folder, where the problems arrive as the text of
// a single exception. The faults lie in two documents, so the message must cover both.
TEST(ContentValidator, GameRefusesInvalidContentListingEachProblem) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  std::string dir = ::testing::TempDir() + "gs_invalid_content_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  Docs d = patched("bus_without_campos.json");
  d.levels["levels"].items()[3]["firstBay"] = 9;
  gs::writeJsonFile(dir + "/town.json", d.town);
  gs::writeJsonFile(dir + "/levels.json", d.levels);
  gs::writeJsonFile(dir + "/buses.json", d.buses);
  try {
    loadValidContent(dir);
    FAIL() << "invalid content was accepted";
  } catch (const gs::ContentError& e) {
    // Expectations, unlike assertions, let the test go on after a failure, so the folder is still
    // removed below.
    std::string msg = e.what();
    EXPECT_NE(msg.find("buses[1].campos"), std::string::npos) << msg;
    EXPECT_NE(msg.find("levels[3].firstBay"), std::string::npos) << msg;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
