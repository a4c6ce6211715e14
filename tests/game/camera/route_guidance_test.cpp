// The route arrows on the road, the route palettes and the colour-deficiency check behind them.
#include <gtest/gtest.h>

#include "game/camera/ColourVision.h"
#include "game/camera/GPSSystem.h"
#include "game/camera/RouteArrows.h"
#include "game/camera/RoutePalette.h"
#include "game/state/Keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/mesh_renderer.h"

namespace gs::test {
namespace {

using ColourVision::Deficiency;

TEST(ColourVision, TheSimulationsKeepGreysAndLoseWhatEachDeficiencyCannotSee) {
  // A grey has equal channels, and each simulation has to give it back nearly unchanged, so only
  // differences of hue are lost.
  for (Deficiency d : ColourVision::kAll) {
    for (float g : {0.0f, 0.5f, 1.0f}) {
      Vec3 grey = ColourVision::simulate(Vec3(g), d);
      EXPECT_NEAR(grey.x, g, 0.02f) << ColourVision::name(d);
      EXPECT_NEAR(grey.y, g, 0.02f) << ColourVision::name(d);
      EXPECT_NEAR(grey.z, g, 0.02f) << ColourVision::name(d);
    }
  }
  // Red and green look alike to protan and deutan viewers, blue and green to tritan ones.
  const Vec3 red{0.8f, 0.2f, 0.1f}, green{0.35f, 0.5f, 0.1f}, blue{0.1f, 0.45f, 0.8f},
      teal{0.1f, 0.55f, 0.45f};
  // The distance between two colours as one viewer sees them. Each pair is measured against the
  // same pair under Deficiency::none, so the limits are shares of the normal difference.
  auto apart = [](Vec3 a, Vec3 b, Deficiency d) {
    return glm::length(ColourVision::simulate(a, d) - ColourVision::simulate(b, d));
  };
  EXPECT_LT(apart(red, green, Deficiency::protan), 0.5f * apart(red, green, Deficiency::none));
  EXPECT_LT(apart(red, green, Deficiency::deutan), 0.5f * apart(red, green, Deficiency::none));
  EXPECT_LT(apart(blue, teal, Deficiency::tritan), 0.6f * apart(blue, teal, Deficiency::none));
  // The contrast ratio adds 0.05 to both luminances: (1 + 0.05) / (0 + 0.05) = 21, the largest
  // there is. Equal colours give 1.
  EXPECT_NEAR(ColourVision::contrast(Vec3(0), Vec3(1)), 21, 0.01f);
  EXPECT_NEAR(ColourVision::contrast(Vec3(0.5f), Vec3(0.5f)), 1, 1e-5f);
  EXPECT_NEAR(ColourVision::luminance({1, 0, 0}), 0.2126f, 1e-4f);
}

TEST(RoutePalette, EverySafePaletteKeepsThreeToOneOverRoadAndGrassForEveryViewer) {
  // Starts at 1 because palette 0 is the game's own and is expected to fall short, as checked
  // below.
  for (int p = 1; p < Keys::palettes; ++p)
    for (const PaletteContrast& c : paletteContrasts(p))
      EXPECT_GE(c.ratio, kPaletteMinContrast)
          << "palette " << p << " " << ColourVision::name(c.deficiency) << " " << c.what << " over " << c.over
          << " at light " << c.light;
  // Above the highest possible ratio of 21, so the first entry replaces it.
  float worst = 99;
  for (const PaletteContrast& c : paletteContrasts(0)) worst = std::min(worst, c.ratio);
  EXPECT_LT(worst, kPaletteMinContrast) << "the game's own blue line is why the safe palettes exist";
  // Compares addresses: both calls must return the same stored entry, not an equal copy.
  EXPECT_EQ(&routeColours(9), &routeColours(0)) << "a palette out of range is the game's own";
}

TEST(RoutePalette, RepaintingKeepsTheWhiteStopLineAndPaintsSharedMeshesOnce) {
  // Two boxes in one mesh, yellow first and near-white appended, so the first vertex colour
  // belongs to the part to be painted and the last to the part to be kept.
  auto m = std::make_shared<MeshData>(mesh::box(Vec3(1), {1, 0.8f, 0.1f, 1}));
  m->append(mesh::box(Vec3(1), {0.95f, 0.95f, 0.92f, 1}));
  const Vec4 cyan{0.6f, 1, 1, 1};
  MeshPtr painted = RoutePalette::repainted(m, cyan);
  ASSERT_EQ(painted->colors.size(), m->colors.size());
  EXPECT_EQ(painted->colors.front(), cyan);
  EXPECT_EQ(painted->colors.back(), m->colors.back()) << "white stays white";
  // Pointer equality: the second call must hand back the first result, so meshes shared by several
  // bays stay shared.
  EXPECT_EQ(RoutePalette::repainted(m, cyan), painted) << "one copy per mesh and colour";
}

// Turns are given as indices into the corners, and the two ends are never turns.
TEST(RouteArrows, TurnsAreWhereTheRouteBendsAndCloseCornersMakeOne) {
  struct Case {
    const char* name;
    std::vector<Vec3> corners;
    std::vector<size_t> turns;
  };
  // The gentle bend is about 11 degrees and does not count. Round the kerb the route bends about
  // 45 degrees twice, at corners some 4 m apart, and gives one turn at the first of them; the two
  // junctions, 50 m apart, stay separate.
  const Case cases[] = {
      {"straight", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}, {}},
      {"a gentle bend", {{0, 0, 0}, {0, 0, 50}, {10, 0, 100}}, {}},
      {"a right angle", {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}}, {1}},
      {"round a kerb in two corners", {{0, 0, 0}, {0, 0, 50}, {3, 0, 53}, {60, 0, 54}}, {1}},
      {"two junctions", {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 120}}, {1, 2}},
      {"bus and bay only", {{0, 0, 0}, {40, 0, 40}}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouteArrows::turnsOf(c.corners, 30), c.turns) << c.name;
    // The arrow mesh must be empty exactly when there are no turns.
    EXPECT_EQ(RouteArrows::build(c.corners, c.turns, Vec4(1)).empty(), c.turns.empty()) << c.name;
  }
}

