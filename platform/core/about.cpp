/*
 * Keeps one process-wide text in a function-local static, empty until setVersionLine() replaces
 * it.
 */
#include "platform/core/about.h"

namespace gs {
namespace {
std::string& line() {
  static std::string text;
  return text;
}
}  // namespace

void setVersionLine(const std::string& text) { line() = text; }
const std::string& versionLine() { return line(); }

}  // namespace gs
