#include "platform/core/log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace gs {
namespace {
struct LogState {
  std::mutex mutex;  // the audio thread may warn too
  LogSink sink;
  bool echo = true;
  bool verbose = false;
  std::ofstream file;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void logAt(LogLevel level, const std::string& line) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.echo && (s.verbose || level == LogLevel::warning)) std::fprintf(stderr, "%s\n", line.c_str());
  // Debug lines are buffered (a few come every frame); a warning flushes them with it, and the
  // file is flushed when it is closed or the program ends.
  if (s.file.is_open()) {
    if (level == LogLevel::warning) {
      s.file << "warning: " << line << '\n' << std::flush;
    } else {
      s.file << line << '\n';
    }
  }
  if (s.sink) s.sink(line);
}

void logLine(const std::string& line) { logAt(LogLevel::debug, line); }
void logWarning(const std::string& line) { logAt(LogLevel::warning, line); }

void setLogSink(LogSink sink) {
  std::lock_guard lock(state().mutex);
  state().sink = std::move(sink);
}
void setLogEcho(bool echo) { state().echo = echo; }
void setLogVerbose(bool verbose) { state().verbose = verbose; }

bool setLogFile(const std::string& path) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

bool openRotatedLog(const std::string& dir, int keep) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  auto name = [&](int i) {
    return fs::path(dir) / (i == 0 ? "garrison.log" : "garrison." + std::to_string(i) + ".log");
  };
  fs::remove(name(keep - 1), ec);
  for (int i = keep - 2; i >= 0; --i)
    if (fs::exists(name(i), ec)) fs::rename(name(i), name(i + 1), ec);
  return setLogFile(name(0).string());
}

}  // namespace gs
