/*
 * Shows a star count by switching two children per star: with earned at 2, the first two show Full
 * and the third Empty.
 */
#include "game/frontend/StarRow.h"

namespace menu {

void showStars(gs::SceneObject* row, int earned) {
  if (!row) return;
  for (size_t i = 0; i < row->childCount(); ++i) {
    gs::SceneObject* star = row->child(i);
    // The signed cast makes a negative count light no star; compared as unsigned it would light
    // them all.
    bool full = static_cast<int>(i) < earned;
    if (auto* f = star->findChild("Full")) f->setActive(full);
    if (auto* e = star->findChild("Empty")) e->setActive(!full);
  }
}

}  // namespace menu
