// Recordings of real autopilot runs, replayed in the real game: the same hash trail, and every
// kind of bad recording refused with one line naming the file and its first bad record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/recording.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Makes one recording of an autopilot run and replays it, whole or edited, through the real game,
// judging each replay by exit status, stderr text and JSON dump. Edits are done on the recording
// as text lines: they are read into a vector, changed, given fresh checksums by rechain where the
// change must get past the checksum check, and written under another name. The tests tell two
// failures apart: status 1 when a replay runs but its hashes differ, and status 2 when the
// recording or the options are refused. The last test leaves recordings aside and checks where the
// autopilot acts.
std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (auto& l : lines) out << l << "\n";
}

// Recomputes the checksum on each line after the first, which is kept as it is. Each sum takes in
// the one before it, so a change to one line alters the sums of all later lines and the whole file
// has to be signed again. A line with no " *" is taken whole, because substr with npos runs to the
// end.
std::vector<std::string> rechain(const std::vector<std::string>& lines) {
  std::vector<std::string> out{lines[0]};
  uint32_t chain = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string body = lines[i].substr(0, lines[i].rfind(" *"));
    chain = app::chainedChecksum(chain, body);
    // Eight hex digits and the terminating NUL.
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", chain);
    out.push_back(body + " *" + sum);
  }
  return out;
}

// One autopilot run of level 1 recorded with a hash every 30 frames (shared by the tests).
struct Recorded {
  // The edited recordings are written to this directory too, beside the original file.
  std::string dir, file;
  RunResult run;
};
const Recorded& recorded() {
  static Recorded r = [] {
    Recorded x;
    x.dir = freshDir("recorded");
    x.file = x.dir + "/run.rec";
    x.run = runGame({"--data-dir", x.dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--set-pref",
                     "vehicle=1", "--seed", "5", "--autopilot", "--seconds", "45", "--hash-every", "30",
                     "--record", x.file});
    return x;
  }();
  return r;
}

// Each replay gets a fresh data directory, so it cannot lean on saves left by the recording run.
// The extra arguments go last.
RunResult replay(const std::string& name, const std::string& file, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--data-dir", freshDir(name) + "/data", "--replay",
                                   file,         "--hash-every",           "30"};
  args.insert(args.end(), extra.begin(), extra.end());
  return runGame(args);
}

TEST(RecordReplay, AReplayReproducesTheWholeHashTrail) {
  const Recorded& rec = recorded();
  ASSERT_EQ(rec.run.status, 0) << rec.run.stderrText;
  const Value& trail = at(rec.run.dump, "hashTrail");
  ASSERT_TRUE(trail.isArray());
  // 45 s at 60 frames a second is 2700 frames, and a hash every 30 makes 90.
  EXPECT_EQ(trail.items().size(), 45u * 60 / 30);
  auto r = replay("again", rec.file);
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "hashTrail"), trail);
  EXPECT_EQ(at(r.dump, "stateHash"), at(rec.run.dump, "stateHash"));
  EXPECT_EQ(at(r.dump, "frames"), at(rec.run.dump, "frames"));
  EXPECT_EQ(at(r.dump, "scene"), Value(5)) << "the recording names the scene it started in";
}

TEST(RecordReplay, AReplayOfOtherInputNamesTheFirstTickThatDiffers) {
  const Recorded& rec = recorded();
  ASSERT_EQ(rec.run.status, 0) << rec.run.stderrText;
  auto lines = readLines(rec.file);
  // Take out the first press of the accelerator: the bus stands, and the next hash differs.
  long pressFrame = -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("call GameControl.RaceButtonPressed") != std::string::npos) {
      // stol stops at the space after the leading frame number. The erase invalidates positions in
      // the vector, so the loop must end right after it.
      pressFrame = std::stol(lines[i]);
      lines.erase(lines.begin() + static_cast<long>(i));
      break;
    }
  ASSERT_GE(pressFrame, 0);
  std::string edited = rec.dir + "/edited.rec";
  writeLines(edited, rechain(lines));
  auto r = replay("edited", edited);
  EXPECT_EQ(r.status, 1);
  // The first multiple of 30 after the press: a press at frame 95 gives (3 + 1) * 30 = 120, and
  // one at frame 90 also gives 120.
  long firstHash = (pressFrame / 30 + 1) * 30;
  EXPECT_NE(r.stderrText.find("differs from the recording at tick " + std::to_string(firstHash)),
            std::string::npos)
      << r.stderrText;
}

