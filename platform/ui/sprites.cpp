/*
 * Paints the UI's built-in icons from a table of shape recipes into one 1024×1024 texture and
 * works out how each can be drawn cheaply. For every recipe the atlas constructor picks a place,
 * runs the paint function once per texel, then reads those same texels back to derive either an
 * outline and core or, for a sliced sprite, a 5×5 grid of cells. Painting must therefore come
 * before tracing. Within a paint function the calls are layers: each fill covers what earlier ones
 * left, and a cut removes alpha from all of them. Lookups by name afterwards only read the
 * finished list.
 */
#include "platform/ui/sprites.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "platform/core/log.h"
#include "platform/ui/sprite_shapes.h"

namespace gs {
namespace {

using namespace shapes;
constexpr float kPi = glm::pi<float>();
constexpr int kAtlasSize = 1024;
// Texels left empty between neighbours. lookOf reads one texel beyond a sprite's rectangle, so a
// gap of two keeps the next sprite out of its answer.
constexpr int kPad = 2;

// Shape space: y up, the shorter side spans -1..1.
using PaintFn = std::function<void(Painter&, Vec2)>;

// One sprite: w and h are its size in texels, border its slice widths as left, bottom, right, top
// (all zero = not sliced). paint is called once per texel with a fresh Painter.
struct Recipe {
  const char* name;
  int w, h;
  Vec4 border;
  PaintFn paint;
};

void arrowHead(Painter& s, Vec2 p, float dir) {
  Vec2 q{p.x * dir, p.y};
  s.fill(triangle(q, {0.8f, 0}, {-0.55f, 0.8f}, {-0.55f, -0.8f}) - 0.12f);
}

void indicator(Painter& s, Vec2 p, float dir) {
  Vec2 q{p.x * dir, p.y};
  float head = triangle(q, {0.92f, 0}, {0.05f, 0.78f}, {0.05f, -0.78f}) - 0.04f;
  // The shaft runs from -0.9 to 0.1 and the head starts near 0.05, so the two overlap and unite
  // into one shape without a seam.
  float shaft = box(q, {-0.4f, 0}, {0.5f, 0.3f}, 0.06f);
  s.fill(unite(head, shaft));
}

// The layers go from back to front: rim, groove, bumps, spokes, hub, top mark. Moving a fill
// changes which grey wins where they overlap.
void wheel(Painter& s, Vec2 p) {
  s.fill(ring(p, {0, 0}, 0.85f, 0.12f));
  s.fill(ring(p, {0, 0}, 0.85f, 0.035f), 0.82f);  // a groove along the rim
  // Grip bumps on the inner edge of the rim.
  for (int i = 0; i < 18; ++i) {
    // Eighteen bumps 20° apart, offset by half a step so the first sits at 10°. Each spans radius
    // 0.675 to 0.765 and so merges with the rim, whose inner edge is at 0.73.
    float a = (i + 0.5f) * 2 * kPi / 18;
    s.fill(circle(p, 0.72f * Vec2(std::cos(a), std::sin(a)), 0.045f));
  }
  // The spokes are joined into one distance before filling, so the places where they meet get a
  // single antialiased edge.
  float spokes =
      unite(segment(p, {0, -0.05f}, {-0.75f, 0.08f}, 0.1f), segment(p, {0, -0.05f}, {0.75f, 0.08f}, 0.1f));
  spokes = unite(spokes, segment(p, {0, 0}, {0, -0.75f}, 0.11f));
  s.fill(spokes, 0.86f);
  s.fill(circle(p, {0, -0.02f}, 0.28f), 0.78f);
  s.fill(ring(p, {0, -0.02f}, 0.28f, 0.035f), 1);
  s.fill(circle(p, {0, -0.02f}, 0.12f), 0.95f);
  // The top mark shows how far the wheel is turned.
  s.fill(arc(p, {0, 0}, 0.85f, 0.125f, kPi / 2, 0.12f), 0.45f);
}

void pedal(Painter& s, Vec2 p) {
  s.fill(box(p, {0, 0}, {0.56f, 0.96f}, 0.16f));
  for (int i = 0; i < 6; ++i) s.fill(box(p, {0, -0.68f + i * 0.27f}, {0.38f, 0.05f}, 0.05f), 0.62f);
  // Taking the absolute distance minus 0.012 turns the box into a band 0.024 wide along its
  // contour. It is cut after the bars, so it makes all the layers beneath transparent there.
  s.cut(std::abs(box(p, {0, 0}, {0.5f, 0.9f}, 0.12f)) - 0.012f);  // a thin inner outline
}

void fuel(Painter& s, Vec2 p) {
  float body = box(p, {-0.22f, -0.02f}, {0.42f, 0.78f}, 0.1f);
  float window = box(p, {-0.22f, 0.38f}, {0.26f, 0.2f}, 0.05f);
  s.fill(subtract(body, window));
  s.fill(box(p, {-0.22f, -0.88f}, {0.56f, 0.08f}, 0.04f));
  // Five strokes end to end form the hose; their shared end points and equal half-width give round
  // joints.
  float hose =
      unite(segment(p, {0.2f, 0.2f}, {0.52f, 0.2f}, 0.07f), segment(p, {0.52f, 0.2f}, {0.62f, -0.5f}, 0.07f));
  hose = unite(hose, segment(p, {0.62f, -0.5f}, {0.78f, -0.5f}, 0.07f));
  hose = unite(hose, segment(p, {0.78f, -0.5f}, {0.82f, 0.45f}, 0.07f));
  hose = unite(hose, segment(p, {0.82f, 0.45f}, {0.62f, 0.72f}, 0.07f));
  s.fill(hose);
}

void camera(Painter& s, Vec2 p) {
  float body =
      unite(box(p, {0, -0.12f}, {0.88f, 0.56f}, 0.16f), box(p, {-0.3f, 0.48f}, {0.26f, 0.14f}, 0.06f));
  // The lens is a hole of radius 0.42 with a disc of 0.28 filled in afterwards, which leaves a
  // transparent ring 0.14 wide.
  body = subtract(body, circle(p, {0.05f, -0.12f}, 0.42f));
  body = subtract(body, circle(p, {0.62f, 0.24f}, 0.08f));
  s.fill(body);
  s.fill(circle(p, {0.05f, -0.12f}, 0.28f));
}

void horn(Painter& s, Vec2 p) {
  float mouth = box(p, {-0.72f, 0}, {0.14f, 0.14f}, 0.04f);
  float cone = triangle(p, {-0.62f, 0}, {0.3f, 0.62f}, {0.3f, -0.62f}) - 0.03f;
  cone = unite(cone, box(p, {0.26f, 0}, {0.08f, 0.64f}, 0.04f));
  s.fill(unite(mouth, cone));
  s.fill(arc(p, {0.3f, 0}, 0.32f, 0.06f, 0, 0.8f));
  s.fill(arc(p, {0.3f, 0}, 0.56f, 0.06f, 0, 0.75f));
}

void hazard(Painter& s, Vec2 p) {
  Vec2 a{0, 0.86f}, b{-0.9f, -0.7f}, c{0.9f, -0.7f};
  // Adding 0.02 moves the contour inwards before it becomes a stroke, so the band covers distances
  // from -0.10 to 0.06 around the triangle's edge.
  s.fill(std::abs(triangle(p, a, b, c) + 0.02f) - 0.08f);
  Vec2 m = (a + b + c) / 3.f;
  // Scales a corner towards the centroid, here (0, -0.18), so the inner triangle stays concentric
  // with the outer: the top corner moves from y 0.86 to 0.288.
  auto shrink = [&](Vec2 v) { return m + (v - m) * 0.45f; };
  s.fill(std::abs(triangle(p, shrink(a), shrink(b), shrink(c))) - 0.07f);
}

void radio(Painter& s, Vec2 p) {
  float body = box(p, {0, -0.18f}, {0.88f, 0.56f}, 0.14f);
  body = subtract(body, circle(p, {-0.4f, -0.18f}, 0.3f));
  for (int i = 0; i < 3; ++i)
    body = subtract(body, box(p, {0.42f, 0.08f - i * 0.22f}, {0.28f, 0.05f}, 0.04f));
  s.fill(body);
  s.fill(circle(p, {-0.4f, -0.18f}, 0.16f));
  s.fill(segment(p, {0.3f, 0.42f}, {0.72f, 0.9f}, 0.05f));
}

void door(Painter& s, Vec2 p) {
  s.fill(std::abs(box(p, {0, 0}, {0.62f, 0.88f}, 0.1f)) - 0.08f);
  s.fill(box(p, {0, 0}, {0.04f, 0.84f}));
  s.fill(box(p, {-0.31f, 0.3f}, {0.17f, 0.3f}, 0.05f), 1);
  s.fill(box(p, {0.31f, 0.3f}, {0.17f, 0.3f}, 0.05f), 1);
  s.fill(segment(p, {-0.14f, -0.25f}, {-0.14f, -0.05f}, 0.04f));
  s.fill(segment(p, {0.14f, -0.25f}, {0.14f, -0.05f}, 0.04f));
}

void handbrake(Painter& s, Vec2 p) {
  s.fill(ring(p, {0, 0}, 0.56f, 0.08f));
  s.fill(arc(p, {0, 0}, 0.84f, 0.07f, 0, 0.7f));
  // This arc straddles the angle where atan2 jumps from π to -π; arc() wraps the difference, so
  // both halves are drawn.
  s.fill(arc(p, {0, 0}, 0.84f, 0.07f, kPi, 0.7f));
  s.fill(segment(p, {0, 0.3f}, {0, -0.04f}, 0.085f));
  s.fill(circle(p, {0, -0.27f}, 0.09f));
}

void gear(Painter& s, Vec2 p) {
  float sector = 2 * kPi / 8;
  float a = std::atan2(p.y, p.x);
  // Folds the plane into one 45° sector centred on the x axis, so a single box yields all eight
  // teeth: a point at 50° is tested as if it were at 5°.
  float local = std::remainder(a, sector);
  Vec2 q = glm::length(p) * Vec2(std::cos(local), std::sin(local));
  float teeth = box(q, {0.78f, 0}, {0.18f, 0.15f}, 0.04f);
  float cog = unite(circle(p, {0, 0}, 0.66f), teeth);
  s.fill(subtract(cog, circle(p, {0, 0}, 0.26f)));
}

void pause(Painter& s, Vec2 p) {
  s.fill(unite(box(p, {-0.3f, 0}, {0.16f, 0.7f}, 0.08f), box(p, {0.3f, 0}, {0.16f, 0.7f}, 0.08f)));
}

// The star's ten corners: five points on the outer circle, five notches between them.
std::array<Vec2, 10> starCorners() {
  std::array<Vec2, 10> pts;
  for (int i = 0; i < 10; ++i) {
    // Corners go counter-clockwise in 36° steps from straight up. Even indices are points and odd
    // ones notches, which star() relies on when it steps by two.
    float a = kPi / 2 + i * kPi / 5;
    float r = i % 2 ? 0.42f : 0.95f;
    pts[i] = r * Vec2(std::cos(a), std::sin(a));
  }
  return pts;
}

// Five points: the distance to a star polygon built from ten segments' half planes.
void star(Painter& s, Vec2 p) {
  const auto pts = starCorners();
  float d = 1e9f;
  Vec2 c{0, 0};
  // Each point adds two triangles from the centre, one to the notch on either side. (i + 9) % 10
  // is the previous corner without going negative: 9 for i = 0.
  for (int i = 0; i < 10; i += 2) {
    d = std::min(d, triangle(p, c, pts[i], pts[(i + 1) % 10]));
    d = std::min(d, triangle(p, c, pts[(i + 9) % 10], pts[i]));
  }
  // The small growth also closes the seams inside the star. On an edge shared by two triangles d
  // is 0, which alone would give half coverage; with 0.02 off, at a texel size of 1/64, coverage
  // clamps to 1.
  s.fill(d - 0.02f);
}

// The same star drawn as its outline, hollow inside: a star not yet earned reads by its shape.
void starOutline(Painter& s, Vec2 p) {
  const auto pts = starCorners();
  float d = 1e9f;
  // Corners are pulled in to 0.93 to make room for the stroke: a point at 0.95 moves to about
  // 0.88, and its half-width of 0.06 reaches about 0.94. The modulo closes the loop.
  for (int i = 0; i < 10; ++i) d = std::min(d, segment(p, 0.93f * pts[i], 0.93f * pts[(i + 1) % 10], 0.06f));
  s.fill(d);
}

void lock(Painter& s, Vec2 p) {
  // The upper half circle ends at x ±0.4, y 0.18, exactly where the two straight legs begin with
  // the same half-width.
  s.fill(arc(p, {0, 0.18f}, 0.4f, 0.1f, kPi / 2, kPi / 2));
  s.fill(segment(p, {-0.4f, 0.18f}, {-0.4f, -0.1f}, 0.1f));
  s.fill(segment(p, {0.4f, 0.18f}, {0.4f, -0.1f}, 0.1f));
  float body = box(p, {0, -0.42f}, {0.66f, 0.5f}, 0.12f);
  body = subtract(body, unite(circle(p, {0, -0.32f}, 0.13f), segment(p, {0, -0.32f}, {0, -0.62f}, 0.06f)));
  s.fill(body);
}

void check(Painter& s, Vec2 p) {
  s.fill(unite(segment(p, {-0.62f, 0}, {-0.2f, -0.45f}, 0.13f),
               segment(p, {-0.2f, -0.45f}, {0.68f, 0.5f}, 0.13f)));
}

void closeIcon(Painter& s, Vec2 p) {
  s.fill(unite(segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.13f),
               segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.13f)));
}

