// The town's traffic in the real game, headless: every level's counts, ten game-minutes of route
// cars on a busy level, cars waiting for the bus, kit cars asleep, the bus's signal probe and a
// bad route refused at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "game/content/TownTraffic.h"
#include "platform/io/json.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

struct Flat {
  double x, z;
};

Flat flat(const Value& report) {
  const Value& p = at(report, "position");
  return {p.items()[0].asNumber(), p.items()[2].asNumber()};
}
double apart(Flat a, Flat b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string script(const std::string& dir, const std::string& name, const std::string& text) {
  writeFile(dir + "/" + name, text);
  return dir + "/" + name;
}

// The route cars' lanes, to tell a car on its lane from one off it.
std::vector<std::vector<Flat>> lanes() {
  std::vector<std::vector<Flat>> out;
  Value town = parseJsonFile(std::string(GS_CONTENT_DIR) + "/town.json");
  for (const Value& r : at(town, "trafficRoutes").items()) {
    std::vector<Flat> lane;
    for (const Value& w : at(r, "waypoints").items())
      lane.push_back({w.items()[0].asNumber(), w.items()[1].asNumber()});
    out.push_back(lane);
  }
  return out;
}

double offLane(Flat p, const std::vector<std::vector<Flat>>& all) {
  double best = 1e9;
  for (const auto& lane : all)
    for (size_t i = 0; i < lane.size(); ++i) {
      Flat a = lane[i], b = lane[(i + 1) % lane.size()];
      double dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
      double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0;
      best = std::min(best, apart(p, {a.x + dx * t, a.z + dz * t}));
    }
  return best;
}

const int kKitCars[15] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};

// The route cars levels.json gives each level (tests/game/content checks that they fill every route).
int routeCarsOf(int level) {
  Value levels = parseJsonFile(std::string(GS_CONTENT_DIR) + "/levels.json");
  return static_cast<int>(at(at(levels["levels"].items()[level - 1], "extras"), "trafficCars").asNumber());
}

