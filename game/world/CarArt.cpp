// Car bodies as side silhouettes drawn out over the car's width: a lower body with a sloping
// bonnet, a glass cabin with painted pillars and roof, dark arches and bumpers; the jeep, van and
// pickup add their spare wheel, cargo box or open bed.
#include "game/world/CarArt.h"

#include <map>
#include <utility>

#include "game/world/MeshShapes.h"
#include "game/world/TownBuilderParts.h"

namespace carart {
namespace {

using gs::Mat4;
using gs::MeshData;
using gs::Vec2;
using gs::Vec3;
using gs::Vec4;
using meshshapes::prism;
using meshshapes::sideView;

constexpr const char* kPaints[] = {"#b3262b", "#2f5fa8", "#e8e4da", "#3d6b3a",
                                   "#d9a420", "#4a4a50", "#7a3e8c"};
constexpr int kPaintCount = static_cast<int>(std::size(kPaints));

// The bodies that fit each footprint of kShapes, in its order.
constexpr Body kFits[kShapeCount][2] = {
    {Body::Hatchback, Body::Jeep}, {Body::Saloon, Body::Estate}, {Body::Van, Body::Pickup}};

const Vec4 kGlass{0.3f, 0.36f, 0.42f, 1}, kDark{0.1f, 0.1f, 0.11f, 1}, kPaint{1, 1, 1, 1};

// Where the cabin stands along the car (z forward from the centre): the feet of its back and of
// the windscreen on the body, and the two ends of the roof.
struct Cabin {
  float rearFoot, rearTop, frontTop, frontFoot;
};

Cabin cabinOf(const CarShape& s, Body body) {
  const float h = s.length * 0.5f;
  switch (body) {
    case Body::Hatchback:
      return {-h + 0.15f, -h + 0.45f, h - 1.75f, h - 1.15f};
    case Body::Jeep:
      return {-h + 0.12f, -h + 0.15f, h - 1.3f, h - 1.05f};
    case Body::Saloon:
      return {-h + 0.85f, -h + 1.3f, h - 1.95f, h - 1.35f};
    case Body::Estate:
      return {-h + 0.15f, -h + 0.3f, h - 1.95f, h - 1.35f};
    case Body::Van:
      return {h - 1.75f, h - 1.75f, h - 1.25f, h - 0.75f};
    case Body::Pickup:
      return {-0.35f, -0.3f, h - 1.85f, h - 1.4f};
  }
  return {-h, -h, h, h};
}

// A side-view profile drawn out across the car between x0 and x1.
void side(MeshData& m, const std::vector<Vec2>& zy, float x0, float x1, const Vec4& c) {
  prism(m, zy, x0, x1, c, sideView());
}

void build(MeshData& m, const CarShape& s, Body body) {
  const float h = s.length * 0.5f, w = s.width * 0.5f, base = s.wheelRadius * 0.9f;
  const float top = base + s.bodyHeight, roof = top + s.cabinHeight, r = s.wheelRadius;
  const Cabin c = cabinOf(s, body);
  const bool boxy = body == Body::Jeep || body == Body::Van;
  // The lower body: the bonnet falls towards the nose, a boot or tail a little at the back.
  const float nose = boxy ? 0.06f : 0.16f, tail = body == Body::Saloon ? 0.06f : 0.02f;
  side(m, {{-h, base}, {h, base + 0.04f}, {h, top - nose}, {c.frontFoot, top}, {-h, top - tail}}, -w, w,
       kPaint);
  // The cabin's glass, a little in from the sides, under a painted roof.
  const float gw = w - 0.06f;
  side(m, {{c.rearFoot, top}, {c.frontFoot, top}, {c.frontTop, roof - 0.04f}, {c.rearTop, roof - 0.04f}}, -gw,
       gw, kGlass);
  side(m,
       {{c.rearTop - 0.02f, roof - 0.05f},
        {c.frontTop + 0.02f, roof - 0.05f},
        {c.frontTop, roof},
        {c.rearTop, roof}},
       -gw - 0.01f, gw + 0.01f, kPaint);
  // Pillars: the windscreen's, the middle and the back ones.
  const float mid = (c.rearFoot + c.frontFoot) * 0.5f, midTop = (c.rearTop + c.frontTop) * 0.5f;
  for (float e : {-1.0f, 1.0f}) {
    float x = e * (gw + 0.005f);
    meshshapes::bar(m, {x, top, c.frontFoot}, {x, roof - 0.03f, c.frontTop}, 0.03f, 0.07f, kPaint);
    meshshapes::bar(m, {x, top, mid}, {x, roof - 0.03f, midTop}, 0.03f, 0.08f, kPaint);
    meshshapes::bar(m, {x, top, c.rearFoot}, {x, roof - 0.03f, c.rearTop}, 0.03f, 0.1f, kPaint);
    // A door mirror by the windscreen's foot.
    m.append(gs::mesh::box({0.08f, 0.08f, 0.12f}, kDark),
             glm::translate(Mat4(1), Vec3(e * (w + 0.04f), top + 0.08f, c.frontFoot - 0.1f)));
  }
  // Arches over the wheels and the bumpers.
  for (float z : {0.31f * s.length, -0.31f * s.length})
    m.append(gs::mesh::box({s.width + 0.02f, 0.06f, 2 * r + 0.16f}, kDark),
             glm::translate(Mat4(1), Vec3(0, 2 * r + 0.02f, z)));
  for (float e : {-1.0f, 1.0f})
    m.append(gs::mesh::box({s.width + 0.04f, 0.14f, 0.12f}, kDark),
             glm::translate(Mat4(1), Vec3(0, base + 0.12f, e * (h + 0.02f))));
  switch (body) {
    case Body::Van:  // the cargo box behind the cab
      side(m, {{-h, top}, {c.rearFoot, top}, {c.rearFoot, roof}, {-h, roof}}, -w + 0.02f, w - 0.02f, kPaint);
      break;
    case Body::Pickup: {  // the open bed: a dark floor between painted sides and a tailgate
      float len = c.rearFoot - 0.05f + h, zc = (c.rearFoot - 0.05f - h) * 0.5f;
      m.append(gs::mesh::box({s.width - 0.16f, 0.02f, len}, kDark),
               glm::translate(Mat4(1), Vec3(0, top + 0.01f, zc)));
      for (float e : {-1.0f, 1.0f})
        m.append(gs::mesh::box({0.06f, 0.16f, len}, kPaint),
                 glm::translate(Mat4(1), Vec3(e * (w - 0.03f), top + 0.08f, zc)));
      m.append(gs::mesh::box({s.width, 0.16f, 0.06f}, kPaint),
               glm::translate(Mat4(1), Vec3(0, top + 0.08f, -h + 0.03f)));
      break;
    }
    case Body::Jeep: {  // a spare wheel on the tail and a guard before the grille
      Mat4 at = glm::translate(Mat4(1), Vec3(0, top - 0.05f, -h - 0.1f)) *
                glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0));
      m.append(gs::mesh::cylinder(r * 0.95f, 0.2f, 10, kDark), at);
      for (float x : {-0.3f, 0.3f})
        meshshapes::bar(m, {x, base + 0.1f, h + 0.12f}, {x, top - 0.05f, h + 0.06f}, 0.05f, 0.05f, kDark);
      break;
    }
    default:
      break;
  }
}

}  // namespace