void home(Painter& s, Vec2 p) {
  float roof = triangle(p, {0, 0.9f}, {-0.9f, 0.05f}, {0.9f, 0.05f}) - 0.04f;
  float house = box(p, {0, -0.38f}, {0.6f, 0.5f}, 0.06f);
  // The doorway reaches down to -0.89, just past the house's bottom at -0.88, so the opening has
  // no sill.
  s.fill(subtract(unite(roof, house), box(p, {0, -0.55f}, {0.18f, 0.34f}, 0.05f)));
}

void restart(Painter& s, Vec2 p) {
  s.fill(arc(p, {0, 0}, 0.62f, 0.12f, -kPi / 6, 2.4f));
  // The arc's counter-clockwise end, at about 107°. It repeats the arc's radius, middle and half
  // angle from the fill above, so those numbers must change together.
  Vec2 tip = 0.62f * Vec2(std::cos(-kPi / 6 + 2.4f), std::sin(-kPi / 6 + 2.4f));
  // The radius turned a quarter counter-clockwise: the tangent, so the arrowhead points onwards
  // along the arc while `side` spreads its base across the stroke.
  Vec2 dir = glm::normalize(Vec2(-tip.y, tip.x));
  Vec2 side = glm::normalize(tip) * 0.32f;
  s.fill(triangle(p, tip + dir * 0.38f, tip + side, tip - side) - 0.02f);
}

