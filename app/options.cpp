#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

#include "game/state/Keys.h"
#include "platform/core/number.h"

namespace gs::app {
namespace {

bool parseInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The window's sides, as the saved window state allows them.
constexpr int kMinWindowSide = 320, kMaxWindowSide = 16384;

// A day of frames at most: anything longer is a typo, and NaN or inf would never end.
constexpr double kMaxSeconds = 24 * 3600;

// The type the game reads a saved key with; unknown keys take the type their value reads as.
enum class KeyKind { any, integer, number };
KeyKind kindOf(const std::string& key) {
  static const std::map<std::string, KeyKind> kinds = {
      {Keys::levelNo, KeyKind::integer},    {Keys::cash, KeyKind::integer},
      {Keys::vehicle, KeyKind::integer},    {Keys::sounds, KeyKind::integer},
      {Keys::music, KeyKind::integer},      {Keys::transmission, KeyKind::integer},
      {Keys::shadows, KeyKind::integer},    {Keys::rateUsCounter, KeyKind::integer},
      {Keys::gdpr, KeyKind::integer},       {Keys::soundVolume, KeyKind::number},
      {Keys::musicVolume, KeyKind::number}, {Keys::tiltSens, KeyKind::number},
      {Keys::renderScale, KeyKind::number},
  };
  if (key.rfind(Keys::unlockLevelPrefix, 0) == 0) return KeyKind::integer;
  auto it = kinds.find(key);
  return it == kinds.end() ? KeyKind::any : it->second;
}

std::optional<PrefSetting> parsePref(const std::string& text, std::string& error) {
  auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "--set-pref needs KEY=VALUE, got \"" + text + "\"";
    return std::nullopt;
  }
  PrefSetting p;
  p.key = text.substr(0, eq);
  std::string value = text.substr(eq + 1);
  const KeyKind kind = kindOf(p.key);
  static const std::regex kInt("^-?[0-9]+$");
  // Decimal only: strtod would read "0x10" as sixteen.
  static const std::regex kDecimal("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$");
  long long i = 0;
  double d = 0;
  bool whole = std::regex_match(value, kInt);
  if (kind == KeyKind::integer && !(whole && parseInt(value, i) && i >= INT32_MIN && i <= INT32_MAX)) {
    error = "--set-pref " + p.key + ": \"" + value + "\" is not a whole number from " +
            std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX);
    return std::nullopt;
  }
  if (kind != KeyKind::number && whole && parseInt(value, i) && i >= INT32_MIN && i <= INT32_MAX) {
    p.intValue = static_cast<int>(i);
  } else if (!std::regex_match(value, kDecimal) || !parseFinite(value, d).empty() ||
             !toFloat(d, p.floatValue).empty() || (d != 0 && p.floatValue == 0)) {
    error = "--set-pref " + p.key + ": \"" + value + "\" is neither an integer nor a finite number";
    return std::nullopt;
  } else {
    p.isFloat = true;
  }
  return p;
}

// A file or folder flag with an empty value would fall back to the defaults unseen.
const char* const kPathFlags[] = {"--data-dir",   "--content", "--script", "--dump",
                                  "--screenshot", "--record",  "--replay"};

}  // namespace

