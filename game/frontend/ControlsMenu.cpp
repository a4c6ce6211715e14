/*
 * Rebinds driving actions through a small listening state: row_ holds the action waiting for a
 * press, or -1 for none, and pad_ tells which device counts. listen() arms a row, update() polls
 * the input and hands the first press to finish(), which disarms, redraws the labels and, unless
 * the binding was refused, applies and saves the bindings. back() cancels a pending choice without
 * touching them.
 */
#include "game/frontend/ControlsMenu.h"

#include "game/state/ControlBindings.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"

GS_REGISTER(ControlsMenu)

void ControlsMenu::reflect(gs::Reflector<ControlsMenu>& r) {
  r.field("keyLabels", &ControlsMenu::keyLabels)
      .field("padLabels", &ControlsMenu::padLabels)
      .field("message", &ControlsMenu::message)
      .handler("ListenKey", &ControlsMenu::ListenKey)
      .handler("ListenPad", &ControlsMenu::ListenPad)
      .handler("Defaults", &ControlsMenu::Defaults)
      .handler("Close", &ControlsMenu::Close);
}

namespace {
void setText(const gs::Ref<gs::SceneObject>& o, const std::string& text) {
  if (auto* t = o ? o->getComponent<gs::Text>() : nullptr) t->text = text;
}
}  // namespace

void ControlsMenu::onEnable() {
  row_ = -1;
  refresh();
  say("Choose an action's key or button, then press the new one.");
}

void ControlsMenu::refresh() {
  auto& actions = ControlBindings::current().actions();
  for (size_t i = 0; i < actions.size(); ++i) {
    if (i < keyLabels.size()) setText(keyLabels[i], ControlBindings::describe(actions[i].keys));
    if (i < padLabels.size()) setText(padLabels[i], ControlBindings::padName(actions[i].pad));
  }
}

void ControlsMenu::say(const std::string& text) { setText(message, text); }

void ControlsMenu::listen(float row, bool pad) {
  auto& actions = ControlBindings::current().actions();
  // The cast drops the fraction, so 2.0 picks row 2; a row without an action is ignored and leaves
  // the current state alone.
  int i = static_cast<int>(row);
  if (i < 0 || i >= static_cast<int>(actions.size())) return;
  row_ = i;
  pad_ = pad;
  // update() takes presses from later frames only: armed in frame 120, it first looks in frame
  // 121.
  armedFrame_ = engine().clock().frameCount;
  if (pad) setText(padLabels[static_cast<size_t>(i)], "...");
  if (!pad) setText(keyLabels[static_cast<size_t>(i)], "...");
  say(std::string(pad ? "Press a gamepad button for " : "Press a key for ") +
      actions[static_cast<size_t>(i)].label + " (Escape keeps it)");
}

void ControlsMenu::ListenKey(float row) { listen(row, false); }
void ControlsMenu::ListenPad(float row) { listen(row, true); }

// An empty problem means success. Listening ends either way, and the refresh replaces the "..."
// with the binding's name, which is the old one after a refusal.
void ControlsMenu::finish(const std::string& problem, const std::string& done) {
  ControlBindings& b = ControlBindings::current();
  row_ = -1;
  refresh();
  if (!problem.empty()) return say("Not changed: " + problem + ".");
  b.apply(gs::Input::get());
  // A failed save changes only the message; the bindings have already been applied to the running
  // input.
  say(b.save() ? done : done + " (it could not be saved)");
}

void ControlsMenu::update() {
  if (row_ < 0 || engine().clock().frameCount <= armedFrame_) return;
  const gs::Input& in = gs::Input::get();
  ControlBindings& b = ControlBindings::current();
  const std::string id = b.actions()[static_cast<size_t>(row_)].id;
  const std::string label = b.actions()[static_cast<size_t>(row_)].label;
  // The back key (Escape, the gamepad's B, Back, Start) reaches back() through the main menu.
  if (in.keyDown("Escape")) return;
  if (pad_) {
    // Returning from inside the loop takes the first button reported and ignores others pressed in
    // the same frame. Keys do not count while a button is awaited.
    for (auto& button : in.padsDown())
      return finish(b.rebindPad(id, button), label + ": gamepad " + ControlBindings::padName(button) + ".");
    return;
  }
  for (auto& key : in.keysDown()) return finish(b.rebindKey(id, key), label + ": " + key + ".");
}

void ControlsMenu::Defaults() {
  ControlBindings::current().resetDefaults();
  // The empty problem sends finish() down its success path, which applies and saves the defaults
  // and also ends a pending choice.
  finish("", "Every key and button is back to its default.");
}

void ControlsMenu::back() {
  if (!listening()) return Close();
  row_ = -1;
  refresh();
  say("Not changed.");
}

void ControlsMenu::Close() {
  // Without this, the screen would still count as listening while hidden; onEnable() redraws the
  // labels when it returns.
  row_ = -1;
  object().setActive(false);
}
