#pragma once
// The log: debug lines (the game's diagnostics) and warnings. Every line goes to the log file and
// to any sink a test installs; the console shows warnings only, or everything when verbose.
#include <functional>
#include <sstream>
#include <string>

namespace gs {

enum class LogLevel { debug, warning };
using LogSink = std::function<void(const std::string&)>;

// A debug line: "cam num : 1", "level complete".
void logLine(const std::string& line);
// Something the player or the developer should know about: a missing file, a refused link.
void logWarning(const std::string& line);
void logAt(LogLevel level, const std::string& line);

// Replaces the extra sink (nullptr removes it); the console echo can be silenced for quiet runs.
void setLogSink(LogSink sink);
void setLogEcho(bool echo);
// Debug lines reach the console too.
void setLogVerbose(bool verbose);
// Appends every line to this file from now on; "" closes it. False when it cannot be opened.
// While a file is open, a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes out the
// buffered lines and a last one naming the signal ("crashed: signal SIGSEGV ...") before the
// signal's own action.
bool setLogFile(const std::string& path);
// Opens DIR/garrison.log for this run, first shifting the older runs' logs along
// (garrison.log -> garrison.1.log ...) so the last `keep` runs stay. False when it cannot.
bool openRotatedLog(const std::string& dir, int keep = 5);

// Builds a line from any streamable pieces: logf("cam num : ", n).
template <typename... Args>
std::string joinLine(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}
template <typename... Args>
void logf(const Args&... args) {
  logLine(joinLine(args...));
}
template <typename... Args>
void warnf(const Args&... args) {
  logWarning(joinLine(args...));
}

}  // namespace gs
