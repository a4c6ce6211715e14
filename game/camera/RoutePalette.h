#pragma once
// The colours of the route line, the route arrows and the bay markers, by the saved "palette":
// the game's own (0) or one that stays clear for protan (1), deutan (2) or tritan (3) vision.
// On the gameplay scene it paints the minimap's line at start and each bay's marker when the
// route turns to it.
#include <vector>

#include "game/camera/ColourVision.h"
#include "platform/render/mesh.h"
#include "platform/render/png.h"
#include "platform/scene/scene.h"

class GPSSystem;

struct RouteColours {
  gs::Vec4 line;    // the route line and the route arrows
  gs::Vec4 marker;  // the bay's outline, chevrons and arrow, and the marker over it
};

// The palette by its saved number; anything out of range is the game's own.
const RouteColours& routeColours(int palette);
// What the route is drawn over: the town's asphalt and grass.
inline constexpr gs::Vec3 kRouteOverRoad{0.22f, 0.22f, 0.24f};
inline constexpr gs::Vec3 kRouteOverGrass{0.36f, 0.47f, 0.24f};

// One contrast of the palette's line or marker against the road or grass, as a viewer with the
// deficiency sees both under the same light (1 the sun, 0.8 a building's shade, 0.65 rain).
struct PaletteContrast {
  ColourVision::Deficiency deficiency;
  const char* what;  // "line", "marker"
  const char* over;  // "road", "grass"
  float light;
  float ratio;
};
// Every such contrast of the palette: each viewer, both colours, both grounds, three lights.
std::vector<PaletteContrast> paletteContrasts(int palette);
// Two screenshots of one view with the route arrows on and off: the pixels that differ clearly
// are the arrows, the other shot has what lies under them. The median contrast of the two as the
// viewer sees them, and how many pixels differ (0: none, or shots of different sizes).
struct ShotContrast {
  float median = 0;
  size_t pixels = 0;
};
ShotContrast arrowsContrast(const gs::PixelImage& with, const gs::PixelImage& without,
                            ColourVision::Deficiency d);
// The least contrast the deficiency-safe palettes (1..3) keep, for every viewer.
inline constexpr float kPaletteMinContrast = 3.0f;

class RoutePalette : public gs::Component {
  GS_COMPONENT(RoutePalette)
 public:
  static void reflect(gs::Reflector<RoutePalette>& r);
  gs::Ref<GPSSystem> gps;

  void start() override;
  void lateUpdate() override;
  // The mesh with every coloured (not white or grey) vertex in `colour`; white stop lines stay.
  static gs::MeshPtr repainted(const gs::MeshPtr& mesh, gs::Vec4 colour);

 private:
  void paintBay(gs::SceneObject& bay);
  int palette = 0;
  const gs::SceneObject* painted = nullptr;  // the last bay painted
};
