#pragma once
// The debug log: one line per call, to stderr and to any sink a test or the runner installs.
#include <functional>
#include <sstream>
#include <string>

namespace gs {

using LogSink = std::function<void(const std::string&)>;

void logLine(const std::string& line);
// Replaces the extra sink (nullptr removes it); stderr echo can be silenced for quiet runs.
void setLogSink(LogSink sink);
void setLogEcho(bool echo);

// Builds a line from any streamable pieces: logf("cam num : ", n).
template <typename... Args>
void logf(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  logLine(out.str());
}

}  // namespace gs