const char* usage() {
  return R"(usage: garrison [FLAG]...
Garrison Shuttle: drive a military shuttle bus through a garrison town. Without flags the game
opens in a window on the start-up screen.

Flags:
  --help, -h             this text, then exit
  --version              the version and the commit it was built from, then exit
  --verbose              print the debug log on the console too (it always goes to the log file)
  --headless             no window, GL or sound device; fixed 1/60 s frames as fast as the CPU allows
  --window WxH           the window's size, e.g. 1280x720 (default)
  --data-dir DIR         keep saves (prefs.db), analytics, logs and caches all in DIR; default
                         saves in $XDG_DATA_HOME/garrison-shuttle, logs in $XDG_STATE_HOME/...,
                         the navigation-mesh cache in $XDG_CACHE_HOME/...
  --content DIR          read the game's content (scenes, town, fonts) from DIR; default
                         $GARRISON_CONTENT, else the folder installed beside the executable
  --seed N               seed every random draw: the same seed and input give the same run
  --scene N              start at scene N (0 start-up, 1 main menu, 2 mode, 3 level, 4 garage,
                         5 gameplay)
  --set-pref KEY=VALUE   save a preference before the first scene loads (3 is stored as an
                         integer, 1.5 as a float); repeatable
  --script FILE          play scripted input from FILE (commands below)
  --watch WHAT           report a value in the dump: an object path (Canvas/PauseDialog), tag:NAME,
                         CLASS.FIELD (TimeerScript.fuelPercentage), focus (the control the keys
                         act on) or scene; repeatable
  --seconds S            stop after S seconds (headless default: 10 s, or the end of the script)
  --until WHAT=VALUE     stop as soon as a watched value equals VALUE; --seconds caps it
  --dump FILE            write the end state as JSON: scene, frames, time, saved keys, watches
  --screenshot FILE      window only: render fixed 1/60 s frames, write a PNG once the script has
                         ended and a second has passed (or at the end of --seconds), then exit
  --autopilot            a bot plays the gameplay levels through the HUD's buttons
  --record FILE          write every input the run receives to FILE
  --replay FILE          play a recording back instead of live input
  --hash-every N         every N frames put a state hash in the dump's trail (and the recording)

Script commands (one a line, # starts a comment):
  wait S                 wait S real seconds (60 frames a second, whatever the time scale)
  frames N               wait N frames
  call CLASS.HANDLER [ARG]  call a handler of the first active component, as its button would
  key NAME               press a key now, release it next frame (SDL names: Return, Left, Space, A)
  keydown NAME / keyup NAME  hold a key down / let it go
  click PATH             pointer down and up on the UI object at PATH
  down PATH [DX DY [ID]] pointer ID (default 1) down at the object's centre, moved by DX DY
  move PATH DX DY [ID]   drag the pointer there
  up PATH [DX DY [ID]]   let the pointer go there
  tilt X [Y Z]           the device's acceleration in g
  stick X                the gamepad stick's sideways position, -1 to 1
  screenshot FILE        write a PNG of the window now (window runs only)
  quit                   end the run

Exit status: 0 done, 1 a script command could not be carried out or a replay differs from its
recording, 2 bad flags, unreadable or invalid files (a recording included), an unwritable data
dir, or no display without --headless.
)";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  using Handler = std::function<bool(const std::string&)>;
  auto number = [&](const std::string& flag, const std::string& v, long long lo, long long hi,
                    long long& out) {
    if (!parseInt(v, out) || out < lo || out > hi) {
      error = flag + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
              ", got \"" + v + "\"";
      return false;
    }
    return true;
  };
  // A flag that takes a whole number in lo..hi and hands it to `set`.
  auto whole = [&](const char* flag, long long lo, long long hi, std::function<void(long long)> set) {
    return Handler([&number, flag, lo, hi, set](const std::string& v) {
      long long n = 0;
      if (!number(flag, v, lo, hi, n)) return false;
      set(n);
      return true;
    });
  };
  const std::map<std::string, Handler> withValue = {
      {"--data-dir", [&](const std::string& v) { return o.dataDir = v, true; }},
      {"--content", [&](const std::string& v) { return o.contentDir = v, true; }},
      {"--script", [&](const std::string& v) { return o.script = v, true; }},
      {"--dump", [&](const std::string& v) { return o.dump = v, true; }},
      {"--screenshot", [&](const std::string& v) { return o.screenshot = v, true; }},
      {"--watch", [&](const std::string& v) { return o.watches.push_back(v), true; }},
      {"--record", [&](const std::string& v) { return o.record = v, true; }},
      {"--replay", [&](const std::string& v) { return o.replay = v, true; }},
      {"--hash-every",
       whole("--hash-every", 1, 1000000, [&](long long n) { o.hashEvery = static_cast<int>(n); })},
      {"--seed", whole("--seed", 0, INT64_MAX, [&](long long n) { o.seed = static_cast<uint64_t>(n); })},
      {"--scene", whole("--scene", 0, 1000, [&](long long n) { o.scene = static_cast<int>(n); })},
      {"--seconds",
       [&](const std::string& v) {
         double d = 0;
         if (!parseFinite(v, d).empty() || !toDouble(d, d, 0, kMaxSeconds).empty()) {
           error = "--seconds needs a number of seconds from 0 to 86400, got \"" + v + "\"";
           return false;
         }
         o.seconds = d;
         return true;
       }},
      {"--until",
       [&](const std::string& v) {
         auto eq = v.find('=');
         if (eq == std::string::npos || eq == 0) {
           error = "--until needs WHAT=VALUE, got \"" + v + "\"";
           return false;
         }
         o.until = std::make_pair(v.substr(0, eq), v.substr(eq + 1));
         return true;
       }},
      {"--set-pref",
       [&](const std::string& v) {
         auto p = parsePref(v, error);
         if (!p) return false;
         o.prefs.push_back(*p);
         return true;
       }},
      {"--window",
       [&](const std::string& v) {
         static const std::regex kSize("^([0-9]{2,5})x([0-9]{2,5})$");
         std::smatch m;
         if (!std::regex_match(v, m, kSize)) {
           error = "--window needs WIDTHxHEIGHT such as 1280x720, got \"" + v + "\"";
           return false;
         }
         for (int side : {std::stoi(m[1]), std::stoi(m[2])})
           if (side < kMinWindowSide || side > kMaxWindowSide) {
             error = "--window needs each side from " + std::to_string(kMinWindowSide) + " to " +
                     std::to_string(kMaxWindowSide) + " pixels, got \"" + v + "\"";
             return false;
           }
         o.windowWidth = std::stoi(m[1]);
         o.windowHeight = std::stoi(m[2]);
         o.windowGiven = true;
         return true;
       }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--autopilot") {
      o.autopilot = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--version" || a == "--verbose") {
      (a == "--version" ? o.version : o.verbose) = true;
      continue;
    }
    auto it = withValue.find(a);
    if (it == withValue.end()) {
      error = "unknown flag \"" + a + "\"";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    if (args[i + 1].empty() &&
        std::find(std::begin(kPathFlags), std::end(kPathFlags), a) != std::end(kPathFlags)) {
      error = a + " needs a path, got an empty one";
      return std::nullopt;
    }
    o.given.insert(a);
    if (!it->second(args[++i])) return std::nullopt;
  }
  return o;
}

}  // namespace gs::app