void needle(Painter& s, Vec2 p) {
  s.fill(triangle(p, {0, 0.96f}, {-0.2f, -0.3f}, {0.2f, -0.3f}) - 0.03f);
  s.fill(circle(p, {0, -0.45f}, 0.3f), 0.85f);
}

void play(Painter& s, Vec2 p) { s.fill(triangle(p, {0.78f, 0}, {-0.5f, 0.76f}, {-0.5f, -0.76f}) - 0.1f); }

// Sets alpha directly instead of filling a shape. Squaring softens the falloff: 1 at the centre,
// 0.25 at radius 0.5, 0 from radius 1 outwards.
void glow(Painter& s, Vec2 p) {
  float r = glm::length(p);
  s.alpha = std::clamp(1 - r, 0.f, 1.f);
  s.alpha *= s.alpha;
}

// Vertical: opaque at the bottom, transparent at the top (panel shading).
void gradient(Painter& s, Vec2 p) { s.alpha = std::clamp(0.5f - p.y * 0.5f, 0.f, 1.f); }

// The table drives both packing order and names. Names must be unique, since a lookup returns the
// first match, and "white" must stay because find() falls back to it.
const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> all = {
      {"wheel", 256, 256, {}, wheel},
      {"white", 8, 8, {}, [](Painter& s, Vec2) { s.alpha = 1; }},
      {"circle",
       128,
       128,
       {},
       [](Painter& s, Vec2 p) {
         s.fill(circle(p, {0, 0}, 0.96f));
       }},
      {"ring",
       128,
       128,
       {},
       [](Painter& s, Vec2 p) {
         s.fill(ring(p, {0, 0}, 0.85f, 0.11f));
       }},
      {"rounded",
       64,
       64,
       {28, 28, 28, 28},
       [](Painter& s, Vec2 p) {
         // A radius of 0.75 is 24 texels on this 64-texel sprite. It stays inside the 28-texel
         // border, so the parts that stretch hold only straight edges.
         s.fill(box(p, {0, 0}, {1, 1}, 0.75f));
       }},
      {"rounded-outline",
       64,
       64,
       {28, 28, 28, 28},
       [](Painter& s, Vec2 p) {
         // The stroke is centred on 0.955 with half-width 0.045, so its outer side lands on the
         // sprite's edge at 1.
         s.fill(std::abs(box(p, {0, 0}, {0.955f, 0.955f}, 0.72f)) - 0.045f);
       }},
      {"pedal", 96, 160, {}, pedal},
      {"arrow-left", 128, 128, {}, [](Painter& s, Vec2 p) { arrowHead(s, p, -1); }},
      {"arrow-right", 128, 128, {}, [](Painter& s, Vec2 p) { arrowHead(s, p, 1); }},
      {"fuel", 128, 128, {}, fuel},
      {"pause", 128, 128, {}, pause},
      {"camera", 128, 128, {}, camera},
      {"horn", 128, 128, {}, horn},
      {"indicator-left", 128, 128, {}, [](Painter& s, Vec2 p) { indicator(s, p, -1); }},
      {"indicator-right", 128, 128, {}, [](Painter& s, Vec2 p) { indicator(s, p, 1); }},
      {"hazard", 128, 128, {}, hazard},
      {"radio", 128, 128, {}, radio},
      {"door", 128, 128, {}, door},
      {"handbrake", 128, 128, {}, handbrake},
      {"gear", 128, 128, {}, gear},
      {"star", 128, 128, {}, star},
      {"star-outline", 128, 128, {}, starOutline},
      {"lock", 128, 128, {}, lock},
      {"check", 128, 128, {}, check},
      {"close", 128, 128, {}, closeIcon},
      {"home", 128, 128, {}, home},
      {"restart", 128, 128, {}, restart},
      {"needle", 64, 128, {}, needle},
      {"play", 128, 128, {}, play},
      {"glow", 128, 128, {}, glow},
      {"gradient", 16, 64, {}, gradient},
  };
  return all;
}

