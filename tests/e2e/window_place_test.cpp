// The played window comes back with the size, place and fullscreen the player left it in; a
// damaged record of it is named and replaced, never fatal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/io/json.h"
#include "platform/render/virtual_display.h"
#include "platform/render/window.h"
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

// The log's "window: WxH at X,Y in the usable area AWxAH at AX,AY" line of the run in `dir`.
std::vector<int> openedWindow(const std::string& dir) {
  std::ifstream in(dir + "/garrison.log");
  std::smatch m;
  static const std::regex kLine(
      "window: (\\d+)x(\\d+) at (-?\\d+),(-?\\d+) in the usable area (\\d+)x(\\d+) at (-?\\d+),(-?\\d+)");
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, kLine)) {
      std::vector<int> v;
      for (size_t i = 1; i < m.size(); ++i) v.push_back(std::stoi(m[i]));
      return v;
    }
  return {};
}

TEST(WindowPlace, AWindowLargerThanTheScreenOrOffItComesUpInsideAndIsKeptSo) {
  static VirtualDisplay display(1280, 720);
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window_inside");
  struct Case {
    const char* flags;
    const char* record;  // window.json before the run, or nullptr
  };
  for (const Case& c :
       {Case{"--window 1600x900", nullptr},
        Case{"", "{\"x\": 1100, \"y\": 650, \"width\": 1200, \"height\": 700, \"fullscreen\": false}"},
        Case{"", "{\"x\": 0, \"y\": 0, \"width\": 4000, \"height\": 3000, \"fullscreen\": false}"}}) {
    if (c.record) writeFile(dir + "/window.json", c.record);
    auto run = runWindow(dir, c.flags);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> w = openedWindow(dir);
    ASSERT_EQ(w.size(), 8u) << "no window line in the log";
    SCOPED_TRACE(std::string(c.flags) + (c.record ? c.record : ""));
    int ax = w[6], ay = w[7], aw = w[4], ah = w[5];
    EXPECT_GE(w[2], ax);
    EXPECT_GE(w[3], ay);
    EXPECT_LE(w[2] + w[0], ax + aw);
    EXPECT_LE(w[3] + w[1], ay + ah);
    Value saved = parseJsonFile(dir + "/window.json");
    EXPECT_LE(at(saved, "x").asNumber() + at(saved, "width").asNumber(), ax + aw);
    EXPECT_LE(at(saved, "y").asNumber() + at(saved, "height").asNumber(), ay + ah);
    EXPECT_GE(at(saved, "x").asNumber(), ax);
    EXPECT_GE(at(saved, "y").asNumber(), ay);
  }
}

// Fullscreen without a window manager: the windowed size kept is the one asked for, not the
// screen's, so leaving fullscreen (or the next run) comes back to it.
TEST(WindowPlace, FullscreenKeepsTheWindowedSizeForLater) {
  static VirtualDisplay display(1280, 720);
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window_fullscreen");
  auto run = runWindow(dir, "--window 700x400 --fullscreen");
  ASSERT_EQ(run.status, 0) << run.err;
  Value saved = parseJsonFile(dir + "/window.json");
  EXPECT_EQ(at(saved, "fullscreen"), Value(true));
  EXPECT_EQ(at(saved, "width"), Value(700));
  EXPECT_EQ(at(saved, "height"), Value(400));
}

TEST(WindowPlace, TheWindowIsASettingKeptInTheConfigFolder) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  RunResult r = runProgram({"--seconds", "1", "--window", "700x400"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(parseJsonFile(r.home + "/garrison-shuttle/window.json"), "width"), Value(700));
}

TEST(WindowPlace, FitInsideKeepsTheFrameOnTheScreen) {
  ScreenArea area{0, 30, 1280, 690};  // a panel along the top
  const int frame[4] = {28, 2, 2, 2};
  WindowPlacement p = fitInside({-200, 900, 1600, 900, false}, area, frame);
  EXPECT_EQ(p.width, 1276);
  EXPECT_EQ(p.height, 660);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 58);
  WindowPlacement centred = fitInside({-1, -1, 800, 600, false}, area);
  EXPECT_EQ(centred.x, -1);
  EXPECT_EQ(centred.width, 800);
}

}  // namespace
}  // namespace gs::e2e
