// Hostile inputs against a data dir holding a finished level's save: each is refused with one
// line naming what and where (or survived), with the right status, and the save stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/render/virtual_display.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {
namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A data dir with a finished level's save, and copies of the content with one file changed.
struct Fixture {
  std::string dir = freshDir("hostile");
  std::string data = dir + "/data";
  int copies = 0;
  Fixture() {
    auto r = runGame({"--data-dir", data, "--seconds", "0", "--set-pref", "cash=5000", "--set-pref",
                      "unlocklevelno3=1", "--set-pref", "levelno=3"});
    if (r.status != 0) throw std::runtime_error(r.stderrText);
  }
  // The content with `file` edited by `edit` (its bytes in, its new bytes out).
  std::string contentWith(const std::string& file, const std::function<std::string(std::string)>& edit) {
    std::string c = dir + "/content" + std::to_string(++copies);
    fs::copy(GS_CONTENT_DIR, c, fs::copy_options::recursive);
    std::string bytes = edit(readAll(c + "/" + file));
    std::ofstream(c + "/" + file, std::ios::binary | std::ios::trunc) << bytes;
    return c;
  }
  std::string replaced(const std::string& file, const std::string& from, const std::string& to) {
    return contentWith(file, [&](std::string text) {
      auto at = text.find(from);
      if (at == std::string::npos) throw std::runtime_error(file + " has no " + from);
      return text.replace(at, from.size(), to);
    });
  }
  void expectSaveKept(const std::string& what) {
    auto after = runGame({"--data-dir", data, "--seconds", "0"});
    EXPECT_EQ(pref(after, "cash"), Value(5000)) << what;
    EXPECT_EQ(pref(after, "unlocklevelno3"), Value(1)) << what;
  }
};

// Every file of a folder with its size and time of change: what a refusal must leave as it was.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> listing(const std::string& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
  for (auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  return out;
}

struct Refusal {
  std::vector<std::string> args;
  std::string says;
  int status = 2;
  int lines = 1;  // the validator lists its problems under one heading line
};

// Runs each case on the fixture's data dir (headless unless it says otherwise) under a time
// limit: a crash or a hang shows as a status of 134 or 137.
void expectRefused(Fixture& f, const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    std::vector<std::string> args = {"--data-dir", f.data, "--seconds", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string dump = f.dir + "/dump.json";
    fs::remove(dump);
    args.insert(args.end(), {"--dump", dump});
    if (std::find(c.args.begin(), c.args.end(), "--window") == c.args.end() &&
        std::find(c.args.begin(), c.args.end(), "--no-headless") == c.args.end())
      args.insert(args.begin(), "--headless");
    args.erase(std::remove(args.begin(), args.end(), "--no-headless"), args.end());
    auto before = listing(f.data);
    auto r = runProgram(args, "DISPLAY= WAYLAND_DISPLAY= timeout -s KILL 60");
    EXPECT_EQ(listing(f.data), before)
        << (c.args.empty() ? "" : c.args.back()) << ": the data dir was written";
    std::string what = c.args.empty() ? "" : c.args.back();
    EXPECT_EQ(r.status, c.status) << what << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << what << ": " << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), c.lines)
        << what << ": " << r.stderrText;
    EXPECT_FALSE(fs::exists(dump)) << what << ": nothing runs";
    f.expectSaveKept(what);
  }
}