void paintInto(UiTexture& tex, int x0, int y0, const Recipe& r) {
  // Scaling both axes by the shorter side keeps shapes undistorted. A 96×160 sprite has half = 48,
  // so x spans ±1 and y about ±1.67.
  float half = std::min(r.w, r.h) * 0.5f;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      // Texel centre in shape space, y up.
      Vec2 p{(x + 0.5f - r.w * 0.5f) / half, (r.h * 0.5f - (y + 0.5f)) / half};
      // A new Painter starts at grey 1 and alpha 0, so a texel no shape covers is stored as
      // transparent white, the same as the atlas background.
      Painter s;
      // One texel in shape units, which makes an edge's coverage ramp one texel wide whatever the
      // sprite's size.
      s.px = 1 / half;
      r.paint(s, p);
      uint8_t* out = &tex.rgba[((y0 + y) * tex.width + x0 + x) * 4];
      // Rounding rather than truncating matters: full white must be stored as exactly 255, because
      // solidOf and lookOf compare for equality.
      auto g = static_cast<uint8_t>(std::lround(std::clamp(s.grey, 0.f, 1.f) * 255));
      out[0] = out[1] = out[2] = g;
      out[3] = static_cast<uint8_t>(std::lround(std::clamp(s.alpha, 0.f, 1.f) * 255));
    }
}

