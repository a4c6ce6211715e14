// The real gameplay scene, built in-process from the bundled content for every level and bus:
// the level set-up finds the layout the town builder made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/host.h"
#include "game/content/GameContent.h"
#include "game/frontend/ModeSelection.h"
#include "game/play/LevelManager.h"
#include "game/play/VehicleManager.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

constexpr int kGameplayScene = 5;

class GameplayBootstrap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Prefs::useMemory();
    content_ = std::make_unique<GameContent>(loadValidContent(GS_CONTENT_DIR));
    app::Options o;
    o.headless = true;
    host_ = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR,
                                        freshDir("gameplay_bootstrap"));
  }
  static void TearDownTestSuite() {
    host_.reset();
    content_.reset();
    ModeSelection::FreeMoode = false;
  }
  // Loads the gameplay scene for a level and bus and runs its first frames.
  static Engine& play(int level, int bus, bool freeMode = false, int soundsOff = 0) {
    ModeSelection::FreeMoode = freeMode;
    Prefs::setInt("levelno", level);
    Prefs::setInt("vehicle", bus);
    Prefs::setInt("sounds", soundsOff);
    Engine& e = host_->engine();
    e.loadSceneNow(kGameplayScene);
    for (int i = 0; i < 3; ++i) e.frame(1.0f / 60.0f);
    return e;
  }
  static std::vector<SceneObject*> activeChildren(SceneObject* o) {
    std::vector<SceneObject*> out;
    for (auto* c : o->children())
      if (c->activeSelf()) out.push_back(c);
    return out;
  }
  static inline std::unique_ptr<app::Host> host_;
  static inline std::unique_ptr<GameContent> content_;
};

// Bus on the marker: x/z and heading exactly, height within the settle of its suspension.
void expectOnMarker(SceneObject* bus, SceneObject* marker) {
  Vec3 d = bus->position() - marker->position();
  EXPECT_NEAR(d.x, 0, 0.02f);
  EXPECT_NEAR(d.z, 0, 0.02f);
  EXPECT_NEAR(d.y, 0, 0.6f);
  EXPECT_GT(std::abs(glm::dot(bus->rotation(), marker->rotation())), 0.9999f);
}

TEST_F(GameplayBootstrap, EveryLevelWithEveryBusStartsOnItsMarker) {
  const int levels = static_cast<int>(content_->levels.levels.size());
  const int buses = static_cast<int>(content_->buses.buses.size());
  ASSERT_EQ(levels, 15);
  for (int level = 1; level <= levels; ++level)
    for (int bus = 0; bus < buses; ++bus) {
      SCOPED_TRACE("level " + std::to_string(level) + ", bus " + std::to_string(bus));
      Engine& e = play(level, bus);
      auto* manager = e.find("LevelManager");
      auto* vehicles = e.find("VehicleManager");
      ASSERT_TRUE(manager && vehicles);
      auto shownLevels = activeChildren(manager);
      ASSERT_EQ(shownLevels.size(), 1u);
      EXPECT_EQ(shownLevels[0], manager->child(level - 1));
      auto shownBuses = activeChildren(vehicles);
      ASSERT_EQ(shownBuses.size(), 1u);
      SceneObject* b = shownBuses[0];
      EXPECT_EQ(b, vehicles->child(bus));
      EXPECT_EQ(b->tag(), "Player");
      EXPECT_EQ(e.findWithTag("Player"), b);
      expectOnMarker(b, e.find("Levels")->child(level - 1)->child(0));
      EXPECT_EQ(VehicleManager::vNo, bus);
      EXPECT_EQ(LevelManager::TotalsParking, 2);
      // The first bay is the only live approach volume, and it is this level's.
      auto approaches = e.findAllWithTag("checkdirection");
      ASSERT_EQ(approaches.size(), 1u);
      EXPECT_EQ(approaches[0], manager->child(level - 1)->child(0));
    }
}

// Free drive, sound effects off, and the first and last of each range.
struct EdgeCase {
  const char* name;
  int level, bus;
  bool freeMode;
  int soundsOff;
};

