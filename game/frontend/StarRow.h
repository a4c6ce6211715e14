#pragma once
// A row of three stars as the level grid and the level-complete dialog show them: child n of the
// row is star n + 1, whose "Full" child (a filled star) shows when earned and whose "Empty" child
// (an outlined star) shows when not, so the count reads by shape, not by colour alone.
#include "platform/scene/scene.h"

namespace menu {
void showStars(gs::SceneObject* row, int earned);
}  // namespace menu
