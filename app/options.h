#pragma once
// The garrison command line.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gs::app {

struct PrefSetting {
  std::string key;
  bool isFloat = false;
  int intValue = 0;
  float floatValue = 0;
};

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  bool verbose = false;    // debug lines on the console too
  std::string dataDir;     // empty: $XDG_DATA_HOME/garrison-shuttle or ~/.local/share/garrison-shuttle
  std::string contentDir;  // empty: the content folder found beside the executable
  std::string cacheDir;    // not a flag; empty: the data dir (--data-dir keeps everything together)
  std::string configDir;   // not a flag: the window's place and the key bindings; empty: the data dir
  uint64_t seed = 1;
  int scene = 0;
  std::vector<PrefSetting> prefs;
  std::string script;
  std::vector<std::string> watches;
  std::optional<double> seconds;
  std::optional<std::pair<std::string, std::string>> until;
  std::string dump;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool windowGiven = false;  // --window was on the line: it wins over the remembered size
  bool fullscreen = false;   // --fullscreen: open fullscreen whatever the window last was
  std::string screenshot;
  bool autopilot = false;       // the bot drives the gameplay levels
  std::string record;           // write every input to this file
  std::string replay;           // feed a recording back instead of live input
  int hashEvery = 0;            // frames between state hashes in the trail; 0: none
  std::set<std::string> given;  // the flags with a value that were on the line ("--seed")
};

// Parses argv; on a bad flag returns nullopt and sets `error` to one line naming it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
// The full --help text: every flag, watch form, script command and exit status, from the same
// tables the parser, the watches and the script player use.
std::string usage();
// Every flag's name ("--seed"), in --help's order.
std::vector<std::string> flagNames();
struct ExitStatus {
  int status;
  const char* meaning;
};
const std::vector<ExitStatus>& exitStatuses();
// "garrison 0.1.0 (commit)", from the build.
const char* versionText();

}  // namespace gs::app
