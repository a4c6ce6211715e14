/*
 * Writes one run's input to a text file, reads such a file back and plays it into Input. The file
 * holds a magic line, header lines, records that start with a frame number, and an end record; the
 * lines after the magic each carry a checksum chained over those before. A writer is used in the
 * order open, add, finish. Recording::load stops at the first line that breaks the chain, the
 * format or the frame order, and ReplayPlayer::poll hands out the loaded records as the engine's
 * frame count reaches them. The hashes of the executable and of a content folder are made here
 * too.
 */
#include "app/recording.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "app/options.h"
#include "platform/core/files.h"
#include "platform/core/hash.h"
#include "platform/core/number.h"
#include "platform/scene/engine.h"

namespace gs::app {
namespace {

namespace fs = std::filesystem;
constexpr const char* kMagic = "garrison-recording 1";

struct Fnv64 {
  uint64_t h = kFnvSeed;
  void add(const char* p, size_t n) { h = fnv1a(p, n, h); }
  // The + 1 takes in the terminating null, which marks where a string ends. Without it "ab" then
  // "c" would hash the same as "a" then "bc".
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  bool file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The last block is normally short: read then reports failure though gcount is above zero, so
    // the loop must test both. The next read yields nothing and ends it.
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) add(buf, static_cast<size_t>(in.gcount()));
    return true;
  }
  std::string hex() const {
    std::ostringstream o;
    o << std::hex << h;
    return o.str();
  }
};

// The width is fixed at eight digits, zeros included, because load finds the checksum by its
// length.
std::string hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// A day of frames, as --seconds allows: frame numbers beyond it are damage, not a long run.
constexpr long long kMaxFrames = 24LL * 3600 * 60;

// A frame number of a record: the whole word, 0 to kMaxFrames.
bool frameNumber(const std::string& word, int64_t& out) {
  long long n = 0;
  auto r = std::from_chars(word.data(), word.data() + word.size(), n);
  if (r.ec != std::errc() || r.ptr != word.data() + word.size() || n < 0 || n > kMaxFrames) return false;
  out = n;
  return true;
}

// load refuses an op that is not listed here. poll acts on all of them but "hash" and "dt", so a
// new input op needs a branch there as well, or it is passed over silently.
const std::vector<std::string> kOps = {"keydown", "keyup", "pointer", "tilt", "stick",
                                       "call",    "focus", "hash",    "dt"};

// One header line ("seed 7", "pref cash int 500") into the header; false when malformed.
bool readHeader(const std::string& body, RecordingHeader& h) {
  std::istringstream w(body);
  std::string key;
  w >> key;
  if (key == "version") return static_cast<bool>(std::getline(w >> std::ws, h.version));
  if (key == "content") return static_cast<bool>(w >> h.contentHash);
  if (key == "seed") return static_cast<bool>(w >> h.seed);
  if (key == "scene") return w >> h.scene && h.scene >= 0 && h.scene <= 1000;
  // These lines are kept word for word and not parsed here; headerLines writes them back
  // unchanged.
  if (key == "clock" || key == "random" || key == "hold" || key == "global") {
    h.start.push_back(body);
    return true;
  }
  if (key != "pref") return false;
  std::string name, kind;
  if (!(w >> name >> kind)) return false;
  std::string value, rest;
  if (!(w >> value) || (w >> rest)) return false;
  if (kind == "int") {
    int i = 0;
    if (!parseInt(value, i).empty()) return false;
    h.prefs[name] = i;
    return true;
  }
  float f = 0;
  if (kind != "float" || !parseFloat(value, f).empty()) return false;
  h.prefs[name] = f;
  return true;
}

// The header's lines, in the order a file holds them.
std::vector<std::string> headerLines(const RecordingHeader& h) {
  std::vector<std::string> out = {"version " + h.version, "content " + h.contentHash,
                                  "seed " + std::to_string(h.seed), "scene " + std::to_string(h.scene)};
  for (const auto& [key, v] : h.prefs) {
    std::ostringstream o;
    // Nine significant digits are enough for a float to read back as the same value; 0.1f is
    // written as 0.100000001.
    o.precision(9);
    if (std::holds_alternative<int>(v))
      o << "pref " << key << " int " << std::get<int>(v);
    else
      o << "pref " << key << " float " << std::get<float>(v);
    out.push_back(o.str());
  }
  out.insert(out.end(), h.start.begin(), h.start.end());
  return out;
}

}  // namespace

// The previous checksum alters the seed, so each one depends on all the lines before it. A line
// that is changed, removed or moved breaks the match from that place on.
uint32_t chainedChecksum(uint32_t prev, const std::string& body) {
  return fnv1a32(body.data(), body.size(), kFnvSeed32 ^ prev);
}

std::string buildVersion() {
  static const std::string version = [] {
    Fnv64 f;
    f.file("/proc/self/exe");
    return std::string(versionText()) + " build " + f.hex();
  }();
  return version;
}

std::string contentHashOf(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir).generic_string());
  // The loop ends both at the last entry and on an error; only `ec` tells a complete listing from
  // a broken one.
  if (ec) return "";
  // Directory iteration has no set order, so the names are sorted to give the same files the same
  // hash.
  std::sort(files.begin(), files.end());
  Fnv64 f;
  for (const auto& rel : files) {
    f.add(rel);
    if (!f.file(dir + "/" + rel)) return "";
  }
  return f.hex();
}

bool RecordingWriter::open(const std::string& path, const RecordingHeader& h, std::string& error) {
  out_.open(path, std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording to " + path;
    return false;
  }
  out_ << kMagic << "\n";
  for (const auto& l : headerLines(h)) line(l);
  return true;
}