TEST(Traffic, EveryLevelAndFreeDriveStartWithTheirCars) {
  std::string dir = freshDir("traffic_counts");
  for (int level = 1; level <= 15; ++level) {
    std::string kit = "Traffic/KitCars/KitCar";
    auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref",
                      "levelno=" + std::to_string(level), "--seconds", "0.2", "--watch", "tags:trafic",
                      "--watch", kit + std::to_string(kKitCars[level - 1]), "--watch",
                      kit + std::to_string(std::max(kKitCars[level - 1] - 1, 0))});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(watched(r, "tags:trafic").items().size(), static_cast<size_t>(routeCarsOf(level)))
        << "level " << level;
    EXPECT_TRUE(watched(r, kit + std::to_string(kKitCars[level - 1])).isNull()) << "level " << level;
    if (kKitCars[level - 1] > 0) {
      EXPECT_FALSE(watched(r, kit + std::to_string(kKitCars[level - 1] - 1)).isNull()) << "level " << level;
    }
  }
  auto r = runGame(
      {"--data-dir", dir + "/data", "--scene", "2", "--watch", "scene", "--watch", "tags:trafic", "--watch",
       "Traffic/KitCars/KitCar1", "--script",
       script(dir, "free.txt",
              "frames 2\nclick Canvas/Free\nclick Canvas/Play\nframes 3\nclick Canvas/Play\nframes 5\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(watched(r, "scene"), Value(5));
  EXPECT_EQ(watched(r, "tags:trafic").items().size(), static_cast<size_t>(kFreeRouteCars)) << "free drive";
  EXPECT_FALSE(watched(r, "Traffic/KitCars/KitCar1").isNull());
}

// The seed decides the traffic: one seed twice gives the very same run, two seeds give traffic
// that stands elsewhere at 30 s (and another run).
TEST(Traffic, TheSeedDecidesTheTrafficAndTheSameSeedRepeatsIt) {
  std::string dir = freshDir("traffic_seeds");
  auto run = [&](const char* seed) {
    auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=9", "--seed", seed,
                      "--seconds", "30", "--watch", "tags:trafic"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    return r;
  };
  auto one = run("1"), oneAgain = run("1"), two = run("2");
  EXPECT_EQ(at(one.dump, "stateHash"), at(oneAgain.dump, "stateHash"));
  EXPECT_EQ(watched(one, "tags:trafic"), watched(oneAgain, "tags:trafic"));
  EXPECT_NE(at(one.dump, "stateHash"), at(two.dump, "stateHash"));
  const auto& a = watched(one, "tags:trafic").items();
  const auto& b = watched(two, "tags:trafic").items();
  ASSERT_EQ(a.size(), b.size());
  size_t moved = 0;
  for (size_t i = 0; i < a.size(); ++i) moved += at(a[i], "position") != at(b[i], "position");
  EXPECT_GT(moved, a.size() / 2) << "most cars should stand elsewhere under another seed";
}

// A copy of the content in dir with one level's bus start moved to (x, z), facing heading.
std::string movedStart(const std::string& dir, int level, double x, double z, double heading) {
  std::string content = dir + "/content";
  std::filesystem::copy(GS_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  Value levels = parseJsonFile(content + "/levels.json");
  Value start = Value::object();
  start["pos"] = Value::array({Value(x), Value(0.5), Value(z)});
  start["heading"] = Value(heading);
  levels["levels"].items()[level - 1]["start"] = start;
  writeJsonFile(content + "/levels.json", levels);
  return content;
}

// Two runs of the same seed, 20 game-seconds apart at the end of ten minutes: every route car is
// still on its lane, clear of the others, and has moved on. Level 13 (its full route traffic, 4 kit cars),
// its bus moved to a lane no route car drives (Garrison Avenue southbound, north of the river): a bus
// standing in the main loop's lane rightly holds the cars queued behind it.
std::string soakContent(const std::string& dir) { return movedStart(dir, 13, -1.88, 428.0, 180.0); }

TEST(Traffic, RouteCarsDriveForTenMinutesOnTheirLanesWithoutTouchingOrStalling) {
  std::string dir = freshDir("traffic_soak");
  std::string content = soakContent(dir);
  std::map<std::string, Flat> before;
  for (const char* seconds : {"580", "600"}) {
    auto r = runGame({"--content", content, "--data-dir", dir + "/data", "--seed", "11", "--scene", "5",
                      "--set-pref", "levelno=13", "--seconds", seconds, "--watch", "tags:trafic"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    const auto& cars = watched(r, "tags:trafic").items();
    ASSERT_EQ(cars.size(), static_cast<size_t>(routeCarsOf(13)));
    auto all = lanes();
    for (size_t i = 0; i < cars.size(); ++i) {
      std::string path = at(cars[i], "path").asString();
      EXPECT_LT(offLane(flat(cars[i]), all), 0.05) << path << " left its lane at " << seconds << " s";
      for (size_t j = i + 1; j < cars.size(); ++j)
        EXPECT_GT(apart(flat(cars[i]), flat(cars[j])), 2.5)
            << path << " overlaps " << at(cars[j], "path").asString();
      if (before.count(path)) {
        EXPECT_GT(apart(before[path], flat(cars[i])), 20) << path << " stood still";
      }
      before[path] = flat(cars[i]);
    }
  }
}

// Level 1's bus put in the lane of the town loop, facing the cars that come along it.
std::string laneContent(const std::string& dir) { return movedStart(dir, 1, -200.0, -221.75, 270.0); }

TEST(Traffic, ACarWaitsBehindTheBusAndStopsWhenTheBusIsInItsVolume) {
  std::string dir = freshDir("traffic_wait");
  std::string content = laneContent(dir);
  const std::string begin = "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n";
  auto run = [&](const std::string& name, const std::string& text) {
    return runGame({"--verbose", "--content", content, "--data-dir", dir + "/data", "--seed", "3", "--scene",
                    "5", "--set-pref", "levelno=1", "--watch", "tags:trafic", "--watch", "tag:Player",
                    "--script", script(dir, name, begin + text)});
  };
  auto nearest = [](const RunResult& r) {
    Flat bus = flat(watched(r, "tag:Player"));
    Flat best{1e9, 1e9};
    for (const Value& c : watched(r, "tags:trafic").items())
      if (apart(flat(c), bus) < apart(best, bus)) best = flat(c);
    return best;
  };
  auto early = run("early.txt", "wait 20\n"), late = run("late.txt", "wait 30\n");
  ASSERT_EQ(early.status, 0) << early.stderrText;
  ASSERT_EQ(late.status, 0) << late.stderrText;
  Flat bus = flat(watched(early, "tag:Player"));
  double gap = apart(nearest(early), bus);
  EXPECT_GT(gap, 10) << "the rays stopped it short of the bus";
  EXPECT_LT(gap, 20) << "a car came up to the bus";
  EXPECT_LT(apart(nearest(early), nearest(late)), 0.01) << "held, not creeping towards the bus";
  EXPECT_EQ(late.stderrText.find("speeeeed : "), std::string::npos);

  auto closer = run("closer.txt",
                    "wait 20\nkeydown Up\nwait 2.2\nkeyup Up\nkeydown Down\nwait 1\nkeyup Down\nwait 2\n");
  ASSERT_EQ(closer.status, 0) << closer.stderrText;
  EXPECT_NE(closer.stderrText.find("traffic car : trigger with : Player"), std::string::npos);
  EXPECT_LT(apart(nearest(closer), nearest(early)), 0.01)
      << "the car did not move while the bus came up to it";
}

// Level 5's parked car stands in a lay-by on River Road North; the bus starts in the lane behind
// it, close to the kerb, and noses into the car's trigger and backs out again, each time stopping
// on the handbrake.
std::string brushContent(const std::string& dir) { return movedStart(dir, 5, -351.0, 382.55, 270.0); }

TEST(Traffic, AParkedCarCatchesFireOnTheBussFifthEntryNotTheFourth) {
  std::string dir = freshDir("traffic_fire");
  std::string content = brushContent(dir);
  const std::string car = "Traffic/ParkedCars/ParkedCar0";
  auto entries = [&](int n) {
    std::string text = "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n";
    for (int i = 0; i < n; ++i)
      text +=
          "keydown Up\nwait 1.5\nkeyup Up\nkeydown Space\nwait 1.5\nkeyup Space\n"
          "keydown Down\nwait 1.5\nkeyup Down\nkeydown Space\nwait 1.5\nkeyup Space\n";
    auto r = runGame({"--content", content, "--data-dir", dir + "/data", "--seed", "5", "--scene", "5",
                      "--set-pref", "levelno=5", "--watch", car, "--watch", car + "/Fire", "--watch",
                      "EnemyCars.EnemyHealth", "--script",
                      script(dir, "brush" + std::to_string(n) + ".txt", text)});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    return r;
  };
  auto four = entries(4), five = entries(5);
  EXPECT_EQ(watched(four, "EnemyCars.EnemyHealth"), Value(1));
  EXPECT_EQ(at(watched(four, car + "/Fire"), "active"), Value(false));
  EXPECT_EQ(watched(five, "EnemyCars.EnemyHealth"), Value(0));
  EXPECT_EQ(at(watched(five, car + "/Fire"), "active"), Value(true));
  EXPECT_EQ(at(watched(five, car), "position"), at(watched(four, car), "position")) << "the bus moved it";
}

// Level 4's kit car: the bus starts in the other lane of its road 45 m short of it (a kit car
// keeps 40 m clear of the start) and drives up until it is inside the car's activation volume, so
// the car wakes. With "sounds" 1 its motor stays off while its horn's source comes on with the rest.
TEST(Traffic, AWokenKitCarKeepsItsMotorOffWhileSoundsAreOff) {
  std::string dir = freshDir("traffic_sounds");
  const std::string kit = "Traffic/KitCars/KitCar0";
  auto probe = runGame({"--data-dir", dir + "/probe", "--scene", "5", "--set-pref", "levelno=4", "--seconds",
                        "0.2", "--watch", kit});
  ASSERT_EQ(probe.status, 0) << probe.stderrText;
  Flat car = flat(watched(probe, kit));
  Flat spot{0, 0}, along{0, 1};
  double best = 1e9;
  for (const auto& lane : lanes())
    for (size_t i = 0; i < lane.size(); ++i) {
      Flat a = lane[i], b = lane[(i + 1) % lane.size()];
      double dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
      double t = std::clamp(((car.x - a.x) * dx + (car.z - a.z) * dz) / (len * len), 0.0, 1.0);
      Flat p{a.x + dx * t, a.z + dz * t};
      if (apart(p, car) < best) best = apart(p, car), spot = p, along = {dx / len, dz / len};
    }
  ASSERT_LT(best, 5) << "the kit car stands by a route car's lane";
  std::string content = movedStart(dir, 4, spot.x - along.x * 45, spot.z - along.z * 45,
                                   std::atan2(along.x, along.z) * 180 / M_PI);
  std::string drive = script(dir, "up.txt",
                             "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n"
                             "keydown Up\nwait 3\nkeyup Up\nkeydown Space\nwait 2\n");

  auto paths = [](const Value& list) {
    std::vector<std::string> out;
    for (const Value& o : list.items()) out.push_back(at(o, "path").asString());
    return out;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& p) {
    return std::find(v.begin(), v.end(), p) != v.end();
  };
  for (int sounds : {1, 0}) {
    SCOPED_TRACE("sounds " + std::to_string(sounds));
    auto r = runGame({"--content", content, "--data-dir", dir + "/data" + std::to_string(sounds), "--scene",
                      "5", "--set-pref", "levelno=4", "--set-pref", "sounds=" + std::to_string(sounds),
                      "--script", drive, "--watch", "type:CarAIDriver", "--watch", "type:CarMotorSound",
                      "--watch", "type:AudioSource"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(has(paths(watched(r, "type:CarAIDriver")), kit)) << "the car is awake";
    EXPECT_EQ(has(paths(watched(r, "type:CarMotorSound")), kit), sounds == 0);
    EXPECT_TRUE(has(paths(watched(r, "type:AudioSource")), kit + "/Horn"));
  }
}

TEST(Traffic, KitCarsTheBusNeverApproachesSleepFromTwoSecondsOn) {
  std::string dir = freshDir("traffic_kit");
  std::vector<std::string> watches;
  for (int k = 0; k < 4; ++k) watches.push_back("Traffic/KitCars/KitCar" + std::to_string(k));
  std::vector<RunResult> runs;
  for (const char* seconds : {"2.5", "20"}) {
    std::vector<std::string> args{"--data-dir", dir + "/data", "--scene",   "5",
                                  "--set-pref", "levelno=15",  "--seconds", seconds};
    for (auto& w : watches) args.insert(args.end(), {"--watch", w});
    runs.push_back(runGame(args));
    ASSERT_EQ(runs.back().status, 0) << runs.back().stderrText;
  }
  for (auto& w : watches) EXPECT_LT(apart(flat(watched(runs[0], w)), flat(watched(runs[1], w))), 0.01) << w;
}

// Level 1 starts on the road into a signalled junction: driving up to it, the probe reports the
// signal once, whatever its lamps show.
TEST(Traffic, TheSignalProbeReportsASignalOnceAsTheBusDrivesUpToIt) {
  std::string dir = freshDir("traffic_signal");
  auto r = runGame(
      {"--verbose", "--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--script",
       script(
           dir, "drive.txt",
           "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nkeydown Up\nwait 30\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  auto lines = [&](const std::string& l) {
    size_t n = 0;
    for (size_t p = r.stderrText.find(l + "\n"); p != std::string::npos;
         p = r.stderrText.find(l + "\n", p + 1))
      if (p == 0 || r.stderrText[p - 1] == '\n') ++n;
    return n;
  };
  size_t said = lines("ruk jao") + lines("ready to go") + lines("gooooooooo");
  EXPECT_EQ(lines("stop now"), said);
  EXPECT_GE(said, 1u);
  EXPECT_LE(lines("ruk jao"), lines("stop now"));
}

TEST(Traffic, ABadRouteIsRefusedAtStartUpWithEachProblemNamed) {
  std::string dir = freshDir("traffic_bad");
  std::string content = dir + "/content";
  std::filesystem::copy(GS_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  Value town = parseJsonFile(content + "/town.json");
  Value& route = town["trafficRoutes"].items()[1];
  route["speedKmh"] = Value("quick");
  route["waypoints"].items()[2] = Value::array({Value(-150.0), Value(-150.0)});
  town["trafficRoutes"].items()[2]["waypoints"] = Value::array({Value::array({Value(0.0), Value(378.25)})});
  writeJsonFile(content + "/town.json", town);
  auto r = runGame({"--content", content, "--data-dir", dir + "/data", "--scene", "5"}, false);
  EXPECT_EQ(r.status, 2);
  for (const char* place :
       {"content/town.json: trafficRoutes[1].speedKmh", "content/town.json: trafficRoutes[1].waypoints[2]",
        "content/town.json: trafficRoutes[2].waypoints"})
    EXPECT_NE(r.stderrText.find(place), std::string::npos) << place << "\n" << r.stderrText;
  EXPECT_FALSE(std::filesystem::exists(dir + "/data/prefs.db")) << "nothing written";
}

// Level 13's route cars pass four checkposts: a lowered arm holds them (its TrafficStop is on), it
// rises as they come and drops again behind them, so a checkpost is seen open and later closed.
TEST(Traffic, CheckpostArmsRiseForRouteCarsAndDropBehindThem) {
  std::string dir = freshDir("traffic_gate");
  std::map<std::string, std::string> seen;  // checkpost -> "o" open / "c" closed, in time order
  for (const char* seconds : {"5", "10", "20", "30"}) {
    auto r = runGame({"--data-dir", dir + "/data", "--seed", "2", "--scene", "5", "--set-pref", "levelno=13",
                      "--seconds", seconds, "--watch", "type:TrafficObstacle"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    std::set<std::string> held;
    for (const Value& o : watched(r, "type:TrafficObstacle").items()) {
      std::string path = at(o, "path").asString();
      if (path.ends_with("/TrafficStop")) held.insert(path);
    }
    for (int k = 1; k <= 6; ++k) {
      std::string post = "Checkposts/checkpost" + std::to_string(k) + "/TrafficStop";
      bool closed =
          std::any_of(held.begin(), held.end(), [&](const std::string& p) { return p.ends_with(post); });
      seen[post] += closed ? "c" : "o";
    }
  }
  bool openThenClosed = false;
  for (auto& [post, states] : seen) openThenClosed |= states.find("oc") != std::string::npos;
  EXPECT_TRUE(openThenClosed);
}

// Parked cars on the lanes, in a bay, with no health to lose or named by a level that the town does
// not have: each refused with its place, and nothing written.
TEST(Traffic, BadParkedCarsAreRefusedAtStartUpWithEachProblemNamed) {
  std::string dir = freshDir("traffic_bad_parked");
  std::string content = dir + "/content";
  std::filesystem::copy(GS_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  Value town = parseJsonFile(content + "/town.json");
  auto& cars = town["parkedCars"].items();
  ASSERT_GE(cars.size(), 3u);
  const Value& stop = town["busStops"].items()[0]["pos"];
  cars[0]["pos"] = Value::array({Value(-536.0), Value(-221.75)});  // in the lane beside its lay-by
  cars[1]["health"] = Value(0);
  cars[2]["pos"] = stop;
  writeJsonFile(content + "/town.json", town);
  Value levels = parseJsonFile(content + "/levels.json");
  levels["levels"].items()[2]["extras"]["parkedCars"] = Value::array({Value("parked99")});
  writeJsonFile(content + "/levels.json", levels);
  auto r = runGame({"--content", content, "--data-dir", dir + "/data", "--scene", "5"}, false);
  EXPECT_EQ(r.status, 2);
  for (const char* place :
       {"content/town.json: parkedCars[0].pos: the car stands on the lanes of road 'depot-10'",
        "content/town.json: parkedCars[1].health",
        "content/town.json: parkedCars[2].pos: the car stands in the bay",
        "content/levels.json: levels[2].extras.parkedCars[0]: no parked car 'parked99'"})
    EXPECT_NE(r.stderrText.find(place), std::string::npos) << place << "\n" << r.stderrText;
  EXPECT_FALSE(std::filesystem::exists(dir + "/data/prefs.db")) << "nothing written";
}

}  // namespace
}  // namespace gs::e2e