TEST(Hostile, DamagedOrEndlessFilesAreRefusedNotCrashedOn) {
  Fixture f;
  std::string endless = f.dir + "/endless";
  fs::create_directories(endless);
  fs::create_symlink("/dev/zero", endless + "/script.txt");
  std::string linkedContent = f.dir + "/linked-content";
  fs::copy(GS_CONTENT_DIR, linkedContent, fs::copy_options::recursive);
  fs::remove(linkedContent + "/levels.json");
  fs::create_symlink("/dev/zero", linkedContent + "/levels.json");
  std::string font = "fonts/DejaVuSans.ttf";
  expectRefused(f, {
                       {{"--content", f.contentWith(font, [](std::string b) { return b.substr(0, 9000); })},
                        "DejaVuSans.ttf: "},
                       {{"--content", f.contentWith(font,
                                                    [](std::string b) {
                                                      for (size_t i = 0; i < 50; ++i)
                                                        b[100000 + i * 97] ^= 0x5a;
                                                      return b;
                                                    })},
                        "DejaVuSans.ttf: table glyf is damaged"},
                       {{"--content", f.contentWith(font, [](std::string) { return ""; })},
                        "DejaVuSans.ttf: not a TrueType font"},
                       {{"--script", "/dev/zero"}, "/dev/zero: is not a plain file"},
                       {{"--script", endless + "/script.txt"}, "script.txt: is not a plain file"},
                       {{"--script", f.dir}, ": is a folder"},
                       {{"--content", linkedContent}, "levels.json: is not a plain file"},
                   });
}

TEST(Hostile, CountsFromContentHaveRangesSoLoadingEnds) {
  Fixture f;
  expectRefused(f, {
                       {{"--scene", "5", "--content",
                         f.replaced("levels.json", "\"trafficCars\": ", "\"trafficCars\": 100000, \"x\": ")},
                        "extras.trafficCars: 1e+05 is out of range 0 to 200"},
                       {{"--scene", "5", "--content",
                         f.replaced("levels.json", "\"kitCars\": ", "\"kitCars\": 1e9, \"y\": ")},
                        "extras.kitCars: 1e+09 is out of range 0 to 50"},
                   });
}

TEST(Hostile, NumbersNamesAndFieldsThatWereSilentlyAcceptedAreRefused) {
  Fixture f;
  std::string scripts = f.dir + "/scripts";
  writeFile(scripts + "/half.txt", "frames 1.5\n");
  writeFile(scripts + "/key.txt", "keydown Upp\n");
  expectRefused(
      f, {
             {{"--set-pref", "cash=2147483648"}, "--set-pref cash: \"2147483648\" is not a whole number"},
             {{"--set-pref", "cash=0x10"}, "--set-pref cash: \"0x10\" is not a whole number"},
             {{"--set-pref", "cash=1e-45"}, "--set-pref cash: \"1e-45\" is not a whole number"},
             {{"--set-pref", "tiltsens=0x10"}, "--set-pref tiltsens: \"0x10\" is neither"},
             {{"--watch", ""}, "--watch : names nothing to watch"},
             {{"--watch", "tag:"}, "--watch tag:: needs a tag"},
             {{"--watch", "Nope.field"}, "no component class Nope"},
             {{"--until", "=1"}, "--until needs WHAT=VALUE"},
             {{"--until", "Nope.x=1"}, "no component class Nope"},
             {{"--script", scripts + "/half.txt"}, "half.txt:1: frames: 1.5 is not a whole number"},
             {{"--script", scripts + "/key.txt"}, "key.txt:1: keydown: no key \"Upp\""},
             {{"--window", "10x10"}, "--window needs each side from 320 to 16384"},
             {{"--window", "99999x99999"}, "--window needs each side"},
             {{"--data-dir", ""}, "--data-dir needs a path, got an empty one"},
             {{"--content", f.replaced("levels.json", "\"levelsMin\"", "\"levelMin\": 1, \"levelsMin\"")},
              "levels.json: levels[0].levelMin: unknown field"},
             {{"--content", f.replaced("levels.json", "\"levelsMin\"", "\"levelsMin\": 1, \"levelsMin\"")},
              "levels.json: field \"levelsMin\" is written twice"},
             {{"--content", f.replaced("buses.json", "\"maxSpeedKmh\"", "\"speed\": 3, \"maxSpeedKmh\"")},
              "buses.json: buses[0].speed: unknown field"},
             {{"--content", f.replaced("buses.json", "\"wheelRadius\": 0.42", "\"wheelRadius\": 0")},
              "buses[0].wheelRadius: must be positive",
              2,
              2},
             {{"--content", f.replaced("town.json", "\"speedKmh\"", "\"speed\": 30, \"speedKmh\"")},
              "town.json: trafficRoutes[0].speed: unknown field"},
             {{"--content", f.replaced("sounds.json", "\"length\": 1.0", "\"length\": 1e9")},
              "length must be at most 600 seconds"},
             // Refused before the log or the store is touched.
             {{"--no-headless"}, "no display"},
         });
}