TEST(RecordReplay, BadRecordingsAreRefusedWithOneLineNamingTheFileAndRecord) {
  const Recorded& rec = recorded();
  ASSERT_EQ(rec.run.status, 0) << rec.run.stderrText;
  auto lines = readLines(rec.file);
  // Enough lines for index 12 to exist and for five to be cut from the end.
  ASSERT_GT(lines.size(), 20u);
  auto variant = [&](const std::string& name, std::vector<std::string> content) {
    std::string path = rec.dir + "/" + name + ".rec";
    writeLines(path, content);
    return path;
  };
  std::vector<std::string> altered = lines;
  altered[12][0] = altered[12][0] == '9' ? '8' : '9';  // a frame number changed by hand
  // The end record goes with the last five lines. The sums left are still right, since each
  // depends only on earlier lines, so the error is placed one line past the last.
  std::vector<std::string> truncated(lines.begin(), lines.end() - 5);
  std::vector<std::string> foreign = lines;
  // The zero checksum is a placeholder that rechain replaces, so the build is refused and not the
  // sum.
  foreign[1] = "version 0.0 build 0 *00000000";
  // Well-formed (re-signed) recordings with numbers no run can reach: each once crashed the
  // game or ran for ever.
  auto edited = [&](const std::string& prefix, const std::string& to) {
    std::vector<std::string> out = lines;
    // The search skips the first line, and rfind at position 0 tests for a prefix.
    auto it = std::find_if(out.begin() + 1, out.end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; });
    // A gtest ASSERT needs a function returning void, so this lambda throws instead.
    if (it == out.end()) throw std::runtime_error("no record starting " + prefix);
    *it = to + " *00000000";
    return rechain(out);
  };
  auto firstRecord = std::find_if(lines.begin() + 1, lines.end(), [](auto& l) { return std::isdigit(l[0]); });
  // Just the frame number. Callers add a space to it, so that a prefix of 12 cannot match a record
  // of frame 120.
  std::string firstBody = firstRecord->substr(0, firstRecord->find(' '));
  struct Case {
    const char* what;
    std::string file;
    std::string says;
  };
  const std::string missing = rec.dir + "/no-such.rec";
  std::filesystem::create_directories(rec.dir + "/folder.rec");
  // Rows made with edited carry valid checksums, so only a check of the values can refuse them.
  // The huge frame number is above the largest unsigned 64-bit value, about 1.8e19.
  const Case cases[] = {
      {"missing", missing, missing + ": the recording cannot be read"},
      {"a folder", rec.dir + "/folder.rec", "folder.rec: the recording is a folder"},
      {"endless", "/dev/zero", "/dev/zero: the recording is not a plain file"},
      {"huge frame", variant("huge-frame", edited(firstBody + " ", "99999999999999999999 keydown Up")),
       "frame 99999999999999999999 is out of range"},
      {"negative end", variant("negative-end", edited("end ", "end -5")), "bad end record"},
      {"far end", variant("far-end", edited("end ", "end 1000000000000000")), "bad end record"},
      {"negative scene", variant("negative-scene", edited("scene ", "scene -1")), "bad record \"scene -1\""},
      {"altered", variant("altered", altered), ":13: record altered"},
      {"truncated", variant("truncated", truncated),
       ":" + std::to_string(truncated.size() + 1) + ": truncated"},
      {"foreign build", variant("foreign", rechain(foreign)), "recorded by another build (0.0 build 0)"},
      // A level saved by the theatre starts from its clock and random draws; damaged ones are refused.
      {"bad start", variant("bad-start", edited("seed ", "clock -5 0 0 1 0")),
       "bad start records (clock, random draws or held keys)"},
      {"bad frame length", variant("bad-dt", edited(firstBody + " ", firstBody + " dt 7")),
       "bad frame length \"7\" (0 to 0.1 s)"},
  };
  for (const Case& c : cases) {
    auto r = replay(std::string("bad-") + c.what, c.file);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << c.what << ": " << r.stderrText;
    // Exactly one newline: a second message or a stack of errors fails the case.
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1)
        << c.what << ": " << r.stderrText;
    EXPECT_TRUE(r.dump.isNull()) << c.what << ": nothing runs";
  }
}

