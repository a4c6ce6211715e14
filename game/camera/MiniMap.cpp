#include "game/camera/MiniMap.h"

#include "game/camera/SmoothFollow1.h"

GS_REGISTER(MiniMap)

void MiniMap::reflect(gs::Reflector<MiniMap>& r) {
  r.field("target", &MiniMap::target)
      .field("height", &MiniMap::height)
      .field("rotateWithTarget", &MiniMap::rotateWithTarget);
}

void MiniMap::lateUpdate() {
  if (!target) return;
  gs::Vec3 p = target->position();
  float heading = rotateWithTarget ? SmoothFollow1::headingOf(target->rotation()) : 0.0f;
  // Looking straight down with the target's forward at the top of the picture.
  object().setPose({p.x, p.y + height, p.z}, gs::eulerDegrees({90, heading, 0}));
}
