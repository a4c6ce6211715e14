// The draw list's fingerprint: the bytes of every input the list is made from, so an unchanged
// UI costs a layout and a comparison instead of new triangles. A field the geometry reads and
// this leaves out would leave the HUD stale: keep the two in step (ui_draw_cache_test changes each
// drawn field in turn and expects a new list).
#include <cstring>
#include <type_traits>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace gs {
namespace {

struct Bytes {
  std::string& out;
  template <typename T>
  Bytes& operator<<(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  Bytes& operator<<(const std::string& s) {
    *this << s.size();
    out.append(s);
    return *this;
  }
};

void addImage(Bytes& b, const Image& img, Vec4 tint) {
  b << 'i' << img.color << tint << img.sprite << img.fillMethod << img.clampedFill() << img.fillOrigin
    << img.fillClockwise << img.preserveAspect << img.borderScale << img.fillCenter << img.renderTarget;
}

void addText(Bytes& b, const Text& t) {
  b << 't' << t.text << t.font << t.fontSize << t.color << t.horizontalAlign << t.verticalAlign << t.wrap
    << t.lineSpacing;
}

}  // namespace

void UiSystem::fingerprint(const std::vector<UiNode>& nodes, SceneObject* ringed, SceneObject* lit,
                           std::string& out) const {
  out.clear();
  Bytes b{out};
  b << screen_;
  for (const UiNode& node : nodes) {
    b << node.object << node.toScreen << node.rect << (node.object == ringed);
    if (auto* img = node.object->getComponent<Image>(); img && img->isActiveAndEnabled())
      addImage(b, *img, tintOf(node.object, lit));
    if (auto* t = node.object->getComponent<Text>(); t && t->isActiveAndEnabled()) addText(b, *t);
  }
  for (const OverlayItem& o : overlay_) b << 'o' << o.pos << o.text << o.size << o.color;
}

}  // namespace gs
