/*
 * Turns a camera's settings and its object's pose into view and projection matrices, worked out
 * afresh on each call with nothing cached, and lists its fields by name for reflection.
 */
#include "platform/render/camera.h"

#include "platform/render/render_math.h"

namespace gs {

GS_REGISTER(Camera)

Mat4 Camera::viewMatrix() const { return gs::viewMatrix(object().position(), object().rotation()); }

Mat4 Camera::projectionMatrix(float aspect) const {
  // fieldOfView plays no part here: orthographicSize is half the height, so 50 at aspect 2 shows
  // 100 m by 200 m.
  if (orthographic) return orthographicMatrix(orthographicSize, aspect, nearClip, farClip);
  return perspectiveMatrix(fieldOfView, aspect, nearClip, farClip);
}

// Each name is a string apart from its member, so renaming a member leaves its reflected name
// unchanged; a new setting needs its own entry here.
void Camera::reflect(Reflector<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("depth", &Camera::depth)
      .field("viewport", &Camera::viewport)
      .field("clear", &Camera::clear)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("renderTargetId", &Camera::renderTargetId)
      .field("renderTargetWidth", &Camera::renderTargetWidth)
      .field("renderTargetHeight", &Camera::renderTargetHeight)
      .field("cullingMask", &Camera::cullingMask)
      .field("fog", &Camera::fog)
      .field("shadows", &Camera::shadows)
      .field("rain", &Camera::rain)
      .field("refreshInterval", &Camera::refreshInterval)
      .field("refreshPhase", &Camera::refreshPhase);
}

}  // namespace gs
