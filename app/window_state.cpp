/*
 * Keeps the window's placement as one flat JSON object of five keys. Loading takes the file whole
 * or not at all: the first bad field ends the checks, and the caller gets nothing plus a warning.
 * Saving writes the same keys, and since loading requires each of them, a key renamed on one side
 * must be renamed on the other.
 */
#include "app/window_state.h"

#include <filesystem>

#include "platform/core/files.h"
#include "platform/io/json.h"

namespace gs::app {
namespace {

constexpr int kMinSide = 320, kMaxSide = 16384;

// The range is checked on the number before the cast, so the cast always fits an int; on failure
// `out` is left alone and `problem` is set.
bool readInt(const Value& v, const char* key, int lo, int hi, int& out, std::string& problem) {
  const Value* m = v.find(key);
  if (!m || !m->isIntegral() || m->asNumber() < lo || m->asNumber() > hi) {
    problem =
        std::string(key) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = static_cast<int>(m->asNumber());
  return true;
}

}  // namespace

std::optional<WindowPlacement> loadWindowPlacement(const std::string& path, std::string& warning) {
  std::error_code ec;
  // A status error also reads as no file here, so it gives no warning.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  WindowPlacement p;
  std::string problem;
  try {
    Value v = parseJsonFile(path);
    const Value* full = v.isObject() ? v.find("fullscreen") : nullptr;
    if (!v.isObject())
      problem = "not a JSON object";
    else if (!full || !full->isBool())
      problem = "fullscreen must be true or false";
    else if (readInt(v, "width", kMinSide, kMaxSide, p.width, problem) &&
             readInt(v, "height", kMinSide, kMaxSide, p.height, problem) &&
             readInt(v, "x", -kMaxSide, kMaxSide, p.x, problem) &&
             readInt(v, "y", -kMaxSide, kMaxSide, p.y, problem))
      p.fullscreen = full->asBool();
  } catch (const ContentError& e) {
    warning = std::string(e.what()) + "; the window opens at its default size";
    return std::nullopt;
  }
  // An empty `problem` means all five fields passed; otherwise the partly filled placement is
  // dropped.
  if (problem.empty()) return p;
  warning = path + ": " + problem + "; the window opens at its default size";
  return std::nullopt;
}

bool saveWindowPlacement(const std::string& path, const WindowPlacement& p) {
  Value v = Value::object();
  v["x"] = p.x;
  v["y"] = p.y;
  v["width"] = p.width;
  v["height"] = p.height;
  v["fullscreen"] = p.fullscreen;
  std::error_code ec;
  // A failure here is not reported by itself; the result comes from the write below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Written aside and moved over, so a run killed mid-write or a full disk leaves the old file whole.
  return replaceFile(path, toJsonText(v) + "\n").empty();
}

}  // namespace gs::app
