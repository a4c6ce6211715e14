// The played window comes back with the size, place and fullscreen the player left it in; a
// damaged record of it is named and replaced, never fatal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/io/json.h"
#include "platform/render/virtual_display.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

struct WindowRun {
  int status;
  std::string err;
};

// A real-time window run of a second, under a virtual display.
WindowRun runWindow(const std::string& dir, const std::string& flags) {
  std::string cmd = std::string(GS_BINARY) + " --data-dir " + dir + " --seconds 1 " + flags + " 2>" + dir +
                    "/err.txt >/dev/null";
  int raw = std::system(cmd.c_str());
  std::ifstream in(dir + "/err.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
}

TEST(WindowPlace, SizeIsRememberedAndADamagedRecordIsReplaced) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window_place");
  auto first = runWindow(dir, "--window 900x500");
  ASSERT_EQ(first.status, 0) << first.err;
  Value saved = parseJsonFile(dir + "/window.json");
  EXPECT_EQ(at(saved, "width"), Value(900));
  EXPECT_EQ(at(saved, "height"), Value(500));
  EXPECT_EQ(at(saved, "fullscreen"), Value(false));
  // Without --window the remembered size is used (and written back unchanged).
  auto second = runWindow(dir, "");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(at(parseJsonFile(dir + "/window.json"), "width"), Value(900));

  writeFile(dir + "/window.json", "{\"width\": \"wide\"");
  auto damaged = runWindow(dir, "");
  ASSERT_EQ(damaged.status, 0) << "a damaged window record is no reason not to play";
  EXPECT_NE(damaged.err.find(dir + "/window.json"), std::string::npos) << damaged.err;
  EXPECT_EQ(at(parseJsonFile(dir + "/window.json"), "width"), Value(1280)) << "replaced by the default";
}

}  // namespace
}  // namespace gs::e2e
