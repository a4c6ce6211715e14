/*
 * Turns named events into JSON lines appended to a file. The level helpers funnel into the virtual
 * logEvent(), so each provider receives them as ordinary events. The file-backed provider stamps
 * each event from its injected clock; if the file did not open, file_ stays null and logEvent()
 * returns at once.
 */
#include "platform/services/analytics.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace gs {
namespace {

std::string isoUtc(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // One millisecond count feeds both parts of the stamp: 1500 gives second 1 and the suffix
  // ".500Z".
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms % 1000));
  return buf;
}

FILE* fdopenAppend(const std::string& path) {
  int fd = openAppend(path);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "a");
  // fdopen() takes over the descriptor only when it succeeds, so a failure has to close it here.
  if (!f) ::close(fd);
  return f;
}

}  // namespace

void Analytics::levelStart(const std::string& levelName, int levelIndex) {
  logEvent("level_start", {{"level_name", levelName}, {"level_index", levelIndex}});
}
void Analytics::levelComplete(const std::string& levelName, int levelIndex) {
  logEvent("level_complete", {{"level_name", levelName}, {"level_index", levelIndex}});
}
void Analytics::levelFailed(const std::string& levelName, int levelIndex) {
  logEvent("level_failed", {{"level_name", levelName}, {"level_index", levelIndex}});
}

JsonLinesAnalytics::JsonLinesAnalytics(const std::string& path, WallClock clock)
    // Not through a link planted at the file's name; created for the player only.
    : path_(path), clock_(std::move(clock)), file_(fdopenAppend(path)) {
  if (!file_)
    logWarning("analytics: cannot open " + path + ": " + std::strerror(errno) + "; events are dropped");
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
  if (file_) std::fclose(file_);
}

void JsonLinesAnalytics::logEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
  if (!file_) return;
  // Starting from an object makes an event without parameters write {} instead of null.
  nlohmann::json paramsJson = nlohmann::json::object();
  // visit stores each value with its own type, so an int stays a JSON number. A repeated name
  // keeps the last value.
  for (auto& p : params) std::visit([&](const auto& v) { paramsJson[p.name] = v; }, p.value);
  nlohmann::json line = {{"name", name}, {"params", paramsJson}, {"time", isoUtc(clock_())}};
  // dump() escapes newlines inside strings, so an event is always exactly one line.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fputs(text.c_str(), file_);
  // Flushed per event, so lines already logged are not lost in the stdio buffer if the process
  // dies.
  std::fflush(file_);
}

}  // namespace gs