void RecordingWriter::line(const std::string& body) {
  chain_ = chainedChecksum(chain_, body);
  out_ << body << " *" << hex8(chain_) << "\n";
}

// Builds in memory the same layout that open, add and finish write to a file, so a change to one
// needs the same change to the other. The chain starts at 0, as it does in load.
std::string RecordingWriter::text(const RecordingHeader& h,
                                  const std::vector<std::pair<int64_t, std::string>>& records,
                                  int64_t frames) {
  std::string out = std::string(kMagic) + "\n";
  uint32_t chain = 0;
  auto add = [&](const std::string& body) {
    chain = chainedChecksum(chain, body);
    out += body + " *" + hex8(chain) + "\n";
  };
  for (const auto& l : headerLines(h)) add(l);
  for (const auto& [frame, what] : records) add(std::to_string(frame) + " " + what);
  add("end " + std::to_string(frames));
  return out;
}

void RecordingWriter::add(int64_t frame, const std::string& what) {
  if (out_) line(std::to_string(frame) + " " + what);
}

bool RecordingWriter::finish(int64_t frames) {
  if (!out_) return false;
  line("end " + std::to_string(frames));
  // Closing flushes what is still buffered, so a write error may show only now; the state is
  // tested afterwards.
  out_.close();
  return !out_.fail();
}

std::optional<Recording> Recording::load(const std::string& path, std::string& error) {
  std::string all;
  if (auto err = readFileLimited(path, kMaxInputFile, all); !err.empty()) {
    error = path + ": the recording " + err;
    return std::nullopt;
  }
  std::istringstream in(all);
  Recording r;
  std::string text;
  int number = 1;
  auto bad = [&](const std::string& what) {
    error = path + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  if (!std::getline(in, text) || text != kMagic) return bad("not a garrison recording");
  uint32_t chain = 0;
  bool ended = false;
  while (std::getline(in, text)) {
    ++number;
    if (ended) return bad("record after the end record");
    // The last " *" is the separator, so a body may contain one itself. The 10 is those two
    // characters plus eight digits.
    auto star = text.rfind(" *");
    if (star == std::string::npos || text.size() != star + 10) return bad("record without its checksum");
    std::string body = text.substr(0, star);
    chain = chainedChecksum(chain, body);
    if (text.substr(star + 2) != hex8(chain)) return bad("record altered (its checksum does not match)");
    std::istringstream w(body);
    std::string first;
    w >> first;
    if (first == "end") {
      std::string frames, rest;
      if (!(w >> frames) || (w >> rest) || !frameNumber(frames, r.frames))
        return bad("bad end record (frames from 0 to " + std::to_string(kMaxFrames) + ")");
      ended = true;
      continue;
    }
    // A line that does not start with a number must be a header line, and those are accepted only
    // before the first record.
    if (first.empty() || !std::all_of(first.begin(), first.end(), ::isdigit)) {
      if (!r.records.empty() || !readHeader(body, r.header)) return bad("bad record \"" + body + "\"");
      continue;
    }
    Record rec;
    if (!frameNumber(first, rec.frame))
      return bad("frame " + first + " is out of range 0 to " + std::to_string(kMaxFrames));
    w >> rec.op;
    std::getline(w >> std::ws, rec.rest);
    if (std::find(kOps.begin(), kOps.end(), rec.op) == kOps.end()) return bad("bad record \"" + body + "\"");
    if (!r.records.empty() && rec.frame < r.records.back().frame) return bad("record out of frame order");
    if (rec.op == "hash") r.hashes[rec.frame] = rec.rest;
    if (rec.op == "dt") {
      float dt = 0;
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      if (!parseFloat(rec.rest, dt).empty() || !(dt >= 0 && dt <= 0.1f))
        return bad("bad frame length \"" + rec.rest + "\" (0 to 0.1 s)");
      r.dts[rec.frame] = dt;
    }
    r.records.push_back(std::move(rec));
  }
  ++number;
  if (!ended) return bad("truncated: the recording ends without its end record");
  return r;
}

void ReplayPlayer::poll(Input& in) {
  const int64_t now = Engine::current().clock().frameCount;
  // next_ is kept between calls, so a record is delivered once. <= also delivers records of frames
  // that passed without a poll, and the frame order checked by load lets the loop stop at the
  // first later one.
  for (; next_ < rec_.records.size() && rec_.records[next_].frame <= now; ++next_) {
    const Recording::Record& r = rec_.records[next_];
    std::istringstream w(r.rest);
    if (r.op == "keydown")
      in.pressKey(r.rest);
    else if (r.op == "keyup")
      in.releaseKey(r.rest);
    else if (r.op == "focus")
      in.loseFocus();
    else if (r.op == "tilt") {
      Vec3 g{0};
      w >> g.x >> g.y >> g.z;
      in.setTilt(g);
    } else if (r.op == "stick") {
      float x = 0;
      w >> x;
      in.setStickX(x);
    } else if (r.op == "pointer") {
      std::string phase;
      int id = 0;
      Vec2 p{0};
      w >> phase >> id >> p.x >> p.y;
      if (phase == "down")
        in.pointerDown(id, p);
      else if (phase == "move")
        in.pointerMove(id, p);
      else
        in.pointerUp(id, p);
    } else if (r.op == "call") {
      auto space = r.rest.find(' ');
      std::string target = r.rest.substr(0, space);
      std::string arg = space == std::string::npos ? "" : r.rest.substr(space + 1);
      // Only the first failure is kept; the replay goes on after it.
      if (auto err = in.call(target, arg); !err.empty() && failure_.empty())
        failure_ = "replay frame " + std::to_string(r.frame) + ": " + err;
    }
  }
}

}  // namespace gs::app
