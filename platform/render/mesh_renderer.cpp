/*
 * Picks the mesh a renderer draws, a mesh set from code before a named primitive, and builds its
 * model matrix.
 */
#include "platform/render/mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace gs {

GS_REGISTER(MeshRenderer)

MeshPtr MeshRenderer::meshData() const {
  if (mesh) return mesh;
  return primitive.empty() ? nullptr : mesh::primitive(primitive);
}

// The size applies before the object's own scale, rotation and position, so it stretches the mesh
// along its own axes.
Mat4 MeshRenderer::modelMatrix() const { return glm::scale(object().worldMatrix(), size); }

void MeshRenderer::reflect(Reflector<MeshRenderer>& r) {
  r.field("primitive", &MeshRenderer::primitive)
      .field("size", &MeshRenderer::size)
      .field("color", &MeshRenderer::color)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("visible", &MeshRenderer::visible)
      .field("layer", &MeshRenderer::layer)
      .field("maxDistance", &MeshRenderer::maxDistance)
      .field("minDistance", &MeshRenderer::minDistance);
}

}  // namespace gs
