#pragma once
// Draws a shared mesh at its object's pose. Many renderers sharing one mesh are drawn together
// (instanced), so props should share meshes: the primitives by name, or one MeshPtr from code.
#include <string>

#include "platform/render/mesh.h"
#include "platform/scene/reflect.h"

namespace gs {

class MeshRenderer : public Component {
  GS_COMPONENT(MeshRenderer)
 public:
  // Set from code; when empty the named primitive is used.
  MeshPtr mesh;
  std::string primitive;  // "box", "cylinder", "plane", "sphere", "capsule" (unit sized)
  Vec3 size{1};           // object-space scale of the mesh, metres for primitives
  Vec4 color{1};          // multiplies the per-vertex colours
  bool castShadows = true;
  bool visible = true;
  int layer = 0;          // 0..31, matched against Camera::cullingMask
  float maxDistance = 0;  // metres from the camera to the bounds beyond which it is not drawn; 0 = always
  // Metres from the camera to the bounds within which it is not drawn (a far form: the same test
  // as maxDistance on the same bounds, so a near form with maxDistance d and a far one with
  // minDistance d never both show, nor neither); 0 = always.
  float minDistance = 0;

  // The mesh drawn: `mesh`, else the primitive (nullptr when neither).
  MeshPtr meshData() const;
  // Object-to-world including `size`.
  Mat4 modelMatrix() const;

  static void reflect(Reflector<MeshRenderer>& r);
};

}  // namespace gs