// The alpha of the texels the sprite's uv spans, row 0 at the top.
std::vector<uint8_t> alphaOf(const UiTexture& tex, const UiRect& uv, int& w, int& h) {
  // uv holds texel edges divided by the atlas size, so rounding recovers the whole numbers. w and
  // h are outputs, which solidOf then takes as given.
  int x0 = int(std::lround(uv.min.x * tex.width)), y0 = int(std::lround(uv.min.y * tex.height));
  w = int(std::lround(uv.max.x * tex.width)) - x0, h = int(std::lround(uv.max.y * tex.height)) - y0;
  std::vector<uint8_t> alpha(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      alpha[size_t(y) * w + x] = tex.rgba[(size_t(y0 + y) * tex.width + x0 + x) * 4 + 3];
  return alpha;
}

// 1 where a texel of the sprite is opaque white, row 0 at the top.
std::vector<uint8_t> solidOf(const UiTexture& tex, const UiRect& uv, int w, int h) {
  int x0 = int(std::lround(uv.min.x * tex.width)), y0 = int(std::lround(uv.min.y * tex.height));
  std::vector<uint8_t> solid(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &tex.rgba[(size_t(y0 + y) * tex.width + x0 + x) * 4];
      // Colour counts as well as alpha: an opaque grey texel, such as a wheel spoke, must still be
      // drawn from the texture.
      solid[size_t(y) * w + x] = p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
    }
  return solid;
}

// What the bilinear filter finds anywhere over [x0, x1] × [y0, y1] (atlas texels, y down): it
// reaches the texels whose centres lie within one texel, taken here with half a texel to spare.
SpriteLook lookOf(const UiTexture& tex, float x0, float y0, float x1, float y1) {
  // An empty part shows nothing. planSlices depends on this for the zero-width cells that an edge
  // of 0 produces.
  if (x1 <= x0 || y1 <= y0) return SpriteLook::Clear;
  // For x0 = 10 and x1 = 12 this reads texels 9 to 12, one more on each side. The clamps keep the
  // range inside the atlas.
  int ix0 = std::max(int(std::floor(x0)) - 1, 0), ix1 = std::min(int(std::ceil(x1)), tex.width - 1);
  int iy0 = std::max(int(std::floor(y0)) - 1, 0), iy1 = std::min(int(std::ceil(y1)), tex.height - 1);
  bool solid = true, clear = true;
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      const uint8_t* p = &tex.rgba[(size_t(y) * tex.width + x) * 4];
      solid = solid && p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
      clear = clear && p[3] == 0;
      // No texel is both opaque white and transparent, so once both flags are down the part is
      // mixed and the rest need not be read.
      if (!solid && !clear) return SpriteLook::Textured;
    }
  return solid ? SpriteLook::Plain : SpriteLook::Clear;
}

