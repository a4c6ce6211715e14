#include "game/camera/RoutePalette.h"

#include <algorithm>
#include <map>

#include "game/camera/GPSSystem.h"
#include "game/state/Keys.h"
#include "platform/render/mesh_renderer.h"

GS_REGISTER(RoutePalette)

const RouteColours& routeColours(int palette) {
  // Light, so that each keeps 3:1 against dark asphalt and mid-green grass for every viewer
  // (tests/game/camera/route_palette_test.cpp and palette_check hold them to it).
  static const RouteColours palettes[Keys::palettes] = {
      {{0.15f, 0.55f, 1, 1}, {1, 0.85f, 0.1f, 1}},   // the game's own: blue line, yellow bays
      {{1, 0.96f, 0.4f, 1}, {0.6f, 1, 1, 1}},        // protan: yellow line, pale-cyan bays
      {{1, 0.95f, 0.55f, 1}, {0.66f, 0.97f, 1, 1}},  // deutan: cream line, ice-blue bays
      {{0.6f, 1, 1, 1}, {1, 1, 0.62f, 1}},           // tritan: pale-cyan line, cream bays
  };
  return palettes[palette >= 0 && palette < Keys::palettes ? palette : 0];
}

std::vector<PaletteContrast> paletteContrasts(int palette) {
  const RouteColours& c = routeColours(palette);
  const std::pair<const char*, gs::Vec3> shown[] = {{"line", gs::Vec3(c.line)},
                                                    {"marker", gs::Vec3(c.marker)}};
  const std::pair<const char*, gs::Vec3> grounds[] = {{"road", kRouteOverRoad}, {"grass", kRouteOverGrass}};
  std::vector<PaletteContrast> out;
  for (ColourVision::Deficiency d : ColourVision::kAll)
    for (auto& [what, colour] : shown)
      for (auto& [over, ground] : grounds)
        for (float light : {1.0f, 0.8f, 0.65f}) {
          gs::Vec3 a = ColourVision::simulate(colour * light, d),
                   b = ColourVision::simulate(ground * light, d);
          out.push_back({d, what, over, light, ColourVision::contrast(a, b)});
        }
  return out;
}

namespace {
gs::Vec3 pixel(const gs::PixelImage& img, size_t i) {
  return gs::Vec3(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]) / 255.0f;
}
}  // namespace

ShotContrast arrowsContrast(const gs::PixelImage& with, const gs::PixelImage& without,
                            ColourVision::Deficiency d) {
  if (with.width != without.width || with.height != without.height || with.rgba.size() != without.rgba.size())
    return {};
  std::vector<float> ratios;
  for (size_t i = 0; i + 3 < with.rgba.size(); i += 4) {
    gs::Vec3 a = pixel(with, i), b = pixel(without, i);
    if (glm::length(a - b) <= 0.15f) continue;  // the same, or a rounding apart
    ratios.push_back(ColourVision::contrast(ColourVision::simulate(a, d), ColourVision::simulate(b, d)));
  }
  if (ratios.empty()) return {};
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2),
                   ratios.end());
  return {ratios[ratios.size() / 2], ratios.size()};
}

void RoutePalette::reflect(gs::Reflector<RoutePalette>& r) { r.field("gps", &RoutePalette::gps); }

void RoutePalette::start() {
  palette = Keys::savedPalette();
  if (palette == 0 || !gps || !gps->LineRenderer) return;
  gps->LineRenderer->color = routeColours(palette).line;
}

void RoutePalette::lateUpdate() {
  if (palette == 0 || !gps || !gps->Target || gps->Target.get() == painted) return;
  painted = gps->Target.get();
  paintBay(*gps->Target);
}

// The bay's marker and everything under it (outline, chevrons, arrow).
void RoutePalette::paintBay(gs::SceneObject& bay) {
  gs::SceneObject* marker = bay.findChild("Marker");
  if (!marker) return;
  const gs::Vec4 colour = routeColours(palette).marker;
  std::vector<gs::SceneObject*> todo{marker};
  while (!todo.empty()) {
    gs::SceneObject* o = todo.back();
    todo.pop_back();
    if (auto* r = o->getComponent<gs::MeshRenderer>(); r && r->mesh) r->mesh = repainted(r->mesh, colour);
    for (auto* c : o->children()) todo.push_back(c);
  }
}

gs::MeshPtr RoutePalette::repainted(const gs::MeshPtr& mesh, gs::Vec4 colour) {
  // Shared meshes (chevrons, arrows) are painted once per colour; a key whose mesh is gone is stale.
  struct Painted {
    std::weak_ptr<const gs::MeshData> source;
    gs::MeshPtr result;
  };
  static std::map<std::pair<const gs::MeshData*, uint32_t>, Painted> cache;
  const uint32_t key = (static_cast<uint32_t>(colour.r * 255) << 16) |
                       (static_cast<uint32_t>(colour.g * 255) << 8) | static_cast<uint32_t>(colour.b * 255);
  auto found = cache.find({mesh.get(), key});
  if (found != cache.end() && found->second.source.lock() == mesh) return found->second.result;
  // The bays of levels played before are gone: their copies go with them.
  std::erase_if(cache, [](const auto& entry) { return entry.second.source.expired(); });
  auto out = std::make_shared<gs::MeshData>(*mesh);
  for (auto& c : out->colors) {
    float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi - lo > 0.3f) c = gs::Vec4(gs::Vec3(colour), c.a);
  }
  ++out->version;
  cache[{mesh.get(), key}] = {mesh, out};
  return out;
}
