#pragma once
// The controls screen of the settings: every driving action with its keys and gamepad button.
// Pressing an action's key (or button) field listens for the next key (or gamepad button) and
// binds it, unless another action has it; "Defaults" puts every binding back. The bindings are
// saved at once and the HUD's key bridge uses them from the next level on.
#include <vector>

#include "platform/scene/scene.h"

class ControlsMenu : public gs::Component {
  GS_COMPONENT(ControlsMenu)
 public:
  static void reflect(gs::Reflector<ControlsMenu>& r);
  // Row i shows action i of the bindings: its key field's label and its pad field's label.
  std::vector<gs::Ref<gs::SceneObject>> keyLabels;
  std::vector<gs::Ref<gs::SceneObject>> padLabels;
  gs::Ref<gs::SceneObject> message;  // a Text under the rows

  void onEnable() override;
  void update() override;
  void ListenKey(float row);
  void ListenPad(float row);
  void Defaults();
  void Close();
  // The back key: stops listening, else leaves the screen.
  void back();
  bool listening() const { return row_ >= 0; }

 private:
  void listen(float row, bool pad);
  void finish(const std::string& problem, const std::string& done);
  void refresh();
  void say(const std::string& text);
  int row_ = -1;
  bool pad_ = false;
  long armedFrame_ = -1;  // the press that chose the row is not the new binding
};