// A sliced sprite's extra cuts: where each border's middle strip, from its shaded outer edge
// inwards, shows one thing (a rounded panel's fill, an outline's empty inside).
void planSlices(Sprite& s, const UiTexture& tex) {
  const float x0 = s.uv.min.x * tex.width, y0 = s.uv.min.y * tex.height, w = s.size.x, h = s.size.y;
  const Vec4 b = s.border;  // left, bottom, right, top
  // A part given by its sides, in texels from the sprite's left and top.
  auto look = [&](float left, float top, float right, float bottom) {
    return lookOf(tex, x0 + left, y0 + top, x0 + right, y0 + bottom);
  };
  // Tries cuts one texel at a time from the outer edge and returns the first beyond which the
  // strip is uniform. The left strip of "rounded" fails at 0, where the filter still reaches the
  // transparent gap, and passes at 1. Returns 0 when no cut helps.
  auto edgeOf = [](float border, auto strip) {
    for (int e = 0; e < int(border); ++e)
      if (strip(float(e)) != SpriteLook::Textured) return float(e);
    return 0.f;
  };
  // Each strip covers only the stretch between the two neighbouring borders, as the corners hold
  // curves that would keep it from being uniform.
  s.edge.x = edgeOf(b.x, [&](float e) { return look(e, b.w, b.x, h - b.y); });
  s.edge.y = edgeOf(b.y, [&](float e) { return look(b.x, h - b.y, w - b.z, h - e); });
  s.edge.z = edgeOf(b.z, [&](float e) { return look(w - b.z, b.w, w - e, h - b.y); });
  s.edge.w = edgeOf(b.w, [&](float e) { return look(b.x, e, w - b.z, b.w); });
  // Must stay in ascending order, as neighbours bound a cell: "rounded" gives 0, 1, 28, 36, 63,
  // 64. An edge of 0 repeats the outer line and makes an empty cell.
  const float xs[6] = {0, s.edge.x, b.x, w - b.z, w - s.edge.z, w};
  const float rows[6] = {h, h - s.edge.y, h - b.y, b.w, s.edge.w, 0};  // bottom up, from the top
  // rows runs from the bottom up while texel y grows downwards, so rows[j + 1] is the top of cell
  // row j and rows[j] its bottom.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) s.cells[size_t(j * 5 + i)] = look(xs[i], rows[j + 1], xs[i + 1], rows[j]);
}

// Splits a convex polygon into triangles around its first point: n points give n - 2 triangles,
// fewer than three give none.
std::vector<Vec2> fan(const std::vector<Vec2>& poly) {
  std::vector<Vec2> tris;
  for (size_t i = 1; i + 1 < poly.size(); ++i) tris.insert(tris.end(), {poly[0], poly[i], poly[i + 1]});
  return tris;
}

