#pragma once
// Where every UI object of the running canvases lands on the window this frame.
#include <optional>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"

namespace gs {

struct UiNode {
  SceneObject* object = nullptr;
  Affine2 toScreen;  // own space (canvas units, y up, origin at the pivot) to window pixels
  UiRect rect;       // the own rectangle in own space
};

// Every active object under an active root canvas, in draw order: canvases by sort order, then
// each tree depth-first with children after (on top of) their parent.
std::vector<UiNode> layoutAll(const Engine& engine, Vec2 screen);
// The same placement for one object; empty when it is not shown under an active canvas.
std::optional<UiNode> layoutOne(const SceneObject* obj, Vec2 screen);

}  // namespace gs
