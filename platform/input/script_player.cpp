/*
 * Reads a text script into checked commands and plays them into Input, each call of poll standing
 * for one frame. parse refuses the whole script at the first bad line, so execute can index
 * arguments and convert numbers without checking again. poll first lets go of what the last frame
 * pressed, then counts down a running wait, then runs commands until one uses up the frame. pc_,
 * waitFrames_ and the pending release carry the position from one poll to the next. A command that
 * fails at run time records its place and moves pc_ to the end, which stops the script.
 */
#include "platform/input/script_player.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/number.h"
#include "platform/scene/engine.h"

namespace gs {
namespace {

// The result points into the static command table, so it stays valid for the whole run; nullptr
// means the name is unknown.
const ScriptCommandInfo* findCommand(const std::string& name) {
  for (auto& c : ScriptPlayer::commands())
    if (name == c.name) return &c;
  return nullptr;
}

// Numbers were checked when the script was read.
float num(const std::string& s) { return static_cast<float>(std::strtod(s.c_str(), nullptr)); }

// The range of each numeric argument: (command, first argument index) -> [lo, hi].
struct NumberRule {
  const char* op;
  // A value of 1 also marks the commands whose argument 0 is a path; checkNumbers relies on that
  // to find the pointer id.
  size_t from;
  double lo, hi;
};
// One day is 86400 seconds or 5184000 frames. That is below 2^24, so num still holds every whole
// frame count exactly as a float.
constexpr double kMaxWaitSeconds = 24 * 3600;
constexpr NumberRule kNumberRules[] = {
    {"wait", 0, 0, kMaxWaitSeconds},
    {"frames", 0, 0, kMaxWaitSeconds * 60},
    {"tilt", 0, -16, 16},
    {"stick", 0, -1, 1},
    {"down", 1, -1e5, 1e5},
    {"move", 1, -1e5, 1e5},
    {"up", 1, -1e5, 1e5},
    {"hover", 1, -1e5, 1e5},
};

// The pointer id (the fourth argument of down, move and up) is a small whole number.
std::string checkNumbers(const std::string& op, const std::vector<std::string>& args) {
  // A command without a rule, such as key or call, passes with no error.
  for (auto& r : kNumberRules) {
    if (op != r.op) continue;
    for (size_t i = r.from; i < args.size(); ++i) {
      double d = 0;
      if (!parseFinite(args[i], d).empty()) return op + ": \"" + args[i] + "\" is not a valid number";
      bool whole = (r.from == 1 && i == 3) || op == "frames";
      // The pointer id is held to 0 to 9 in place of the rule's own range: in "down Canvas/Play 10
      // -5 12" the offsets pass and 12 is refused. hover also has from == 1 but takes at most
      // three arguments, so it never reaches index 3.
      std::string err = r.from == 1 && i == 3 ? toDouble(d, d, 0, 9) : toDouble(d, d, r.lo, r.hi);
      // "frames 2.5" is within the range, but floor gives 2, so it is refused here.
      if (err.empty() && whole && std::floor(d) != d) err = args[i] + " is not a whole number";
      if (!err.empty()) return op + ": " + err;
    }
  }
  return "";
}

}  // namespace

// The one list of commands: the parser checks against it and --help prints it.
const std::vector<ScriptCommandInfo>& ScriptPlayer::commands() {
  static const std::vector<ScriptCommandInfo> kCommands = {
      {"wait", 1, 1, "wait S", "wait S real seconds (60 frames a second, whatever the time scale)"},
      {"frames", 1, 1, "frames N", "wait N frames"},
      {"call", 1, 2, "call CLASS.HANDLER [ARG]",
       "call a handler of the first active component, as its button would"},
      {"key", 1, 1, "key NAME", "press a key now, release it next frame (SDL names: Return, Left, Space, A)"},
      {"keydown", 1, 1, "keydown NAME", "hold a key down"},
      {"keyup", 1, 1, "keyup NAME", "let a held key go"},
      {"click", 1, 1, "click PATH", "pointer down and up on the UI object at PATH"},
      {"down", 1, 4, "down PATH [DX DY [ID]]",
       "pointer ID (default 1) down at the object's centre, moved by DX DY"},
      {"move", 3, 4, "move PATH DX DY [ID]", "drag the pointer there"},
      {"up", 1, 4, "up PATH [DX DY [ID]]", "let the pointer go there"},
      {"hover", 1, 3, "hover PATH [DX DY]", "the mouse rests over the UI object at PATH"},
      {"tilt", 1, 3, "tilt X [Y Z]", "the device's acceleration in g"},
      {"stick", 1, 1, "stick X", "the gamepad stick's sideways position, -1 to 1"},
      {"pad", 1, 1, "pad BUTTON",
       "a gamepad button for one frame (a b x y back start dpup dpdown dpleft dpright leftshoulder "
       "rightshoulder)"},
      {"focuslost", 0, 0, "focuslost", "the window loses the focus (the game pauses as the back key would)"},
      {"screenshot", 1, 1, "screenshot FILE", "write a PNG of the window now (window runs only)"},
      {"quit", 0, 0, "quit", "end the run"},
  };
  return kCommands;
}

std::optional<ScriptPlayer> ScriptPlayer::load(const std::string& path, std::string& error) {
  std::string text;
  if (auto err = readFileLimited(path, kMaxInputFile, text); !err.empty()) {
    error = path + ": " + err;
    return std::nullopt;
  }
  return parse(text, path, error);
}

std::optional<ScriptPlayer> ScriptPlayer::parse(const std::string& text, const std::string& name,
                                                std::string& error) {
  ScriptPlayer p;
  p.name_ = name;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // file.
    ++number;
    // The cut comes before the words are split, so a '#' ends the line even inside the argument of
    // a call.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    Command c;
    c.line = number;
    if (!(words >> c.op)) continue;
    if (c.op == "call") {
      // The argument of a call is the rest of the line, so strings may hold spaces.
      std::string target, rest;
      words >> target;
      std::getline(words, rest);
      auto b = rest.find_first_not_of(" \t");
      c.args.push_back(target);
      if (b != std::string::npos) c.args.push_back(rest.substr(b, rest.find_last_not_of(" \t\r") - b + 1));
    } else {
      for (std::string w; words >> w;) c.args.push_back(w);
    }
    const ScriptCommandInfo* it = findCommand(c.op);
    auto where = name + ":" + std::to_string(number) + ": ";
    if (!it) {
      error = where + "unknown command \"" + c.op + "\"";
      return std::nullopt;
    }
    // This has to come before the checks below, which read args[0] and rely on the command having
    // at least one argument.
    if (c.args.size() < it->minArgs || c.args.size() > it->maxArgs) {
      error = where + c.op + " takes " + std::to_string(it->minArgs) + " to " + std::to_string(it->maxArgs) +
              " arguments";
      return std::nullopt;
    }
    if (auto err = checkNumbers(c.op, c.args); !err.empty()) {
      error = where + err;
      return std::nullopt;
    }
    if (c.op == "hover" && c.args.size() == 2) {
      error = where + "hover takes a path and no offset or both DX and DY";
      return std::nullopt;
    }
    if ((c.op == "key" || c.op == "keydown" || c.op == "keyup") && !Input::knownKey(c.args[0])) {
      error = where + c.op + ": no key \"" + c.args[0] + "\"";
      return std::nullopt;
    }
    if (c.op == "pad" && Input::padKey(c.args[0]).empty()) {
      error = where + "pad: no gamepad button \"" + c.args[0] + "\"";
      return std::nullopt;
    }
    // A bare "call" has pushed an empty target and so passes the count check; having no dot, it is
    // refused here.
    if (c.op == "call" && c.args[0].find('.') == std::string::npos) {
      error = where + "call needs CLASS.HANDLER";
      return std::nullopt;
    }
    p.commands_.push_back(std::move(c));
  }
  return p;
}

