#pragma once
// Keyboard and gamepad focus: one focused control among those a touch at their centre would
// reach, so the dialog on top owns the keys. The arrows (the d-pad) move it: Up and Down to the
// next row, Left and Right along the row. Tab goes through reading order, Return (gamepad A)
// presses it as a finger would, and a focused slider takes Left and Right as steps.
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/ui_layout.h"

namespace gs {

class UiSystem;

class FocusNavigator {
 public:
  // The pointer id of presses made with the Return key.
  static constexpr int kKeyPointer = -1;
  explicit FocusNavigator(UiSystem& ui) : ui_(ui) {}

  // Whether this frame's keys act on the focus at all (most frames they do not, and the layout
  // that update needs is not made).
  bool wantsKeys(const Input& in) const;
  // Keeps, finds or moves the focus among this frame's layout and presses it.
  void update(const Input& in, const std::vector<UiNode>& nodes);
  // The control the next key would act on: the focus while a touch still reaches it, else the
  // control that had it before a dialog covered it (back on it once the dialog closes), else the
  // screen's preferred control, else the first in reading order (what the ring is drawn on).
  SceneObject* resolve(const std::vector<UiNode>& nodes) const;
  void reset();

  struct Target {
    SceneObject* object;
    Vec2 centre;  // window pixels
    bool preferred;
    UiRect box;  // window pixels
  };
  // The controls that can take the focus, in reading order (rows top to bottom, left to right).
  std::vector<Target> reachable(const std::vector<UiNode>& nodes) const;
  // Index of the control the arrow `dir` (a unit step in screen pixels, y down) leads to from
  // `from`: Up and Down to the next row, Left and Right along the row; wraps through reading
  // order when nothing lies that way.
  static size_t step(const std::vector<Target>& targets, size_t from, Vec2 dir);

 private:
  void pressKeys(const Input& in, const Target& t);
  void release();                                                 // the key pointer lets go where it pressed
  size_t resolveIndex(const std::vector<Target>& targets) const;  // targets.size(): none
  bool stepSlider(const Input& in, SceneObject* o);
  void remember(const std::vector<Target>& targets, SceneObject* now);
  UiSystem& ui_;
  Ref<SceneObject> focus_;
  std::vector<Ref<SceneObject>> covered_;  // focused controls a dialog came over, the latest last
  bool pressing_ = false;
  Vec2 pressAt_{0};
};

}  // namespace gs
