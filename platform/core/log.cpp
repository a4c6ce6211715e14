#include "platform/core/log.h"

#include <cstdio>

namespace gs {
namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
bool& echo() {
  static bool e = true;
  return e;
}
}  // namespace

void logLine(const std::string& line) {
  if (echo()) std::fprintf(stderr, "%s\n", line.c_str());
  if (sink()) sink()(line);
}
void setLogSink(LogSink s) { sink() = std::move(s); }
void setLogEcho(bool e) { echo() = e; }

}  // namespace gs