TEST_F(GameplayBootstrap, EdgeCases) {
  const EdgeCase cases[] = {
      {"career level 3 with bus 1", 3, 1, false, 0},
      {"free drive starts on level 1's marker with no level content", 1, 2, true, 0},
      {"sound effects off hides the bus's Audio", 15, 3, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelManager::TotalsParking = 7;
    Engine& e = play(c.level, c.bus, c.freeMode, c.soundsOff);
    auto* manager = e.find("LevelManager");
    SceneObject* bus = e.find("VehicleManager")->child(c.bus);
    EXPECT_TRUE(bus->activeSelf());
    expectOnMarker(bus, e.find("Levels")->child(c.level - 1)->child(0));
    EXPECT_EQ(activeChildren(manager).size(), c.freeMode ? 0u : 1u);
    EXPECT_EQ(manager->child(c.level - 1)->childCount(), c.freeMode ? 0u : 2u) << "free drive builds no bays";
    EXPECT_EQ(LevelManager::TotalsParking, c.freeMode ? 7 : 2);
    EXPECT_EQ(e.findAllWithTag("checkdirection").size(), c.freeMode ? 0u : 1u);
    EXPECT_EQ(bus->findChild("Audio")->activeSelf(), c.soundsOff == 0);
    // The knocks, the brake's air and the beeper are effects too: they go quiet with the engine.
    EXPECT_EQ(bus->findChild("Audio/Knocks")->activeInHierarchy(), c.soundsOff == 0);
  }
}

}  // namespace
}  // namespace gs::e2e

namespace gs::e2e {
namespace {

// The game binary builds the town from the bundled content and bakes its navigation mesh into
// the data dir on the first run.
TEST(GameplayBinary, StartsLevelThreeWithBusOneAndCachesTheNavigationMesh) {
  std::string data = freshDir("gameplay_binary");
  auto r = runGame({"--data-dir", data, "--scene", "5", "--seconds", "1", "--set-pref", "levelno=3",
                    "--set-pref", "vehicle=1", "--watch", "tag:Player", "--watch", "VehicleManager.vNo",
                    "--watch", "LevelManager.TotalsParking", "--watch", "LevelManager/Level3"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  const Value& watch = at(r.dump, "watch");
  std::string busId = loadValidContent(GS_CONTENT_DIR).buses.buses[1].id;
  EXPECT_EQ(at(at(watch, "tag:Player"), "path"), Value("VehicleManager/" + busId));
  EXPECT_EQ(at(watch, "VehicleManager.vNo"), Value(1));
  EXPECT_EQ(at(watch, "LevelManager.TotalsParking"), Value(2));
  EXPECT_EQ(at(at(watch, "LevelManager/Level3"), "active"), Value(true));
  bool cached = false;
  for (const auto& f : std::filesystem::directory_iterator(data))
    cached |= f.path().filename().string().rfind("navmesh-", 0) == 0;
  EXPECT_TRUE(cached);
}

// The bakes a load keeps beside each other (the navigation mesh and the ground's collision tree,
// the latter prepared while the town is built) are each reported once when damaged and made
// again, and the run is the same run.
TEST(GameplayBinary, ADamagedCacheIsReportedOnceMadeAgainAndTheRunIsTheSame) {
  std::string data = freshDir("gameplay_damaged_cache");
  const std::vector<std::string> args = {"--data-dir", data,        "--scene",     "5",      "--seconds", "2",
                                         "--set-pref", "levelno=2", "--autopilot", "--seed", "3"};
  auto first = runGame(args);
  ASSERT_EQ(first.status, 0) << first.stderrText;
  auto cacheFiles = [&] {
    std::vector<std::filesystem::path> out;
    for (const auto& f : std::filesystem::directory_iterator(data)) {
      const std::string name = f.path().filename().string();
      if (name.rfind("navmesh-", 0) == 0 || name.rfind("collision-", 0) == 0) out.push_back(f.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto files = cacheFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const auto& f : files) {
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(static_cast<std::streamoff>(std::filesystem::file_size(f) / 2));
    io.put('\x5a');
  }
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  auto second = runGame(args);
  ASSERT_EQ(second.status, 0) << second.stderrText;
  EXPECT_EQ(count(second.stderrText, "navmesh cache"), 1u) << second.stderrText;
  EXPECT_EQ(count(second.stderrText, "collision cache"), 1u) << second.stderrText;
  EXPECT_EQ(at(second.dump, "stateHash"), at(first.dump, "stateHash"));
  EXPECT_EQ(cacheFiles(), files) << "made again under the same names";
  auto third = runGame(args);
  ASSERT_EQ(third.status, 0) << third.stderrText;
  EXPECT_EQ(count(third.stderrText, "damaged"), 0u) << third.stderrText;
  EXPECT_EQ(at(third.dump, "stateHash"), at(first.dump, "stateHash"));
}

}  // namespace
}  // namespace gs::e2e
