// The buses' shells: a rounded roof over a band of windows, lower panels cut round the doors and
// the wheel arches, and a front and back that tell the four styles apart. The side windows are
// glazed with a tinted strip at the top and left clear below it, so the seats and the seated
// passengers show from outside while the cockpit looks out through an open windscreen.
#include "game/world/BusBody.h"

#include <algorithm>
#include <cmath>

#include "game/world/MeshShapes.h"
#include "game/world/TownBuilderParts.h"

namespace busart {
namespace {

using gs::Mat4;
using gs::MeshData;
using gs::Vec2;
using gs::Vec3;
using gs::Vec4;

constexpr float kPi = 3.14159265f;

// What sets one style's silhouette apart.
struct Style {
  float lean;        // the windscreen's top lies this far behind its foot, m
  float nose;        // a bonnet this long ahead of the windscreen (minibus), m
  float bonnetY;     // the bonnet's top, m over the ground
  float roofRound;   // radius of the roof's edges, m
  float roofBand;    // depth of the roof band over the windows, m
  float pillarStep;  // window bays, m
  bool darkPillars;  // the glazing reads as one dark band (coach)
  bool splitScreen;  // a pillar down the middle of the windscreen
  bool grilles;      // bars over the windows (army)
  bool roofPod;      // an air-conditioning pod on the roof (city)
  bool rabbitEars;   // mirrors on arms from the roof's front corners
  bool roundLamps;
  Vec4 seat;
};

Style styleOf(const BusData& b) {
  const Vec4 red{0.55f, 0.18f, 0.14f, 1}, blue{0.22f, 0.27f, 0.4f, 1}, olive{0.33f, 0.36f, 0.22f, 1},
      brown{0.45f, 0.3f, 0.18f, 1};
  if (b.style == "minibus")
    return {0.5f, 0.4f, 1.2f, 0.32f, 0.34f, 1.05f, false, false, false, false, false, true, brown};
  if (b.style == "coach")
    return {0.35f, 0, 0, 0.28f, 0.32f, 1.5f, true, false, false, false, true, false, blue};
  if (b.style == "army")
    return {0.04f, 0, 0, 0.12f, 0.45f, 1.2f, false, true, true, false, false, true, olive};
  return {0.08f, 0, 0, 0.22f, 0.38f, 1.25f, false, true, false, true, true, false, red};
}

struct Shell {
  const BusData& b;
  Style st;
  MeshData mesh;
  Vec4 body, stripe, glass, dark{0.09f, 0.09f, 0.1f, 1}, chrome{0.62f, 0.63f, 0.62f, 1};
  float halfL = 0, halfW = 0, windowTop = 0;