void traceOutline(Sprite& s, const UiTexture& tex) {
  // Decided before the slicing branch, so a sliced sprite has this flag set too.
  s.plain = lookOf(tex, s.uv.min.x * tex.width, s.uv.min.y * tex.height, s.uv.max.x * tex.width,
                   s.uv.max.y * tex.height) == SpriteLook::Plain;
  if (s.sliced()) return planSlices(s, tex);  // its cells stretch apart: one outline cannot follow them
  if (s.plain) return;
  int w = 0, h = 0;
  auto alpha = alphaOf(tex, s.uv, w, h);
  s.outline = outlineOf(alpha, w, h);
  // With no outer points the mesh stays empty, which means the whole quad is drawn.
  if (!s.outline.outer.empty()) s.mesh = outlineTriangles(s.outline);
  SpriteCore core = coreOf(s.outline, solidOf(tex, s.uv, w, h), w, h);
  if (core.area <= 0) return;
  // band and core come from the same `around` polygons, so they meet along the core's edge. They
  // replace mesh when drawing and are not added to it.
  s.band = outlineTriangles(core.around);
  s.core = fan(core.around.inner);
  s.coreArea = core.area;
}

}  // namespace

std::vector<std::string> spriteNames() {
  std::vector<std::string> names;
  for (auto& r : recipes()) names.push_back(r.name);
  return names;
}

SpriteAtlas::SpriteAtlas() {
  texture_.width = texture_.height = kAtlasSize;
  texture_.rgba.assign(kAtlasSize * kAtlasSize * 4, 0);
  // Background texels are white with alpha 0. Since alpha is not premultiplied, black ones would
  // darken sprite edges under bilinear filtering.
  for (size_t i = 0; i < texture_.rgba.size(); i += 4)
    texture_.rgba[i] = texture_.rgba[i + 1] = texture_.rgba[i + 2] = 255;
  texture_.version = 1;
  // Shelf packing in recipe order (the tall wheel first).
  int x = kPad, y = kPad, rowH = 0;
  for (auto& r : recipes()) {
    // Starts a new shelf when the sprite and its padding would pass the right edge. "arrow-right"
    // at x = 890 ends at 1020 with padding and fits; "fuel" would need 1150, so it moves to x = 2,
    // y = 2 + 256 + 2 = 260.
    if (x + r.w + kPad > kAtlasSize) {
      x = kPad;
      y += rowH + kPad;
      rowH = 0;
    }
    paintInto(texture_, x, y, r);
    Sprite s;
    s.name = r.name;
    s.size = {r.w, r.h};
    s.border = r.border;
    float inv = 1.f / kAtlasSize;
    s.uv = {Vec2(x, y) * inv, Vec2(x + r.w, y + r.h) * inv};
    // The uv is inset by two texels so that filtering stays on white: of its texels 0 to 7, lookOf
    // reads 1 to 6, and the sprite qualifies as plain.
    if (s.name == "white") s.uv = {Vec2(x + 2, y + 2) * inv, Vec2(x + r.w - 2, y + r.h - 2) * inv};
    // Needs the painted texels as well as uv and border, so it comes after all of them are set.
    traceOutline(s, texture_);
    sprites_.push_back(s);
    x += r.w + kPad;
    rowH = std::max(rowH, r.h);
  }
}

const SpriteAtlas& SpriteAtlas::shared() {
  static const SpriteAtlas atlas;
  return atlas;
}

bool SpriteAtlas::has(const std::string& name) const {
  for (auto& s : sprites_)
    if (s.name == name) return true;
  return false;
}

// The reference stays valid as long as the atlas, whose list is not changed after construction.
const Sprite& SpriteAtlas::find(const std::string& name) const {
  for (auto& s : sprites_)
    if (s.name == name) return s;
  static std::map<std::string, bool> warned;
  // Remembers each unknown name so that a widget asking for it every frame logs a single warning.
  if (!warned[name]) {
    warned[name] = true;
    logWarning("ui: no sprite named \"" + name + "\", drawing white");
  }
  // This call ends only because the recipes include "white"; without that entry it would recurse
  // forever.
  return find("white");
}

}  // namespace gs
