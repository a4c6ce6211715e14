#pragma once
// The garrison command line.
#include <cstdint>
#include <optional>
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
  std::string dataDir;     // empty: $XDG_DATA_HOME/garrison-shuttle or ~/.local/share/garrison-shuttle
  std::string contentDir;  // empty: the bundled content folder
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
  std::string screenshot;
  bool autopilot = false;  // the bot drives the gameplay levels
  std::string record;      // write every input to this file
  std::string replay;      // feed a recording back instead of live input
  int hashEvery = 0;       // frames between state hashes in the trail; 0: none
};

// Parses argv; on a bad flag returns nullopt and sets `error` to one line naming it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();

}  // namespace gs::app
