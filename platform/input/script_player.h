#pragma once
// Scripted input for headless runs and tests, one command a line, '#' starts a comment:
//   wait 2.5                  real seconds (150 frames of 1/60 s, whatever the time scale)
//   frames 10                 frames
//   call GameControl.objectiveok [ARG]   a bindable handler of the first active component
//   key Escape                press this frame, release the next
//   keydown Up / keyup Up     hold and let go
//   down PATH [DX DY [ID]]    pointer down on a UI object (offset in pixels from its centre)
//   move PATH DX DY [ID]      pointer drag to the object's centre plus the offset
//   up PATH [DX DY [ID]]      pointer up
//   click PATH                down this frame, up the next
//   tilt X [Y Z]              device acceleration in g
//   stick X                   gamepad stick
//   pad a                     a gamepad button (SDL's names: a b x y back start dpup dpdown
//                             dpleft dpright leftshoulder rightshoulder), pressed for one frame
//   hover PATH [DX DY]        the mouse rests over a UI object
//   focuslost                 the window loses the focus
//   screenshot FILE           a PNG of the window (window mode only)
//   quit                      end the run here
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace gs {

// One script command: its name, how many arguments it takes, and its line in --help.
struct ScriptCommandInfo {
  const char* name;
  size_t minArgs, maxArgs;
  const char* usage;  // "down PATH [DX DY [ID]]"
  const char* help;
};

class ScriptPlayer : public Input::Source {
 public:
  // Reads the file; on a bad line returns nullopt with "FILE:LINE: what" in error.
  static std::optional<ScriptPlayer> load(const std::string& path, std::string& error);
  static std::optional<ScriptPlayer> parse(const std::string& text, const std::string& name,
                                           std::string& error);

  // Every command the parser accepts, in the order --help lists them.
  static const std::vector<ScriptCommandInfo>& commands();

  void poll(Input& in) override;
  bool finished() const { return pc_ >= commands_.size() && waitFrames_ == 0 && !releasePending_; }
  bool quitRequested() const { return quit_; }
  // A command that could not be carried out ("FILE:LINE: no active GameControl"), else "".
  const std::string& failure() const { return failure_; }

  // Where a UI object is on screen (the UI layer provides it).
  std::function<std::optional<Vec2>(SceneObject*)> locateWidget;
  std::function<bool(const std::string&)> screenshot;

 private:
  struct Command {
    int line = 0;
    std::string op;
    std::vector<std::string> args;
  };
  bool execute(const Command& c, Input& in);  // false: this frame is used up
  std::optional<Vec2> pointAt(const Command& c, size_t offsetArg);
  void fail(const Command& c, const std::string& what);

  std::string name_;
  std::vector<Command> commands_;
  size_t pc_ = 0;
  long waitFrames_ = 0;
  bool releasePending_ = false;
  std::string releaseKey_;
  std::optional<std::pair<int, Vec2>> releasePointer_;
  bool quit_ = false;
  std::string failure_;
};

}  // namespace gs
