#pragma once
// Input recordings: every input a run received, frame by frame, with what the run started from
// (build, content, seed, scene, saved keys) and, when asked, a trail of state hashes. Each line
// carries a checksum chained from the one before, so a cut or edited file is caught at its first
// bad line.
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/input/input.h"

namespace gs::app {

// What a recording must agree on with the run that replays it.
struct RecordingHeader {
  std::string version;      // the build's version and identity
  std::string contentHash;  // of every file in the content folder
  uint64_t seed = 1;
  int scene = 0;
  std::map<std::string, std::variant<int, float>> prefs;  // the saved keys at the start
  // A level replayed from the middle of a run also starts from its clock, its random draws and
  // the keys held: the "clock", "random" and "hold" lines as written (the theatre reads them).
  std::vector<std::string> start;
};

// The build's version: the release number and a hash of the running executable.
std::string buildVersion();
// A hash over the names and bytes of every file under dir; "" when it cannot be read.
std::string contentHashOf(const std::string& dir);
// The checksum a record line `body` carries, chained on from the line before's (0 for the first
// record).
uint32_t chainedChecksum(uint32_t prev, const std::string& body);

class RecordingWriter {
 public:
  // false (and the reason in error) when the file cannot be written.
  bool open(const std::string& path, const RecordingHeader& h, std::string& error);
  void add(int64_t frame, const std::string& what);
  // The whole recording as text, for a file written in one go.
  static std::string text(const RecordingHeader& h,
                          const std::vector<std::pair<int64_t, std::string>>& records, int64_t frames);
  // Writes the end record (a recording without it reads as truncated) and closes the file; false
  // when any of the recording could not be written (a full disk).
  bool finish(int64_t frames);

 private:
  void line(const std::string& body);
  std::ofstream out_;
  uint32_t chain_ = 0;
};

struct Recording {
  struct Record {
    int64_t frame = 0;
    std::string op;    // keydown keyup pointer tilt stick call focus hash dt
    std::string rest;  // the record's arguments as written
  };
  RecordingHeader header;
  std::vector<Record> records;  // in frame order
  std::map<int64_t, std::string> hashes;
  std::map<int64_t, float> dts;  // frames that were not 1/60 s long
  int64_t frames = 0;
  // Reads and checks the file; on failure one line in error naming the file and its first bad line.
  static std::optional<Recording> load(const std::string& path, std::string& error);
};

// Feeds a recording back, each record in the frame it was recorded in.
class ReplayPlayer : public Input::Source {
 public:
  explicit ReplayPlayer(const Recording& r) : rec_(r) {}
  void poll(Input& in) override;
  const std::string& failure() const { return failure_; }

 private:
  const Recording& rec_;
  size_t next_ = 0;
  std::string failure_;
};

}  // namespace gs::app
