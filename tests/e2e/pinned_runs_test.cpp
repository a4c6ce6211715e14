// Same seed and same script give the same run: three scripted runs of the gameplay scene, each
// pinned to the dump it left when it was recorded. A change to how the engine schedules or finds
// its components, or to what the scene builds, must leave every one of them as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/io/json.h"
#include "tests/e2e/bay_content.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Every member and item equal; numbers to within a hair, so a build with other optimisation
// flags still compares, while any change of behaviour moves them far more.
void expectSame(const Value& want, const Value& got, const std::string& where) {
  ASSERT_EQ(want.kind(), got.kind()) << where << ": " << want.toString() << " vs " << got.toString();
  if (want.isNumber()) {
    EXPECT_NEAR(want.asNumber(), got.asNumber(), 1e-3 * std::max(1.0, std::abs(want.asNumber()))) << where;
  } else if (want.isArray()) {
    ASSERT_EQ(want.items().size(), got.items().size()) << where;
    for (size_t i = 0; i < want.items().size(); ++i)
      expectSame(want.items()[i], got.items()[i], where + "[" + std::to_string(i) + "]");
  } else if (want.isObject()) {
    ASSERT_EQ(want.members().size(), got.members().size()) << where << ": " << got.toString();
    for (const auto& [key, v] : want.members()) {
      const Value* g = got.find(key);
      ASSERT_TRUE(g) << where << " has no " << key;
      expectSame(v, *g, where + "." + key);
    }
  } else {
    EXPECT_EQ(want, got) << where;
  }
}

const std::vector<std::string> kWatches = {
    "--watch", "tag:Player",           "--watch", "TimeerScript.sec",
    "--watch", "Constants.LevelOver",  "--watch", "LevelManager.passenger",
    "--watch", "BusWorking.taskTotal", "--watch", "GPSSystem.Target",
    "--watch", "tag:passenger"};

struct PinnedRun {
  const char* name;  // also the pinned dump's file name
  std::vector<std::string> args;
  const char* script;  // "" for none
};

RunResult run(const PinnedRun& p) {
  std::string dir = freshDir(std::string("pinned-") + p.name);
  std::vector<std::string> args = p.args;
  for (auto& a : args)
    if (a == "BAY") a = bayContent(dir, 90);
  args.insert(args.end(), {"--data-dir", dir + "/data"});
  args.insert(args.end(), kWatches.begin(), kWatches.end());
  if (*p.script) {
    writeFile(dir + "/script.txt", p.script);
    args.insert(args.end(), {"--script", dir + "/script.txt"});
  }
  return runGame(args);
}

TEST(PinnedRuns, SameSeedAndScriptGiveTheRecordedRun) {
  const PinnedRun runs[] = {
      {"level1_drive",
       {"--seed", "7", "--scene", "5", "--set-pref", "levelno=1", "--set-pref", "vehicle=0"},
       "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nkeydown Up\nwait 5\n"
       "keydown Right\nwait 2\nkeyup Right\nkey H\nkey Q\nwait 1\nkeyup Up\nkeydown Down\nwait 2\nkeyup "
       "Down\n"},
      {"level9_turn_and_pause",
       {"--seed", "11", "--scene", "5", "--set-pref", "levelno=9", "--set-pref", "vehicle=2"},
       "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nkeydown Up\nkeydown Left\n"
       "wait 3\nkeyup Left\nkey E\nwait 3\nkeyup Up\nkeydown Space\nwait 1\nkey Escape\nwait 1\n"},
      // Both stops with their passengers boarding and leaving, then the level's end.
      {"bay_mission",
       {"--content", "BAY", "--seed", "3", "--scene", "5", "--set-pref", "levelno=1", "--set-pref",
        "cash=500", "--seconds", "40", "--until", "Constants.LevelOver=true", "--watch",
        "Canvas/LevelComplete"},
       ""},
  };
  for (const auto& p : runs) {
    SCOPED_TRACE(p.name);
    RunResult r = run(p);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    const std::string pinned = std::string(GS_TEST_DIR) + "/e2e/pinned/" + p.name + ".json";
    // A change that is meant to change the game re-pins on purpose: GS_REPIN=1, then review the diff.
    if (const char* repin = std::getenv("GS_REPIN"); repin && std::string(repin) == "1") {
      writeFile(pinned, r.dump.toString() + "\n");
      continue;
    }
    expectSame(parseJsonFile(pinned), r.dump, "dump");
  }
}

}  // namespace
}  // namespace gs::e2e
