// A sprite drawn through its outline must show exactly what its quad showed: every point whose
// bilinear sample can reach a visible texel is covered once, and only transparent texels are
// left out.
#include "platform/ui/sprite_outline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/sprites.h"
#include "tests/platform/ui/ui_fixture.h"

namespace gs::uitest {
namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float meshArea(const std::vector<Vec2>& mesh) {
  float a = 0;
  for (size_t i = 0; i + 2 < mesh.size(); i += 3)
    a += 0.5f * cross(mesh[i + 1] - mesh[i], mesh[i + 2] - mesh[i]);
  return a;
}

bool inMesh(const std::vector<Vec2>& mesh, Vec2 p) {
  for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
    Vec2 a = mesh[i], b = mesh[i + 1], c = mesh[i + 2];
    if (cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0) return true;
  }
  return false;
}

struct SpriteTexels {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;  // row 0 at the top
};

SpriteTexels texelsOf(const Sprite& s) {
  auto& t = SpriteAtlas::shared().texture();
  int x0 = int(std::lround(s.uv.min.x * t.width)), y0 = int(std::lround(s.uv.min.y * t.height));
  SpriteTexels out;
  out.w = int(std::lround(s.uv.max.x * t.width)) - x0;
  out.h = int(std::lround(s.uv.max.y * t.height)) - y0;
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.alpha.push_back(t.rgba[(size_t(y0 + y) * t.width + x0 + x) * 4 + 3]);
  return out;
}

// A bilinear sample at p reads the texels whose centres lie within one texel of it: each visible
// texel reaches half a texel beyond its own square. Points on that reach, a quarter texel apart,
// must all be drawn.
void expectCovers(const std::vector<Vec2>& mesh, const SpriteTexels& t, const std::string& name) {
  int missed = 0;
  for (int row = 0; row < t.h; ++row)
    for (int x = 0; x < t.w; ++x) {
      if (!t.alpha[size_t(row) * t.w + x]) continue;
      for (int j = 0; j <= 8; ++j)
        for (int i = 0; i <= 8; ++i) {
          Vec2 p{x - 0.5f + i * 0.25f, t.h - 1 - row - 0.5f + j * 0.25f};
          p = glm::clamp(p, Vec2(0), Vec2(t.w, t.h));  // the quad ends at the sprite's edge
          missed += !inMesh(mesh, p / Vec2(t.w, t.h));
        }
    }
  EXPECT_EQ(missed, 0) << name << ": points that show a visible texel are left out";
}

TEST(SpriteOutline, EveryBuiltInSpriteDrawsEveryVisibleTexelOnceAndStaysInItsSquare) {
  int traced = 0;
  for (const Sprite& s : SpriteAtlas::shared().sprites()) {
    SCOPED_TRACE(s.name);
    if (s.mesh.empty()) continue;
    ++traced;
    SpriteTexels t = texelsOf(s);
    expectCovers(s.mesh, t, s.name);
    for (Vec2 p : s.mesh) {
      EXPECT_GE(std::min(p.x, p.y), 0);
      EXPECT_LE(std::max(p.x, p.y), 1);
    }
    // Triangles all turn one way and add up to the band's area: none overlaps another, so no
    // pixel is blended twice.
    for (size_t i = 0; i + 2 < s.mesh.size(); i += 3)
      EXPECT_GT(cross(s.mesh[i + 1] - s.mesh[i], s.mesh[i + 2] - s.mesh[i]), 0) << "triangle " << i / 3;
    float band = polygonArea(s.outline.outer) - polygonArea(s.outline.inner);
    EXPECT_NEAR(meshArea(s.mesh), band, 1e-4f);
  }
  EXPECT_GE(traced, 10);
}

struct SavingCase {
  const char* sprite;
  float minSaved, maxSaved;  // share of the square left out
  bool hole;
};

TEST(SpriteOutline, ShapesLeaveOutTheirTransparentTexels) {
  const SavingCase cases[] = {
      {"circle", 0.15f, 0.22f, false}, {"ring", 0.5f, 0.65f, true},
      {"pedal", 0.55f, 0.7f, false},   {"arrow-right", 0.3f, 0.6f, false},
      {"gradient", 0.3f, 0.4f, false}, {"white", 0, 0, false},  // opaque everywhere: the quad
      {"rounded", 0, 0, false},  // sliced: its cells stretch, it keeps its quads
  };
  for (const SavingCase& c : cases) {
    SCOPED_TRACE(c.sprite);
    const Sprite& s = SpriteAtlas::shared().find(c.sprite);
    float saved = s.mesh.empty() ? 0 : 1 - meshArea(s.mesh);
    EXPECT_GE(saved, c.minSaved);
    EXPECT_LE(saved, c.maxSaved);
    EXPECT_EQ(!s.outline.inner.empty(), c.hole);
  }
}

// Made-up shapes: a 2-texel dot near the corner of a 32×32 sprite, and a square frame with a
// square hole (the band leaves out a disc inside it).
TEST(SpriteOutline, SmallShapesKeepTheirMarginAndAFramesHoleIsLeftOut) {
  std::vector<uint8_t> dot(32 * 32, 0);
  dot[1 * 32 + 30] = dot[1 * 32 + 29] = 255;  // row 1, near the top-right corner
  SpriteOutline o = outlineOf(dot, 32, 32);
  ASSERT_FALSE(o.outer.empty());
  EXPECT_TRUE(o.inner.empty());
  std::vector<Vec2> mesh = outlineTriangles(o);
  SpriteTexels t{32, 32, dot};
  expectCovers(mesh, t, "dot");
  EXPECT_LT(meshArea(mesh), 0.05f);

  std::vector<uint8_t> frame(32 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) frame[y * 32 + x] = (x < 3 || x > 28 || y < 3 || y > 28) ? 255 : 0;
  o = outlineOf(frame, 32, 32);
  ASSERT_FALSE(o.inner.empty());
  mesh = outlineTriangles(o);
  expectCovers(mesh, {32, 32, frame}, "frame");
  EXPECT_LT(meshArea(mesh), 0.65f);
}

// The outline's triangles carry the same texture mapping as the quad they replace, whatever the
// rectangle's aspect: a pixel samples the very same texel mix as before.
TEST_F(UiFixture, AnOutlinedSpriteKeepsTheQuadsTextureMapping) {
  auto* img = box("Face", nullptr, {0, 0}, {0, 0}, {300, 200}, {0, 0})->getComponent<Image>();
  for (const char* sprite : {"ring", "pedal"}) {
    SCOPED_TRACE(sprite);
    img->sprite = sprite;
    img->preserveAspect = true;
    const Sprite& s = SpriteAtlas::shared().find(sprite);
    Vec2 fit = s.size * std::min(300 / s.size.x, 200 / s.size.y);
    Vec2 lo = Vec2(150, 100) - fit * 0.5f;  // canvas, y up
    auto& list = ui.buildDrawList();
    EXPECT_EQ(list.vertices.size(), s.mesh.size());
    for (auto& v : list.vertices) {
      Vec2 n = (Vec2(v.position.x, 720 - v.position.y) - lo) / fit;
      EXPECT_NEAR(v.uv.x, s.uv.min.x + n.x * s.uv.size().x, 1e-5f);
      EXPECT_NEAR(v.uv.y, s.uv.max.y - n.y * s.uv.size().y, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace gs::uitest
