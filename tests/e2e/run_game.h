#pragma once
// Starts the real garrison binary headless with the bundled content and reads what it left.
#include <ostream>
#include <string>
#include <vector>

#include "platform/scene/value.h"

namespace gs {
// Readable values in test failures.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.toString(); }
}  // namespace gs

namespace gs::e2e {

struct RunResult {
  int status = -1;
  std::string stderrText;
  std::string stdoutText;
  std::string home;  // the run's own folder: $XDG_DATA_HOME, _STATE_, _CACHE_ and _CONFIG_HOME
  Value dump;        // null when no dump was written
};

// A member of a dump object, or null when it is missing.
const Value& at(const Value& v, const std::string& key);
// A watched value of a run's dump.
const Value& watched(const RunResult& r, const std::string& what);

// A saved key of a run's dump, or null when it is missing.
const Value& pref(const RunResult& r, const char* key);

// The seconds a full tank lasts on a career level of the real content (its "levelsMin").
double fullTankSeconds(int level);

// A fresh, empty folder under the test temp dir.
std::string freshDir(const std::string& name);
void writeFile(const std::string& path, const std::string& text);
// Runs `ENV garrison ARGS...` (ENV: "NAME=value ..." for the shell) with the XDG homes in a
// fresh folder of its own.
RunResult runProgram(const std::vector<std::string>& args, const std::string& env = "");
// Writes `text` as the script dir/s.txt and returns its path.
std::string script(const std::string& dir, const std::string& text);
// Runs `garrison --headless ARGS...`, with --dump into the run's own file.
RunResult runGame(const std::vector<std::string>& args, bool withDump = true);

}  // namespace gs::e2e