struct ArrowsFixture : ::testing::Test {
  Engine engine;
  GPSSystem* gps = nullptr;
  RouteArrows* arrows = nullptr;
  RoutePalette* palette = nullptr;
  LineRenderer* line = nullptr;
  SceneObject* bay = nullptr;

  void SetUp() override { Prefs::useMemory(); }
  // Kept apart from SetUp so that a test can write its settings first: the components are created
  // and run their first frame in here.
  void build() {
    auto* g = engine.createObject("GPS");
    line = g->addComponent<LineRenderer>();
    gps = g->addComponent<GPSSystem>();
    gps->LineRenderer = line;
    bay = engine.createObject("Bay");
    bay->setTag("checkdirection");  // the route's own search finds it too
    bay->setPosition({50, 0, 80});
    auto* marker = engine.createObject("Marker", bay);
    // A mesh of its own below the bay, in the scene's yellow, to show whether the palette reaches
    // the target's marker.
    marker->addComponent<MeshRenderer>()->mesh =
        std::make_shared<MeshData>(mesh::box(Vec3(1), {1, 0.85f, 0.1f, 1}));
    auto* o = engine.createObject("RouteArrows");
    arrows = o->addComponent<RouteArrows>();
    arrows->gps = gps;
    palette = o->addComponent<RoutePalette>();
    palette->gps = gps;
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
  // The route as the line shows it: no GPS query runs without a player, so the test sets it.
  void route(std::vector<Vec3> corners) {
    gps->Target = bay;
    gps->Corners = std::move(corners);
  }
  // Null until arrows have been made for a route, which the tests use to see whether anything was
  // built.
  SceneObject* turns() const { return arrows->object().findChild("Turns"); }
};

TEST_F(ArrowsFixture, TheArrowsAreRebuiltOnlyWhenTheRouteAheadChangesAndTheMarkerStandsOverTheBay) {
  build();
  route({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 80}});
  frames(1);
  ASSERT_NE(turns(), nullptr);
  // The frame inside build() ran without a route and must not have counted as a rebuild.
  EXPECT_EQ(arrows->rebuilds(), 1);
  EXPECT_FALSE(turns()->getComponent<MeshRenderer>()->mesh->empty());
  // 30 steps of 0.5 m take the first point from z 0 to z 15, still well short of the corner at z
  // 50, so the turns ahead stay the same.
  for (int i = 0; i < 30; ++i) {
    gps->Corners.front().z += 0.5f;  // the bus drives on: the line's first point follows it
    frames(1);
  }
  EXPECT_EQ(arrows->rebuilds(), 1) << "the bus moving along the line builds nothing";
  // Leaves (0, 15), (50, 50) and (50, 80) in x and z: one turn of about 55 degrees where there
  // were two.
  gps->Corners.erase(gps->Corners.begin() + 1);  // a corner passed
  frames(1);
  EXPECT_EQ(arrows->rebuilds(), 2);
  auto* marker = arrows->object().findChild("BayMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_NEAR(marker->position().x, 50, 1e-3f);
  EXPECT_GT(marker->position().y, 8) << "high over the bay, seen from far off";
}

TEST_F(ArrowsFixture, RouteArrowsZeroShowsNothingOnTheRoad) {
  Prefs::setInt(Keys::routeArrows, 0);
  build();
  route({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 80}});
  frames(3);
  // The objects must not exist at all, which is stricter than being hidden.
  EXPECT_EQ(turns(), nullptr);
  EXPECT_EQ(arrows->object().findChild("BayMarker"), nullptr);
}

TEST_F(ArrowsFixture, ASafePalettePaintsTheLineTheArrowsAndTheBayItLeadsTo) {
  Prefs::setInt(Keys::palette, 3);
  build();
  // The line is painted in build()'s first frame, before any target is set; the bay's marker can
  // follow only once the route names its bay.
  EXPECT_EQ(line->color, routeColours(3).line);
  route({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 80}});
  frames(1);
  auto* marker = bay->findChild("Marker")->getComponent<MeshRenderer>();
  // The bay takes the palette's marker colour, while the arrows on the road share the line's.
  EXPECT_EQ(marker->mesh->colors.front(), routeColours(3).marker);
  EXPECT_EQ(turns()->getComponent<MeshRenderer>()->mesh->colors.front(), routeColours(3).line);
}

TEST_F(ArrowsFixture, TheGamesOwnPaletteLeavesTheSceneColours) {
  build();
  // Set after the first frame to a colour of the test's own, so a later write by the palette would
  // show.
  line->color = {0.1f, 0.2f, 0.3f, 1};
  // Two corners make no turn, but the target is set, so the bay's marker is also open to
  // repainting and must keep its yellow.
  route({{0, 0, 0}, {50, 0, 80}});
  frames(1);
  EXPECT_EQ(line->color, Vec4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(bay->findChild("Marker")->getComponent<MeshRenderer>()->mesh->colors.front(),
            Vec4(1, 0.85f, 0.1f, 1));
}

}  // namespace
}  // namespace gs::test
