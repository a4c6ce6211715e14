/*
 * Turns the words of a command line into an Options value, and prints the help from the same rows
 * that do the parsing. flagTable ties each row's handler to one Options and one error string.
 * parseOptions finds the row for a word, fetches its value and runs the handler, which checks the
 * text and writes the field; the first refusal ends the parse. usage and flagNames build the same
 * table over a throwaway Options and read only its names and texts. A repeated flag overwrites its
 * earlier value, except --set-pref and --watch, which add to a list.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "app/watch.h"
#include "game/state/Keys.h"
#include "platform/core/number.h"
#include "platform/input/script_player.h"

namespace gs::app {
namespace {

// Succeeds only when the whole text is one number: from_chars stops at the first character it
// cannot use, so for "12x" the end pointer falls short of the text's end. Empty text and values
// beyond long long fail through the error code.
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
      {Keys::renderScale, KeyKind::number}, {Keys::routeArrows, KeyKind::integer},
      {Keys::palette, KeyKind::integer},    {Keys::uiScale, KeyKind::number},
      {Keys::mirrors, KeyKind::integer},
  };
  // rfind from position 0 can match only at the very start, so this is a starts-with test. These
  // keys have a varying tail, which the map of exact names cannot hold.
  if (key.rfind(Keys::unlockLevelPrefix, 0) == 0) return KeyKind::integer;
  if (key.rfind(Keys::starsPrefix, 0) == 0) return KeyKind::integer;
  if (key.rfind(Keys::bestTimePrefix, 0) == 0) return KeyKind::number;
  auto it = kinds.find(key);
  return it == kinds.end() ? KeyKind::any : it->second;
}

// Decides whether a value is stored as an int or a float. For a key of kind any, "3" becomes an
// int and "1.5" a float; a number key turns "3" into a float too, and an integer key refuses
// "1.5".
std::optional<PrefSetting> parsePref(const std::string& text, std::string& error) {
  // Only the first = splits, so "a=b=c" is key "a" with value "b=c". An empty value passes here
  // and fails the number tests below.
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
  // i holds the parsed number only once parseInt has succeeded, so the range tests must come last.
  // 2147483648 fits long long, yet is refused because the setting is an int.
  if (kind == KeyKind::integer && !(whole && parseInt(value, i) && i >= INT32_MIN && i <= INT32_MAX)) {
    error = "--set-pref " + p.key + ": \"" + value + "\" is not a whole number from " +
            std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX);
    return std::nullopt;
  }
  // A number key skips this branch even for "3", so that its float field is filled. For a key of
  // kind any, 3000000000 is whole but past the int range, so it goes on to the decimal test. That
  // test also refuses a value such as 1e-60, which is not zero but would become zero as a float.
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

namespace {

// One flag: its names, its value's name (nullptr: a switch), its --help text and what it does.
struct Flag {
  const char* name;
  const char* alias;  // a second spelling ("-h"), or nullptr
  const char* value;
  const char* help;
  std::function<bool(const std::string&)> apply;  // false: `error` says why
};

// The one list of flags, in --help's order: the parser applies them to `o` and the help prints
// them, so neither can leave one out.
std::vector<Flag> flagTable(Options& o, std::string& error) {
  using Handler = std::function<bool(const std::string&)>;
  // The handlers keep references to the fields of `o` and to `error`, not copies, so both must
  // stay in place for as long as the table is used. `b = true` yields true, which doubles as the
  // handler's success result.
  auto set = [](bool& b) { return Handler([&b](const std::string&) { return b = true; }); };
  auto text = [](std::string& s) { return Handler([&s](const std::string& v) { return s = v, true; }); };
  // A flag that takes a whole number in lo..hi and hands it to `put`.
  auto whole = [&error](const char* flag, long long lo, long long hi, std::function<void(long long)> put) {
    // flag, lo, hi and put are captured by value because they are parameters of `whole`, which has
    // returned by the time the handler runs.
    return Handler([&error, flag, lo, hi, put](const std::string& v) {
      long long n = 0;
      if (!parseInt(v, n) || n < lo || n > hi) {
        error = std::string(flag) + " needs a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", got \"" + v + "\"";
        return false;
      }
      put(n);
      return true;
    });
  };
  return {
      {"--help", "-h", nullptr, "this text, then exit", set(o.help)},
      {"--version", nullptr, nullptr, "the version and the commit it was built from, then exit",
       set(o.version)},
      {"--verbose", nullptr, nullptr,
       "print the debug log on the console too (it always goes to the log file)", set(o.verbose)},
      {"--headless", nullptr, nullptr,
       "no window, GL or sound device; fixed 1/60 s frames as fast as the CPU allows", set(o.headless)},
      {"--window", nullptr, "WxH", "the window's size, e.g. 1280x720 (default); kept inside the screen",
       [&](const std::string& v) {
         // Two to five digits a side keep std::stoi within int, since 99999 is the largest number
         // it can meet. The pattern settles only the shape: "99x720" passes it and is then refused
         // by the range of 320 to 16384.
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
      {"--fullscreen", nullptr, nullptr, "open fullscreen (F11 or Alt+Return switches back)",
       set(o.fullscreen)},
      {"--data-dir", nullptr, "DIR",
       "keep saves (prefs.db), analytics, logs, caches and settings all in DIR; default saves in "
       "$XDG_DATA_HOME/garrison-shuttle, logs in $XDG_STATE_HOME/..., the navigation-mesh cache in "
       "$XDG_CACHE_HOME/..., the window and the key bindings in $XDG_CONFIG_HOME/...",
       text(o.dataDir)},
      {"--content", nullptr, "DIR",
       "read the game's content (scenes, town, fonts) from DIR; default $GARRISON_CONTENT, else the folder "
       "installed beside the executable",
       text(o.contentDir)},
      {"--seed", nullptr, "N", "seed every random draw: the same seed and input give the same run",
       whole("--seed", 0, INT64_MAX, [&](long long n) { o.seed = static_cast<uint64_t>(n); })},
      {"--scene", nullptr, "N",
       "start at scene N (0 start-up, 1 main menu, 2 mode, 3 level, 4 garage, 5 gameplay)",
       whole("--scene", 0, 1000, [&](long long n) { o.scene = static_cast<int>(n); })},
      {"--set-pref", nullptr, "KEY=VALUE",
       "save a preference before the first scene loads (3 is stored as an integer, 1.5 as a float); "
       "repeatable",
       [&](const std::string& v) {
         auto p = parsePref(v, error);
         if (!p) return false;
         o.prefs.push_back(*p);
         return true;
       }},
      {"--script", nullptr, "FILE", "play scripted input from FILE (commands below)", text(o.script)},
      {"--watch", nullptr, "WHAT", "report a value in the dump (forms below); repeatable",
       [&](const std::string& v) { return o.watches.push_back(v), true; }},
      {"--seconds", nullptr, "S", "stop after S seconds (headless default: 10 s, or the end of the script)",
       [&](const std::string& v) {
         double d = 0;
         // The first call reads a finite number, the second holds it to the range; 86400 is
         // accepted, 86401 is not. A given 0 is stored and stays distinct from an absent
         // --seconds, which leaves the optional empty.
         if (!parseFinite(v, d).empty() || !toDouble(d, d, 0, kMaxSeconds).empty()) {
           error = "--seconds needs a number of seconds from 0 to 86400, got \"" + v + "\"";
           return false;
         }
         o.seconds = d;
         return true;
       }},
      {"--until", nullptr, "WHAT=VALUE", "stop as soon as a watched value equals VALUE; --seconds caps it",
       [&](const std::string& v) {
         // Split at the first =, so WHAT cannot contain one while VALUE can. VALUE may also be
         // empty.
         auto eq = v.find('=');
         if (eq == std::string::npos || eq == 0) {
           error = "--until needs WHAT=VALUE, got \"" + v + "\"";
           return false;
         }
         o.until = std::make_pair(v.substr(0, eq), v.substr(eq + 1));
         return true;
       }},
      {"--dump", nullptr, "FILE", "write the end state as JSON: scene, frames, time, saved keys, watches",
       text(o.dump)},
      {"--screenshot", nullptr, "FILE",
       "window only: render fixed 1/60 s frames, write a PNG once the script has ended and a second has "
       "passed "
       "(or at the end of --seconds), then exit",
       text(o.screenshot)},
      {"--autopilot", nullptr, nullptr, "a bot plays the gameplay levels through the HUD's buttons",
       set(o.autopilot)},
      {"--record", nullptr, "FILE", "write every input the run receives to FILE", text(o.record)},
      {"--replay", nullptr, "FILE", "play a recording back instead of live input", text(o.replay)},
      {"--hash-every", nullptr, "N",
       "every N frames put a state hash in the dump's trail (and the recording)",
       whole("--hash-every", 1, 1000000, [&](long long n) { o.hashEvery = static_cast<int>(n); })},
  };
}

// Words wrapped to the help's right-hand column.
void appendWrapped(std::string& out, const std::string& left, const std::string& words) {
  constexpr size_t kColumn = 25, kWidth = 100;
  std::string line = "  " + left;
  auto flush = [&] { out += line + "\n", line = std::string(kColumn, ' '); };
  // Left text of up to 22 characters shares a line with the words: 2 for the indent, 22, and one
  // blank make 25. From 23 on it gets a line to itself and the words begin below it.
  if (line.size() + 1 > kColumn) flush();
  line.resize(kColumn, ' ');
  std::istringstream in(words);
  bool first = true;
  for (std::string w; in >> w; first = false) {
    // The 1 counts the blank before the word: on a line of 90 characters a word of 9 makes exactly
    // 100 and stays, a word of 10 moves down. After a flush no blank is added, as the line already
    // stands at the column.
    if (!first && line.size() + 1 + w.size() > kWidth)
      flush();
    else if (!first)
      line += ' ';
    line += w;
  }
  out += line + "\n";
}

}  // namespace

const std::vector<ExitStatus>& exitStatuses() {
  static const std::vector<ExitStatus> kStatuses = {
      {0, "done"},
      {1, "a script command could not be carried out, or a replay differs from its recording"},
      {2,
       "bad flags, unreadable or invalid files (a recording included), an unwritable data dir, or no "
       "display without --headless; nothing was written"},
      {3, "progress could not be saved (the keys are named on the console)"},
  };
  return kStatuses;
}

// The table needs an Options and an error string to bind to, but no handler is run here. Aliases
// such as -h are left out of the result.
std::vector<std::string> flagNames() {
  Options o;
  std::string error;
  std::vector<std::string> names;
  for (auto& f : flagTable(o, error)) names.push_back(f.name);
  return names;
}

std::string usage() {
  std::string out =
      "usage: garrison [FLAG]...\n"
      "Garrison Shuttle: drive a military shuttle bus through a garrison town. Without flags the game\n"
      "opens in a window on the start-up screen. A flag's value may follow it or an = "
      "(--seed=3).\n\nFlags:\n";
  Options o;
  std::string error;
  for (auto& f : flagTable(o, error))
    appendWrapped(out,
                  std::string(f.name) + (f.alias ? std::string(", ") + f.alias : "") +
                      (f.value ? std::string(" ") + f.value : ""),
                  f.help);
  out += "\nWatches (--watch, --until):\n";
  for (auto& w : watchForms()) appendWrapped(out, w.usage, w.help);
  out += "\nScript commands (one a line, # starts a comment):\n";
  for (auto& c : ScriptPlayer::commands()) appendWrapped(out, c.usage, c.help);
  out += "\nExit status:\n";
  for (auto& e : exitStatuses()) appendWrapped(out, std::to_string(e.status), e.meaning);
  return out;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  const std::vector<Flag> table = flagTable(o, error);
  for (size_t i = 0; i < args.size(); ++i) {
    // --flag=value is the same as --flag value.
    std::string a = args[i];
    std::optional<std::string> inlineValue;
    // Only words that begin with -- are split, so "-h=x" stays whole and ends as an unknown flag.
    // "--set-pref=cash=5" is cut at its first =, giving the value "cash=5". Shortening `a` lets
    // the lookup and the messages below use the bare name.
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a.resize(eq);
    }
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const Flag& f) { return a == f.name || (f.alias && a == f.alias); });
    if (it == table.end()) {
      error = "unknown flag \"" + a + "\"";
      return std::nullopt;
    }
    // An attached value is an error, so "--headless=no" cannot pass for --headless. The handler's
    // result can be ignored because the rows without a value name all use `set`, which returns
    // true.
    if (!it->value) {
      if (inlineValue) {
        error = a + " takes no value";
        return std::nullopt;
      }
      it->apply("");
      continue;
    }
    // An inline value counts even when it is empty: "--script=" passes here and is caught by the
    // path test below.
    if (!inlineValue && i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // ++i consumes the next word, so the loop does not read it as a flag. It is taken whatever it
    // starts with: "--seed -3" hands "-3" to the handler, whose range test refuses it.
    const std::string value = inlineValue ? *inlineValue : args[++i];
    if (value.empty() && std::find(std::begin(kPathFlags), std::end(kPathFlags), a) != std::end(kPathFlags)) {
      error = a + " needs a path, got an empty one";
      return std::nullopt;
    }
    o.given.insert(a);
    if (!it->apply(value)) return std::nullopt;
  }
  return o;
}

}  // namespace gs::app
