#pragma once
// The player's keys and gamepad buttons for the driving actions: the defaults, the ones the
// controls screen rebinds, kept in bindings.json in the config folder. The HUD's key bridge reads
// an action's keys here, and a gamepad button bound to an action presses that action's key.
#include <string>
#include <vector>

namespace gs {
class Input;
}

struct ControlAction {
  const char* id;                 // "horn": what the key bridge's table and bindings.json name
  const char* label;              // "Horn": what the controls screen shows
  std::vector<std::string> keys;  // SDL key names, the first is the main one
  std::string pad;                // a gamepad button (SDL's name) or ""
};

class ControlBindings {
 public:
  // The actions with their default keys and buttons, in the controls screen's order.
  static const std::vector<ControlAction>& defaults();
  // This run's bindings: read from the config folder's bindings.json on first use (a file that
  // cannot be used is named in a warning and the defaults apply).
  static ControlBindings& current();

  const std::vector<ControlAction>& actions() const { return actions_; }
  const ControlAction* find(const std::string& id) const;
  // An action's keys; an unknown id has none.
  const std::vector<std::string>& keys(const std::string& id) const;
  // Binds the key (or gamepad button) alone to the action. "" when done, else why not: a key
  // another action has, or one the menus and the window keep for themselves.
  std::string rebindKey(const std::string& id, const std::string& key);
  std::string rebindPad(const std::string& id, const std::string& button);
  void resetDefaults();
  // The gamepad buttons that can be bound (the others move the focus, press and go back).
  static bool bindablePad(const std::string& button);
  // Points the bindable gamepad buttons at their actions' main keys.
  void apply(gs::Input& in) const;
  // Reads and writes `path` ("" keeps the bindings in memory only). A bad file gives a warning.
  void load(const std::string& path);
  bool save() const;
  // "Up / W", "X", "-": how a binding reads on screen.
  static std::string describe(const std::vector<std::string>& keys);
  // A gamepad button as its face reads: "X", "LB"; "-" for none.
  static std::string padName(const std::string& button);

 private:
  std::vector<ControlAction> actions_ = defaults();
  std::string path_;
};