TEST(Hostile, WritesNeverLoseOrRedirectData) {
  Fixture f;
  // A planted link where the game appends its analytics: the link's target is left alone.
  std::string outside = f.dir + "/outside.txt";
  writeFile(outside, "not the game's\n");
  fs::remove(f.data + "/analytics.jsonl");
  fs::create_symlink(outside, f.data + "/analytics.jsonl");
  auto linked = runGame({"--data-dir", f.data, "--scene", "5", "--seconds", "1"});
  EXPECT_EQ(linked.status, 0) << linked.stderrText;
  EXPECT_EQ(readAll(outside), "not the game's\n");
  fs::remove(f.data + "/analytics.jsonl");

  // A full disk is a failed run, not an empty file and status 0.
  for (auto flag : {"--dump", "--record"}) {
    auto r = runProgram({"--headless", "--data-dir", f.data, "--seconds", "1", flag, "/dev/full"});
    EXPECT_EQ(r.status, 1) << flag << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find("/dev/full"), std::string::npos) << r.stderrText;
  }
  // A file size limit: the game is not killed, the save is reported unsaved (exit 3) or made.
  auto limited = runProgram({"--headless", "--data-dir", f.data, "--seconds", "1", "--set-pref", "cash=6000"},
                            "prlimit --fsize=16");
  EXPECT_TRUE(limited.status == 3 || limited.status == 0 || limited.status == 2) << limited.stderrText;
  f.expectSaveKept("a file size limit");

  // One game owns a data dir at a time: while another holds the lock a second start says so and
  // leaves the dir alone; a game killed while it held it leaves nothing stuck.
  {
    int fd = ::open((f.data + "/garrison.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto second = runGame({"--data-dir", f.data, "--seconds", "0", "--set-pref", "cash=1"});
    ::close(fd);
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.stderrText.find("is in use by another garrison"), std::string::npos)
        << second.stderrText;
    EXPECT_EQ(std::count(second.stderrText.begin(), second.stderrText.end(), '\n'), 1) << second.stderrText;
    f.expectSaveKept("a second game");
  }
  auto killed = runProgram({"--headless", "--data-dir", f.data, "--seconds", "86400"}, "timeout -s KILL 2");
  EXPECT_EQ(killed.status, 137) << "killed by the time limit";
  f.expectSaveKept("after a killed game");

  // The player's files are the player's alone.
  struct stat st {};
  ASSERT_EQ(::stat(f.data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (auto file : {"prefs.db", "garrison.log", "analytics.jsonl"}) {
    ASSERT_EQ(::stat((f.data + "/" + file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

TEST(Hostile, AFailedScriptCommandFailsAWindowRunTooAfterItsScreenshot) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window-script");
  writeFile(dir + "/s.txt", "frames 5\nclick Canvas/Hud/Nowhere\nframes 5\n");
  auto r = runProgram({"--data-dir", dir + "/data", "--window", "640x360", "--scene", "5", "--script",
                       dir + "/s.txt", "--screenshot", dir + "/shot.png"});
  EXPECT_EQ(r.status, 1) << r.stderrText;
  EXPECT_NE(r.stderrText.find("s.txt:2: no object at Canvas/Hud/Nowhere"), std::string::npos) << r.stderrText;
  EXPECT_GT(fs::exists(dir + "/shot.png") ? fs::file_size(dir + "/shot.png") : 0, 1000u)
      << "the screenshot shows where";
}

}  // namespace
}  // namespace gs::e2e
