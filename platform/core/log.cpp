#include "platform/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace gs {
namespace {

// The file gets its lines through a fixed buffer of our own on a plain descriptor, so that a crash
// handler can still write out what is buffered, and its own last line, with write() alone.
constexpr size_t kBufferSize = 64 * 1024;
struct LogState {
  std::mutex mutex;  // the audio thread may warn too
  LogSink sink;
  bool echo = true;
  bool verbose = false;
  int fd = -1;
  char buffer[kBufferSize];
  volatile size_t used = 0;
};
LogState& state() {
  static LogState s;
  return s;
}

void writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void flushLocked(LogState& s) {
  if (s.fd >= 0 && s.used > 0) writeAll(s.fd, s.buffer, s.used);
  s.used = 0;
}

void appendLocked(LogState& s, const std::string& text) {
  if (s.fd < 0) return;
  if (s.used + text.size() > kBufferSize) flushLocked(s);
  if (text.size() > kBufferSize) return writeAll(s.fd, text.data(), text.size());
  std::memcpy(s.buffer + s.used, text.data(), text.size());
  s.used = s.used + text.size();
}

// The signals that end the program with a crash, with the handlers they had before ours.
struct CrashSignal {
  int number;
  const char* line;
  struct sigaction previous;
};
CrashSignal crashSignals[] = {
    {SIGSEGV, "crashed: signal SIGSEGV (invalid memory access)\n", {}},
    {SIGBUS, "crashed: signal SIGBUS (bus error)\n", {}},
    {SIGFPE, "crashed: signal SIGFPE (arithmetic error)\n", {}},
    {SIGILL, "crashed: signal SIGILL (illegal instruction)\n", {}},
    {SIGABRT, "crashed: signal SIGABRT (aborted)\n", {}},
};

// Only async-signal-safe calls: the buffered lines, the last line, then the handler from before
// (a sanitizer's report, or the default action: the core dump and the exit status).
void onCrash(int number) {
  LogState& s = state();
  for (auto& c : crashSignals) {
    if (c.number != number) continue;
    if (s.fd >= 0) {
      writeAll(s.fd, s.buffer, s.used);
      s.used = 0;
      writeAll(s.fd, c.line, std::strlen(c.line));
    }
    ::sigaction(number, &c.previous, nullptr);
  }
  ::raise(number);
}

void installCrashHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (auto& c : crashSignals) {
    struct sigaction a {};
    a.sa_handler = onCrash;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(c.number, &a, &c.previous);
  }
}

// What is still buffered is written when the program ends normally.
struct FlushAtExit {
  ~FlushAtExit() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    flushLocked(s);
  }
} flushAtExit;

}  // namespace

void logAt(LogLevel level, const std::string& line) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.echo && (s.verbose || level == LogLevel::warning)) std::fprintf(stderr, "%s\n", line.c_str());
  // Debug lines are buffered (a few come every frame); a warning flushes them with it, and the
  // file is flushed when it is closed, the program ends or it crashes.
  if (level == LogLevel::warning) {
    appendLocked(s, "warning: " + line + "\n");
    flushLocked(s);
  } else {
    appendLocked(s, line + "\n");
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
  flushLocked(s);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  if (path.empty()) return true;
  s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (s.fd >= 0) installCrashHandlers();
  return s.fd >= 0;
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