TEST(RecordReplay, AReplayPlaysInAStoreOfItsOwnAndChecksEveryHashItHolds) {
  const Recorded& rec = recorded();
  ASSERT_EQ(rec.run.status, 0) << rec.run.stderrText;
  // The player's save, finished level 3 and rich.
  std::string data = freshDir("players-save") + "/data";
  // A run of zero seconds is enough to store the two values. Every case below shares this
  // directory, so a write by any replay shows in the checks after it.
  ASSERT_EQ(runGame({"--data-dir", data, "--seconds", "0", "--set-pref", "cash=5000", "--set-pref",
                     "unlocklevelno3=1"})
                .status,
            0);
  auto lines = readLines(rec.file);
  std::vector<std::string> tampered = lines;
  // Only the first hash record is changed, and rechain then signs the file, so the mismatch has to
  // be found by comparing states during play.
  auto hash = std::find_if(tampered.begin(), tampered.end(),
                           [](auto& l) { return l.find(" hash ") != std::string::npos; });
  ASSERT_NE(hash, tampered.end());
  *hash = hash->substr(0, hash->find(" hash ")) + " hash 0123456789abcdef *00000000";
  std::string tamperedFile = rec.dir + "/tampered.rec";
  writeLines(tamperedFile, rechain(tampered));

  struct Case {
    std::vector<std::string> extra;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{}, 0, ""},
      {{"--replay", tamperedFile}, 1, "differs from the recording"},  // without --hash-every too
      {{"--seed", "7"}, 2, "leave out --seed"},
      {{"--scene", "1"}, 2, "leave out --scene"},
      {{"--set-pref", "cash=1"}, 2, "leave out --set-pref"},
  };
  for (const Case& c : cases) {
    // No --hash-every is passed, so the comparison must be driven by the hashes in the recording.
    std::vector<std::string> args = {"--data-dir", data, "--replay", rec.file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // The tampered file replaces the good one, so that --replay is not given twice.
    if (c.extra.size() == 2 && c.extra[0] == "--replay") args = {"--data-dir", data, "--replay", c.extra[1]};
    auto r = runGame(args);
    EXPECT_EQ(r.status, c.status) << r.stderrText;
    // An empty text is found in any string, so for the plain replay only the status counts.
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    // Another zero-second run reads the save back from disk through the game itself.
    auto after = runGame({"--data-dir", data, "--seconds", "0"});
    EXPECT_EQ(pref(after, "cash"), Value(5000)) << "the replay wrote the player's save: " << c.says;
    EXPECT_EQ(pref(after, "unlocklevelno3"), Value(1)) << c.says;
  }
}

TEST(RecordReplay, ARecordingOfOtherContentIsRefused) {
  const Recorded& rec = recorded();
  ASSERT_EQ(rec.run.status, 0) << rec.run.stderrText;
  namespace fs = std::filesystem;
  std::string content = freshDir("other-content") + "/content";
  fs::copy(GS_CONTENT_DIR, content, fs::copy_options::recursive);
  // A trailing newline leaves the JSON values as they were, so the refusal shows that the bytes of
  // the content count. The temporary stream closes at the end of this statement, before the replay
  // reads the file.
  std::ofstream(content + "/levels.json", std::ios::app) << "\n";
  auto r = replay("other-content-run", rec.file, {"--content", content});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.stderrText.find("recorded with other content"), std::string::npos) << r.stderrText;
}

TEST(Autopilot, WaitsOutsideTheGameplaySceneAndCompletesTheFirstBay) {
  std::string dir = freshDir("autopilot-menu");
  auto menu = runGame({"--data-dir", dir + "/menu", "--scene", "1", "--autopilot", "--seconds", "3"});
  ASSERT_EQ(menu.status, 0) << menu.stderrText;
  EXPECT_EQ(at(menu.dump, "scene"), Value(1)) << "the menus are the player's";

  // The run may last 200 s but is told to stop once the first task is counted; untilMet tells that
  // from running out of time.
  auto level = runGame({"--data-dir", dir + "/level", "--scene", "5", "--set-pref", "levelno=1", "--set-pref",
                        "vehicle=3", "--autopilot", "--seconds", "200", "--until", "BusWorking.taskTotal=1",
                        "--watch", "Autopilot.stopError", "--watch", "BusWorking.taskTotal"});
  ASSERT_EQ(level.status, 0) << level.stderrText;
  EXPECT_EQ(at(level.dump, "untilMet"), Value(true)) << "the biggest bus parks in the first bay";
  // Level 1's bay is 17 m long: the 11 m bus stands inside its paint within 3 m of the centre.
  EXPECT_LT(watched(level, "Autopilot.stopError").asNumber(), 3.0);
}

}  // namespace
}  // namespace gs::e2e