  void box(const Vec3& centre, const Vec3& size, const Vec4& c) {
    mesh.append(gs::mesh::box(size, c), glm::translate(Mat4(1), centre));
  }
  // A bar of square-ish section w x d from a to b.
  void bar(const Vec3& a, const Vec3& b, float w, float d, const Vec4& c) {
    meshshapes::bar(mesh, a, b, w, d, c);
  }
  // A disc facing along +z (a lamp, a gauge), radius r, depth d.
  void disc(const Vec3& at, float r, float d, const Vec4& c, int segments = 10, const Mat4& turn = Mat4(1)) {
    Mat4 m = glm::translate(Mat4(1), at) * turn * glm::rotate(Mat4(1), kPi / 2, Vec3(1, 0, 0));
    mesh.append(gs::mesh::cylinder(r, d, segments, c), m);
  }
  // A convex profile in x-y (counter-clockwise seen from the front) drawn out from z0 to z1.
  void prism(const std::vector<Vec2>& p, float z0, float z1, const Vec4& c) {
    meshshapes::prism(mesh, p, z0, z1, c);
  }
  // The windscreen's foot: the front of the body under it, and the height it starts at.
  float footZ() const { return halfL - st.nose; }
  float footY() const { return st.nose > 0 ? st.bonnetY : kWaistY; }
};

bool inDoor(const BusData& b, float side, float z0, float z1, float margin = 0) {
  for (const auto& d : b.doors)
    if ((d.side == "right") == (side > 0) && z1 > d.pos.z - d.width * 0.5f - margin &&
        z0 < d.pos.z + d.width * 0.5f + margin)
      return true;
  return false;
}

float archTop(const BusData& b) { return b.wheelRadius * 2 + 0.1f; }
bool overWheel(const BusData& b, float z0, float z1) {
  for (float w : {b.wheelbase * 0.5f, -b.wheelbase * 0.5f})
    if (z1 > w - b.wheelRadius - 0.12f && z0 < w + b.wheelRadius + 0.12f) return true;
  return false;
}

// One side: lower panels cut round the doors and arches, the stripe, the window band.
void side(Shell& s, float sd) {
  const BusData& b = s.b;
  const float x = sd * (s.halfW - 0.04f), step = 0.25f;
  for (float z = -s.halfL; z < s.halfL - 0.01f; z += step) {
    float z1 = std::min(z + step, s.halfL), zc = (z + z1) * 0.5f, len = z1 - z;
    if (inDoor(b, sd, z, z1)) continue;
    float bottom = overWheel(b, z, z1) ? archTop(b) : kSkirtY;
    float top = zc > s.footZ() ? s.st.bonnetY : kWaistY;
    s.box({x, (bottom + top) * 0.5f, zc}, {0.08f, top - bottom, len}, s.body);
    if (top > 1.2f) s.box({x + sd * 0.02f, 1.12f, zc}, {0.05f, 0.14f, len}, s.stripe);
    if (bottom > kSkirtY)
      s.box({x + sd * 0.03f, bottom + 0.03f, zc}, {0.06f, 0.06f, len}, s.dark);  // arch lip
  }
  // The window band: a dark sill, a tinted sun strip under the roof, pillars between the bays.
  const float band = s.windowTop - kWaistY, strip = band * 0.32f;
  const float front = s.footZ() - s.st.lean - 0.05f;
  const Vec4 pillar = s.st.darkPillars ? s.dark : s.body;
  for (float z = -s.halfL + 0.05f; z < front; z += step) {
    float z1 = std::min(z + step, front), zc = (z + z1) * 0.5f;
    if (inDoor(b, sd, z, z1)) continue;
    s.box({x * 0.995f, s.windowTop - strip * 0.5f, zc}, {0.03f, strip, z1 - z}, s.glass);
    s.box({x, kWaistY + 0.03f, zc}, {0.1f, 0.06f, z1 - z}, s.dark);
  }
  for (float z = -s.halfL + 0.06f; z < front; z += s.st.pillarStep)
    if (!inDoor(b, sd, z - 0.06f, z + 0.06f))
      s.box({x, (kWaistY + s.windowTop) * 0.5f, z}, {0.09f, band, 0.11f}, pillar);
  if (s.st.grilles)
    for (float z = -s.halfL + 0.2f; z < front; z += 0.22f)
      if (!inDoor(b, sd, z - 0.03f, z + 0.03f))
        s.box({x + sd * 0.05f, (kWaistY + s.windowTop) * 0.5f, z}, {0.03f, band, 0.03f}, s.dark);
  // Door frames: posts each side of the opening and a header over it.
  for (const auto& d : b.doors) {
    if ((d.side == "right") != (sd > 0)) continue;
    for (float e : {-1.0f, 1.0f})
      s.box({x, (kSkirtY + s.windowTop) * 0.5f, d.pos.z + e * (d.width * 0.5f + 0.04f)},
            {0.1f, s.windowTop - kSkirtY, 0.08f}, s.dark);
    float doorTop = d.pos.y + d.height * 0.5f;
    s.box({x, (doorTop + s.windowTop) * 0.5f, d.pos.z}, {0.08f, s.windowTop - doorTop, d.width + 0.1f},
          s.body);
  }
}

// The roof: a rounded profile from the back to the windscreen's top, with its extras.
void roof(Shell& s) {
  const float w = s.halfW, r = s.st.roofRound, y0 = s.windowTop, h = s.b.height;
  std::vector<Vec2> p = {{-w, y0}, {w, y0}};
  for (int i = 0; i <= 3; ++i) {
    float a = kPi / 2 * static_cast<float>(i) / 3;
    p.push_back({w - r + r * std::cos(a), h - r + r * std::sin(a)});
  }
  for (int i = 0; i <= 3; ++i) {
    float a = kPi / 2 + kPi / 2 * static_cast<float>(i) / 3;
    p.push_back({-w + r + r * std::cos(a), h - r + r * std::sin(a)});
  }
  const float front = s.footZ() - s.st.lean;
  s.prism(p, -s.halfL, front, s.body * Vec4(1.08f, 1.08f, 1.08f, 1));
  // The destination board on the roof's front, amber letters on black.
  float by = (y0 + h) * 0.5f - 0.02f;
  s.box({0, by, front + 0.01f}, {s.b.width * 0.62f, 0.22f, 0.04f}, s.dark);
  for (int i = 0; i < 7; ++i)
    s.box({(static_cast<float>(i) - 3) * s.b.width * 0.075f, by, front + 0.035f},
          {s.b.width * 0.05f, 0.1f + 0.03f * static_cast<float>(i % 2), 0.02f}, {1, 0.7f, 0.15f, 1});
  if (s.st.roofPod) {
    std::vector<Vec2> pod = {{-0.7f, h}, {0.7f, h}, {0.6f, h + 0.22f}, {-0.6f, h + 0.22f}};
    s.prism(pod, -1.2f, 0.6f, {0.8f, 0.8f, 0.78f, 1});
  }
  if (s.st.grilles) {  // a hatch and a rack on the army bus
    s.box({0, h + 0.04f, -0.8f}, {0.8f, 0.08f, 0.8f}, s.body * Vec4(0.8f, 0.8f, 0.8f, 1));
    for (float x : {-0.42f, 0.42f})
      s.box({x * s.b.width, h + 0.12f, -s.halfL * 0.45f}, {0.05f, 0.05f, s.halfL}, s.dark);
    for (int i = 0; i < 5; ++i)
      s.box({0, h + 0.12f, -s.halfL * 0.45f + (static_cast<float>(i) - 2) * s.halfL * 0.22f},
            {s.b.width * 0.86f, 0.04f, 0.05f}, s.dark);
  }
}

// The front: panel, grille, lamps, bumper, windscreen pillars, wipers, mirrors.
void front(Shell& s) {
  const BusData& b = s.b;
  const float w = b.width, fz = s.halfL, fy = s.footY();
  s.box({0, (kSkirtY + fy) * 0.5f, fz - 0.04f}, {w, fy - kSkirtY, 0.08f}, s.body);
  if (s.st.nose > 0) {  // the bonnet, falling a little towards the front
    std::vector<Vec2> top = {
        {-w * 0.5f, fy - 0.08f}, {w * 0.5f, fy - 0.08f}, {w * 0.5f - 0.1f, fy}, {-w * 0.5f + 0.1f, fy}};
    s.prism(top, s.footZ() - 0.02f, fz, s.body);
  }
  s.box({0, 0.75f, fz + 0.005f}, {w * 0.42f, 0.3f, 0.04f}, s.dark);  // grille
  for (int i = 0; i < 4; ++i)
    s.box({0, 0.65f + 0.06f * static_cast<float>(i), fz + 0.03f}, {w * 0.4f, 0.02f, 0.02f}, s.chrome);
  for (float e : {-1.0f, 1.0f}) {
    float lx = e * (w * 0.5f - 0.32f);
    if (s.st.roundLamps) {
      s.disc({lx, 0.82f, fz + 0.02f}, 0.13f, 0.05f, s.chrome);
      s.disc({lx, 0.82f, fz + 0.04f}, 0.1f, 0.03f, {1, 0.97f, 0.85f, 1});
    } else {
      s.box({lx, 0.8f, fz + 0.01f}, {0.42f, 0.16f, 0.04f}, s.chrome);
      s.box({lx, 0.8f, fz + 0.025f}, {0.36f, 0.11f, 0.03f}, {1, 0.97f, 0.85f, 1});
    }
    s.box({e * (w * 0.5f - 0.1f), 0.8f, fz + 0.02f}, {0.1f, 0.1f, 0.04f}, {0.9f, 0.55f, 0.1f, 1});
  }
  float bumperH = s.st.grilles ? 0.3f : 0.24f;
  s.box({0, 0.42f, fz + 0.08f}, {w + 0.04f, bumperH, 0.16f}, s.dark);
  if (s.st.grilles)  // a brush guard
    for (float x = -0.45f; x <= 0.46f; x += 0.15f)
      s.bar({x * w, 0.55f, fz + 0.18f}, {x * w, 1.2f, fz + 0.1f}, 0.05f, 0.05f, s.dark);
  // Windscreen pillars leaning back to the roof, wipers at the foot, a split for some styles.
  const float topZ = s.footZ() - s.st.lean;
  for (float e : {-1.0f, 1.0f}) {
    float px = e * (s.halfW - 0.06f);
    s.bar({px, fy, s.footZ() - 0.04f}, {px, s.windowTop, topZ - 0.04f}, 0.12f, 0.1f,
          s.st.darkPillars ? s.dark : s.body);
    s.bar({e * w * 0.06f, fy + 0.03f, s.footZ() - 0.01f}, {e * w * 0.36f, fy + 0.07f, s.footZ() - 0.02f},
          0.02f, 0.015f, s.dark);
  }
  s.box({0, fy - 0.02f, s.footZ() - 0.04f}, {w, 0.06f, 0.1f}, s.dark);  // the screen's lower seal
  if (s.st.splitScreen)
    s.bar({0, fy, s.footZ() - 0.04f}, {0, s.windowTop, topZ - 0.04f}, 0.05f, 0.05f, s.dark);
}

// Mirrors: on arms from the roof's front corners hanging before the screen, or on the windscreen
// pillars' feet; they stand out beside the body, so they are a mesh of their own.
struct MirrorArm {
  Vec3 root, head;
};
MirrorArm mirrorArm(const Shell& s, float e) {
  const float fz = s.halfL, fy = s.footY(), topZ = s.footZ() - s.st.lean;
  if (s.st.rabbitEars)
    return {{e * (s.halfW - 0.05f), s.windowTop - 0.05f, topZ},
            {e * (s.halfW + 0.12f), s.windowTop - 0.25f, fz + 0.3f}};
  return {{e * s.halfW, fy + 0.15f, s.footZ() - 0.15f},
          {e * (s.halfW + 0.25f), fy + 0.35f, s.footZ() - 0.05f}};
}

void mirrors(Shell& s) {
  for (float e : {-1.0f, 1.0f}) {
    const auto [root, head] = mirrorArm(s, e);
    s.bar(root, head, 0.035f, 0.035f, s.dark);
    s.box(head - Vec3(0, 0.12f, 0), {0.1f, 0.34f, 0.22f}, s.dark);
    s.box(head - Vec3(0, 0.12f, 0.012f), {0.08f, 0.3f, 0.2f}, {0.55f, 0.62f, 0.68f, 1});
  }
}

// The back: panel, window, engine grille, lamps, bumper, and the army bus's spare wheel.
void back(Shell& s) {
  const BusData& b = s.b;
  const float w = b.width, z = -s.halfL;
  s.box({0, (kSkirtY + kWaistY) * 0.5f, z + 0.04f}, {w, kWaistY - kSkirtY, 0.08f}, s.body);
  s.box({0, (kWaistY + s.windowTop) * 0.5f, z + 0.03f}, {w - 0.24f, s.windowTop - kWaistY, 0.03f}, s.glass);
  for (float e : {-1.0f, 1.0f})
    s.box({e * (w * 0.5f - 0.06f), (kWaistY + s.windowTop) * 0.5f, z + 0.04f},
          {0.12f, s.windowTop - kWaistY, 0.08f}, s.body);
  s.box({0, 1.0f, z - 0.005f}, {w * 0.5f, 0.4f, 0.03f}, s.dark);  // engine grille
  for (float e : {-1.0f, 1.0f}) {
    s.box({e * (w * 0.5f - 0.25f), 0.95f, z - 0.01f}, {0.26f, 0.3f, 0.04f}, {0.45f, 0.06f, 0.05f, 1});
    s.box({e * (w * 0.5f - 0.25f), 0.74f, z - 0.01f}, {0.26f, 0.1f, 0.04f}, {0.8f, 0.5f, 0.1f, 1});
  }
  s.box({0, 0.42f, z - 0.08f}, {w + 0.04f, 0.24f, 0.16f}, s.dark);
  if (s.st.grilles) {
    float r = b.wheelRadius * 0.85f;
    Mat4 m = glm::translate(Mat4(1), Vec3(w * 0.22f, 1.7f, z - 0.18f)) *
             glm::rotate(Mat4(1), kPi / 2, Vec3(1, 0, 0));
    s.mesh.append(gs::mesh::cylinder(r, 0.25f, 12, s.dark), m);
    s.mesh.append(gs::mesh::cylinder(r * 0.5f, 0.27f, 8, s.body), m);
  }
}

void interior(Shell& s, const Vec3* driver) {
  const BusData& b = s.b;
  const Vec4 frame{0.3f, 0.3f, 0.3f, 1}, steel{0.6f, 0.6f, 0.58f, 1};
  s.box({0, 0.6f, 0}, {b.width - 0.1f, 0.1f, b.length - 0.1f}, {0.25f, 0.24f, 0.22f, 1});  // floor
  for (size_t i = 0; i < b.seats.size(); ++i) {
    Vec3 p = seatPlace(b, i);
    s.box({p.x, p.y - 0.3f, p.z}, {0.08f, 0.5f, 0.08f}, frame);
    s.box({p.x, p.y, p.z}, {kSeatWidth, 0.12f, 0.46f}, s.st.seat);
    s.box({p.x, p.y + 0.35f, p.z - 0.24f}, {kSeatWidth, 0.6f, 0.08f}, s.st.seat);
    s.box({p.x, p.y + 0.68f, p.z - 0.26f}, {kSeatWidth * 0.8f, 0.04f, 0.04f}, steel);  // grab rail
  }
  if (driver) {
    const Vec3 d = *driver;
    s.box({d.x, d.y - 0.08f, d.z}, {0.55f, 0.14f, 0.5f}, {0.15f, 0.15f, 0.15f, 1});
    s.box({d.x, d.y + 0.35f, d.z - 0.28f}, {0.55f, 0.75f, 0.1f}, {0.15f, 0.15f, 0.15f, 1});
    s.box({d.x, d.y - 0.3f, d.z}, {0.3f, 0.4f, 0.3f}, frame);
  }
  // The dashboard under the windscreen: a shelf, and before the wheel a hood over two gauges.
  const float fy = s.footY(), fz = s.footZ();
  const Vec4 dash{0.16f, 0.16f, 0.17f, 1};
  s.box({0, fy - 0.22f, fz - 0.3f}, {b.width - 0.2f, 0.45f, 0.5f}, dash);
  s.box({0, fy + 0.005f, fz - 0.42f}, {b.width - 0.3f, 0.03f, 0.25f}, {0.22f, 0.22f, 0.23f, 1});
  if (!b.hasSteeringWheel) return;
  const Vec3 w = b.steeringWheel;
  const float hoodZ = w.z + 0.3f, hoodY = std::max(fy - 0.05f, w.y - 0.04f);
  s.box({w.x, (fy - 0.3f + hoodY + 0.1f) * 0.5f, hoodZ + 0.06f}, {0.46f, hoodY + 0.4f - fy, 0.22f}, dash);
  s.box({w.x, hoodY + 0.11f, hoodZ + 0.02f}, {0.48f, 0.03f, 0.16f}, dash);  // the hood's brim
  // Faces tilted towards the driver's eyes.
  const Mat4 tilt =
      glm::rotate(Mat4(1), glm::radians(-25.0f), Vec3(1, 0, 0)) * glm::rotate(Mat4(1), kPi, Vec3(0, 1, 0));
  for (float e : {-1.0f, 1.0f}) {
    Vec3 c{w.x + e * 0.12f, hoodY + 0.03f, hoodZ - 0.065f};
    s.disc(c, 0.085f, 0.02f, {0.05f, 0.05f, 0.05f, 1}, 12, tilt);
    s.disc(c - Vec3(0, 0, 0.012f), 0.07f, 0.01f, {0.92f, 0.9f, 0.82f, 1}, 12, tilt);
    Mat4 needle = glm::translate(Mat4(1), c - Vec3(0, 0, 0.02f)) * tilt *
                  glm::rotate(Mat4(1), glm::radians(e * 40.0f), Vec3(0, 0, 1));
    s.mesh.append(gs::mesh::box({0.008f, 0.06f, 0.006f}, {0.85f, 0.1f, 0.05f, 1}),
                  needle * glm::translate(Mat4(1), Vec3(0, 0.025f, 0)));
  }
  for (int i = 0; i < 4; ++i)  // warning lamps between the dials
    s.box({w.x - 0.03f + 0.02f * static_cast<float>(i), hoodY + 0.075f, hoodZ - 0.07f},
          {0.012f, 0.012f, 0.01f}, i % 2 ? Vec4(0.2f, 0.8f, 0.25f, 1) : Vec4(0.95f, 0.6f, 0.1f, 1));
}

Shell shellOf(const BusData& b) {
  Shell s{b,
          styleOf(b),
          {},
          townbuild::colour(b.bodyColour),
          townbuild::colour(b.stripeColour),
          townbuild::colour(b.windowColour)};
  s.halfL = b.length * 0.5f;
  s.halfW = b.width * 0.5f;
  s.windowTop = b.height - s.st.roofBand;
  return s;
}

}  // namespace

MeshData busShell(const BusData& b, const Vec3& driverSeat) {
  Shell s = shellOf(b);
  side(s, 1);
  side(s, -1);
  roof(s);
  front(s);
  back(s);
  interior(s, b.hasDriver ? &driverSeat : nullptr);
  s.mesh.recomputeBounds();
  return std::move(s.mesh);
}

MeshData busMirrors(const BusData& b) {
  Shell s = shellOf(b);
  mirrors(s);
  s.mesh.recomputeBounds();
  return std::move(s.mesh);
}

Vec3 mirrorGlass(const BusData& b, float side) {
  return mirrorArm(shellOf(b), side < 0 ? -1.0f : 1.0f).head - Vec3(0, 0.12f, 0);
}

MeshData steeringWheel(float radius) {
  MeshData m;
  const Vec4 black{0.07f, 0.07f, 0.07f, 1}, grey{0.25f, 0.25f, 0.26f, 1};
  const int n = 20;
  const float seg = 2 * kPi * radius / n + 0.012f;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / n;
    Mat4 at = glm::rotate(Mat4(1), a, Vec3(0, 1, 0)) * glm::translate(Mat4(1), Vec3(0, 0, radius)) *
              glm::rotate(Mat4(1), kPi / 4, Vec3(0, 0, 1));
    m.append(gs::mesh::box({seg, 0.03f, 0.03f}, black), at);
  }
  Mat4 hub = glm::translate(Mat4(1), Vec3(0, 0.02f, 0));
  m.append(gs::mesh::cylinder(0.06f, 0.05f, 12, grey), hub);
  m.append(gs::mesh::cylinder(0.035f, 0.055f, 10, {0.55f, 0.5f, 0.2f, 1}), hub);  // the horn badge
  // Three spokes: left, right and down, dipping a little towards the hub.
  for (float deg : {90.0f, 270.0f, 180.0f}) {
    Mat4 at = glm::rotate(Mat4(1), glm::radians(deg), Vec3(0, 1, 0)) *
              glm::translate(Mat4(1), Vec3(0, 0.01f, radius * 0.5f + 0.02f)) *
              glm::rotate(Mat4(1), glm::radians(-6.0f), Vec3(1, 0, 0));
    m.append(gs::mesh::box({deg == 180.0f ? 0.05f : 0.07f, 0.018f, radius - 0.05f}, grey), at);
  }
  m.recomputeBounds();
  return m;
}

}  // namespace busart