CarLook carLook(int index, uint32_t draw) {
  const int i = std::max(index, 0), shape = i % kShapeCount;
  const Body body = kFits[shape][(static_cast<uint32_t>(i / kShapeCount) + (draw >> 8)) % 2];
  const uint32_t paint = (static_cast<uint32_t>(i * 5 + i / 3) + draw) % kPaintCount;
  return {&kShapes[shape], body, townbuild::colour(kPaints[paint])};
}

gs::MeshPtr carBodyMesh(const CarShape& s, Body body) {
  static std::map<std::pair<const CarShape*, Body>, gs::MeshPtr> cache;
  auto& shared = cache[{&s, body}];
  if (shared) return shared;
  auto m = std::make_shared<MeshData>();
  build(*m, s, body);
  m->recomputeBounds();
  return shared = m;
}

gs::MeshPtr carTrimMesh(const CarShape& s, Body body) {
  static std::map<std::pair<const CarShape*, Body>, gs::MeshPtr> cache;
  auto& shared = cache[{&s, body}];
  if (shared) return shared;
  auto m = std::make_shared<MeshData>();
  const float h = s.length * 0.5f, y = s.wheelRadius * 0.9f + s.bodyHeight * 0.55f;
  const bool round = body == Body::Jeep;
  for (float e : {-1.0f, 1.0f}) {
    float x = e * s.width * 0.33f;
    if (round)
      m->append(gs::mesh::cylinder(0.1f, 0.06f, 8, {1, 0.97f, 0.8f, 1}),
                glm::translate(Mat4(1), Vec3(x, y, h + 0.01f)) *
                    glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0)));
    else
      m->append(gs::mesh::box({0.36f, 0.14f, 0.06f}, {1, 0.97f, 0.8f, 1}),
                glm::translate(Mat4(1), Vec3(x, y, h)));
    m->append(gs::mesh::box({0.1f, 0.08f, 0.06f}, {0.95f, 0.55f, 0.1f, 1}),
              glm::translate(Mat4(1), Vec3(e * s.width * 0.45f, y, h)));
    m->append(gs::mesh::box({0.3f, 0.14f, 0.06f}, {0.85f, 0.08f, 0.06f, 1}),
              glm::translate(Mat4(1), Vec3(x, y, -h)));
  }
  m->append(gs::mesh::box({s.width * 0.36f, 0.12f, 0.04f}, {0.2f, 0.2f, 0.21f, 1}),
            glm::translate(Mat4(1), Vec3(0, y, h + 0.01f)));
  m->recomputeBounds();
  return shared = m;
}

}  // namespace carart
