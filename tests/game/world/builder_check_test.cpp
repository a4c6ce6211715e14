// The game refuses to start on content that does not validate: the town builder's check, run by
// the scene list's start-up check, lists every problem, and the builder itself will not build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/world/TownBuilder.h"
#include "platform/io/json.h"
#include "platform/io/scene_list.h"
#include "platform/scene/engine.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped content with two faults in levels.json.
std::string brokenContent(const gs::test::ScratchDir& scratch) {
  const std::string& dir = scratch.path();
  fs::copy(GS_CONTENT_DIR, dir, fs::copy_options::recursive);
  gs::Value levels = gs::parseJsonFile(dir + "/levels.json");
  auto& list = levels["levels"].items();
  list[2]["firstBay"] = gs::Value(99);
  list[5]["secondBay"] = gs::Value(-1);
  gs::writeJsonFile(dir + "/levels.json", levels);
  return dir;
}

TEST(BuilderCheck, ShippedContentPassesTheStartUpCheck) {
  EXPECT_NO_THROW(gs::checkScenes(gs::loadSceneList(GS_CONTENT_DIR), {GS_CONTENT_DIR, ""}));
}

TEST(BuilderCheck, BrokenContentIsRefusedWithEveryProblemNamed) {
  gs::test::ScratchDir scratch("builder-check");
  std::string dir = brokenContent(scratch);
  try {
    gs::checkScenes(gs::loadSceneList(dir), {dir, ""});
    FAIL() << "broken content passed the check";
  } catch (const gs::ContentError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("levels[2].firstBay"), std::string::npos) << what;
    EXPECT_NE(what.find("levels[5].secondBay"), std::string::npos) << what;
  }
  gs::Engine engine;
  EXPECT_THROW(buildTownScene(engine, {dir, ""}), gs::ContentError);
  EXPECT_EQ(engine.objectCount(), 0u);
}

}  // namespace