void ScriptPlayer::fail(const Command& c, const std::string& what) {
  // Only the first failure is kept, with the script line it came from.
  if (failure_.empty()) failure_ = name_ + ":" + std::to_string(c.line) + ": " + what;
  pc_ = commands_.size();
}

std::optional<Vec2> ScriptPlayer::pointAt(const Command& c, size_t offsetArg) {
  // The path is looked up when the command runs, not when it is parsed, so a script may name
  // objects that appear during the run.
  SceneObject* o = Engine::current().find(c.args[0], true);
  if (!o) {
    fail(c, "no object at " + c.args[0]);
    return std::nullopt;
  }
  // With no locateWidget set, every object counts as not on screen and the command fails.
  std::optional<Vec2> centre = locateWidget ? locateWidget(o) : std::nullopt;
  if (!centre) {
    fail(c, c.args[0] + " is not on screen");
    return std::nullopt;
  }
  Vec2 p = *centre;
  // The offset needs both DX and DY: with offsetArg 1 there must be at least three arguments.
  // click has only its path and so lands on the centre.
  if (c.args.size() > offsetArg + 1) p += Vec2(num(c.args[offsetArg]), num(c.args[offsetArg + 1]));
  return p;
}

// True lets poll run the next command in the same frame, so "keydown Up" followed by "stick 1" act
// together. A failed command may return true as well, because fail has already moved pc_ to the
// end.
bool ScriptPlayer::execute(const Command& c, Input& in) {
  const std::string& op = c.op;
  auto pointerId = [&](size_t at) { return c.args.size() > at ? static_cast<int>(num(c.args[at])) : 0; };
  if (op == "wait" || op == "frames") {
    // The frame this command runs in is the first one waited.
    long n = op == "wait" ? std::lround(num(c.args[0]) * 60.0) : std::lround(num(c.args[0]));
    // A wait that rounds to nothing costs no frame: "wait 0.005" is 0.3 frames, which lround makes
    // 0.
    if (n == 0) return true;
    // "frames 3" stores 2: this poll is the first frame, the next two count down to 0, and the
    // fourth poll runs the following command.
    waitFrames_ = n - 1;
    return false;
  }
  if (op == "call") {
    if (auto err = in.call(c.args[0], c.args.size() > 1 ? c.args[1] : ""); !err.empty()) fail(c, err);
    return true;
  }
  if (op == "key") {
    in.pressKey(c.args[0]);
    releaseKey_ = c.args[0];
    releasePending_ = true;
    return false;
  }
  if (op == "pad") {
    in.pressPad(c.args[0]);
    // The button is let go through the key name it maps to, so poll needs one release path for
    // keys and pads.
    releaseKey_ = Input::padKey(c.args[0]);
    releasePending_ = true;
    return false;
  }
  if (op == "hover") {
    auto p = pointAt(c, 1);
    if (p) in.setHover(*p);
    return true;
  }
  if (op == "focuslost") return in.loseFocus(), true;
  if (op == "keydown") return in.pressKey(c.args[0]), true;
  if (op == "keyup") return in.releaseKey(c.args[0]), true;
  if (op == "down" || op == "move" || op == "up") {
    auto p = pointAt(c, 1);
    if (!p) return true;
    int id = pointerId(3);
    if (op == "down")
      in.pointerDown(id, *p);
    else if (op == "move")
      in.pointerMove(id, *p);
    else
      in.pointerUp(id, *p);
    return true;
  }
  if (op == "click") {
    auto p = pointAt(c, 1);
    if (!p) return true;
    in.pointerDown(0, *p);
    // The point is stored so that the release lands where the press did, even if the object has
    // moved or gone by the next frame.
    releasePointer_ = std::make_pair(0, *p);
    releasePending_ = true;
    return false;
  }
  if (op == "tilt") {
    // Axes left out are set to 0; they do not keep the values of an earlier tilt.
    in.setTilt(
        {num(c.args[0]), c.args.size() > 1 ? num(c.args[1]) : 0.f, c.args.size() > 2 ? num(c.args[2]) : 0.f});
    return true;
  }
  if (op == "stick") return in.setStickX(num(c.args[0])), true;
  if (op == "screenshot") {
    if (!screenshot || !screenshot(c.args[0])) fail(c, "no window to take a screenshot of");
    return true;
  }
  if (op == "quit") {
    quit_ = true;
    // Moving to the end makes finished() true, and returning false ends this frame's loop.
    pc_ = commands_.size();
    return false;
  }
  // Each command in the table has a branch above. One added to the table alone would parse and
  // then be skipped here without an error.
  return true;
}

void ScriptPlayer::poll(Input& in) {
  // Releases come before new commands, so a key pressed in one frame is up again before the script
  // can press it anew in the next.
  if (releasePending_) {
    releasePending_ = false;
    if (!releaseKey_.empty()) in.releaseKey(releaseKey_);
    if (releasePointer_) in.pointerUp(releasePointer_->first, releasePointer_->second);
    releaseKey_.clear();
    releasePointer_.reset();
  }
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  while (pc_ < commands_.size()) {
    // pc_ moves on before the command runs, so a command that ends the frame is not repeated, and
    // the end position set by fail or quit stands.
    const Command& c = commands_[pc_++];
    if (!execute(c, in)) return;
  }
}

}  // namespace gs
