// Buildings from parts: a body with a plinth, storeys of bays on the street front (windows with
// frames, sills and sometimes shutters or balconies; a door; shop fronts with awnings and sign
// boards on the ground floor), and a roof that suits the kind (flat with a cornice, pitched tiles,
// corrugated sheet). A building's front is its local +z face: the content turns it to the street.
// Far off a building is one box, its walls tinted by the windows and its top in the roof's colour
// (a pitched roof keeps its gable: it is the silhouette).
#include <algorithm>
#include <cmath>

#include "game/world/TownBuilderParts.h"

namespace townbuild {
namespace {

constexpr float kStorey = 3.2f;
const Vec4 kGlass{0.14f, 0.18f, 0.22f, 1};
const Vec4 kFrame{0.9f, 0.88f, 0.82f, 1};
const Vec4 kDoor{0.36f, 0.24f, 0.15f, 1};
const Vec4 kTiles{0.62f, 0.3f, 0.2f, 1};
const Vec4 kSheet{0.5f, 0.53f, 0.5f, 1};
const Vec4 kArmySheet{0.4f, 0.44f, 0.34f, 1};
const Vec4 kAwnings[] = {{0.7f, 0.2f, 0.16f, 1},
                         {0.2f, 0.42f, 0.3f, 1},
                         {0.85f, 0.6f, 0.18f, 1},
                         {0.22f, 0.35f, 0.55f, 1},
                         {0.55f, 0.5f, 0.42f, 1}};
const Vec4 kSigns[] = {{0.12f, 0.25f, 0.45f, 1},
                       {0.75f, 0.12f, 0.1f, 1},
                       {0.95f, 0.85f, 0.3f, 1},
                       {0.1f, 0.35f, 0.2f, 1},
                       {0.92f, 0.9f, 0.85f, 1}};
const Vec4 kShutters[] = {{0.25f, 0.45f, 0.35f, 1}, {0.3f, 0.4f, 0.55f, 1}, {0.5f, 0.32f, 0.2f, 1}};

// A small stable number per building, for the choices the content leaves to the look.
unsigned pick(const Building& b, unsigned salt) {
  auto h = static_cast<unsigned>(std::fabs(b.pos.x * 73.0f + b.pos.y * 151.0f)) * 2654435761u;
  return (h ^ (salt * 40503u)) >> 7;
}

bool pitched(const std::string& kind) {
  return kind == "house" || kind == "barracks" || kind == "messHall" || kind == "chapel" ||
         kind == "garage" || kind == "shed" || kind == "armoury";
}

// A gabled roof over w x d (ridge along x) rising `rise` above its eaves at y = 0; the gable ends
// take the wall colour.
gs::MeshData gableRoof(float w, float d, float rise, const Vec4& roof, const Vec4& wall) {
  gs::MeshData m;
  float x = w * 0.5f + 0.35f, z = d * 0.5f + 0.45f;
  auto slope = [&](float side) {
    Vec3 eaveA(-x, 0, side * z), eaveB(x, 0, side * z), ridgeA(-x, rise, 0), ridgeB(x, rise, 0);
    Vec3 n = glm::normalize(Vec3(0, z, side * rise));
    uint32_t a = m.addVertex(eaveA, n, roof), b = m.addVertex(eaveB, n, roof);
    uint32_t c = m.addVertex(ridgeB, n, roof), e = m.addVertex(ridgeA, n, roof);
    if (side > 0) {
      m.addTriangle(a, b, c), m.addTriangle(a, c, e);
    } else {
      m.addTriangle(a, c, b), m.addTriangle(a, e, c);
    }
  };
  slope(1);
  slope(-1);
  for (float side : {-1.0f, 1.0f}) {
    float gx = side * (w * 0.5f);
    Vec3 n(side, 0, 0);
    uint32_t a = m.addVertex({gx, 0, -d * 0.5f}, n, wall), b = m.addVertex({gx, 0, d * 0.5f}, n, wall);
    uint32_t c = m.addVertex({gx, rise * (d * 0.5f) / z, 0}, n, wall);
    side > 0 ? m.addTriangle(a, c, b) : m.addTriangle(a, b, c);
  }
  m.recomputeBounds();
  return m;
}

struct Facade {
  const Building& b;
  gs::Mat4 model;
  MeshBatch& detail;
  void box(const Vec3& at, const Vec3& size, const Vec4& c) const {
    detail.add(gs::mesh::box(size, c), model * glm::translate(gs::Mat4(1), at), false);
  }
  // A flat panel facing the street (4 vertices where a thin box takes 24): glass, frames, doors.
  void panel(const Vec3& at, float w, float h, const Vec4& c) const {
    detail.add(gs::mesh::plane(w, h, c),
               model * glm::translate(gs::Mat4(1), at) *
                   glm::rotate(gs::Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0)),
               false);
  }
  float front() const { return b.size.y * 0.5f; }
};

void window(const Facade& f, float x, float y, float w, float h, const Vec4* shutter) {
  float z = f.front();
  f.panel({x, y, z + 0.03f}, w + 0.24f, h + 0.24f, kFrame);
  f.panel({x, y, z + 0.06f}, w, h, kGlass);
  // The sill's lit front edge, standing a little proud of the wall.
  f.panel({x, y - h * 0.5f - 0.16f, z + 0.12f}, w + 0.4f, 0.14f, kFrame * Vec4(0.92f, 0.92f, 0.92f, 1));
  if (!shutter) return;
  for (float s : {-1.0f, 1.0f}) f.panel({x + s * (w * 0.5f + 0.38f), y, z + 0.05f}, 0.5f, h + 0.1f, *shutter);
}

void shopFront(const Facade& f, float x, float bw, unsigned k) {
  float z = f.front();
  f.panel({x, 1.35f, z + 0.04f}, bw - 0.7f, 2.5f, kGlass);
  f.box({x, 2.75f, z + 0.05f}, {bw - 0.4f, 0.22f, 0.1f}, kFrame);
  // A sloped canvas awning over the footpath.
  gs::Mat4 tilt = f.model * glm::translate(gs::Mat4(1), Vec3(x, 3.0f, z + 0.75f)) *
                  glm::rotate(gs::Mat4(1), glm::radians(18.0f), Vec3(1, 0, 0));
  f.detail.add(gs::mesh::box({bw - 0.3f, 0.06f, 1.5f}, kAwnings[k % 5]), tilt, false);
}

void storeys(const Facade& f, int count, float storeyH) {
  const Building& b = f.b;
  int bays = std::max(1, static_cast<int>(std::round(b.size.x / 3.0f)));
  float bw = b.size.x / static_cast<float>(bays);
  bool shop = b.kind == "shop";
  unsigned look = pick(b, 1);
  const Vec4* shutter = (b.kind == "house" || (shop && look % 3 == 0)) ? &kShutters[look % 3] : nullptr;
  int doorBay = bays / 2;
  for (int s = 0; s < count; ++s) {
    float y = s * storeyH + storeyH * 0.55f;
    for (int i = 0; i < bays; ++i) {
      float x = -b.size.x * 0.5f + (static_cast<float>(i) + 0.5f) * bw;
      if (s == 0 && shop) {
        shopFront(f, x, bw, look + static_cast<unsigned>(i / 2));
        continue;
      }
      if (s == 0 && i == doorBay) {
        f.panel({x, 1.1f, f.front() + 0.04f}, 1.2f, 2.2f, kDoor);
        f.box({x, 2.3f, f.front() + 0.06f}, {1.5f, 0.15f, 0.12f}, kFrame);
        continue;
      }
      window(f, x, y, std::min(1.3f, bw * 0.45f), std::min(1.5f, storeyH * 0.45f), shutter);
      if (s > 0 && shop && (look + static_cast<unsigned>(i)) % 4 == 0) {  // a balcony with its rail
        f.box({x, s * storeyH + 0.1f, f.front() + 0.5f}, {bw * 0.75f, 0.12f, 1.0f}, kFrame);
        f.box({x, s * storeyH + 0.6f, f.front() + 0.98f}, {bw * 0.75f, 0.9f, 0.05f}, kFrame * Vec4(0.5f));
      }
    }
  }
  if (shop) {  // the sign board over the awnings
    f.box({0, 3.55f, f.front() + 0.08f}, {b.size.x * 0.8f, 0.7f, 0.12f}, kSigns[look % 5]);
  }
}

// A box standing on y = 0 with no bottom face, its top in its own colour.
gs::MeshData farBox(const Vec3& size, const Vec4& sides, const Vec4& top) {
  gs::MeshData m = gs::mesh::box(size, sides);
  for (size_t i = 0; i < m.colors.size(); ++i) {
    if (m.normals[i].y > 0.5f) m.colors[i] = top;
    m.positions[i].y += size.y * 0.5f;
  }
  std::vector<uint32_t> kept;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    if (m.normals[m.indices[t]].y > -0.5f) kept.insert(kept.end(), &m.indices[t], &m.indices[t] + 3);
  m.indices = std::move(kept);
  m.recomputeBounds();
  return m;
}

void waterTower(const Building& b, const gs::Mat4& model, const Vec4& wall, MeshBatch& body) {
  float legH = b.height * 0.65f, r = std::min(b.size.x, b.size.y) * 0.5f;
  for (int i = 0; i < 4; ++i) {
    Vec3 leg((i % 2 ? 1 : -1) * r * 0.6f, legH * 0.5f, (i / 2 ? 1 : -1) * r * 0.6f);
    body.add(gs::mesh::box({0.4f, legH, 0.4f}, {0.35f, 0.33f, 0.3f, 1}),
             model * glm::translate(gs::Mat4(1), leg));
  }
  float tankH = b.height - legH;
  body.add(gs::mesh::cylinder(r, tankH, 16, wall),
           model * glm::translate(gs::Mat4(1), Vec3(0, legH + tankH * 0.5f, 0)));
}

}  // namespace

void buildBuilding(const Building& b, MeshBatch& body, MeshBatch& detail, MeshBatch& far) {
  Vec4 wall = colour(b.colour);
  Vec3 c = ground(b.pos);
  gs::Mat4 model = glm::translate(gs::Mat4(1), c) * glm::mat4_cast(yaw(b.heading));
  if (b.kind == "waterTower") {  // a landmark: the same form near and far
    waterTower(b, model, wall, body);
    waterTower(b, model, wall, far);
    return;
  }
  bool gable = pitched(b.kind);
  // Pitched roofs sit on the walls; a flat roof's height is all wall.
  float rise = gable ? b.size.y * (b.kind == "house" || b.kind == "chapel" ? 0.38f : 0.22f) : 0;
  float wallH = gable ? std::max(2.6f, b.height - rise * 0.6f) : b.height;
  body.box(c + Vec3(0, wallH * 0.5f, 0), {b.size.x, wallH, b.size.y}, b.heading, wall);
  body.box(c + Vec3(0, 0.3f, 0), {b.size.x + 0.12f, 0.6f, b.size.y + 0.12f}, b.heading,
           wall * Vec4(0.7f, 0.7f, 0.7f, 1));
  const bool openFront = b.kind == "hangar" || b.kind == "garage" || b.kind == "shed";
  const Vec4 windowTint = openFront ? wall * Vec4(0.9f, 0.9f, 0.9f, 1) : glm::mix(wall, kGlass, 0.22f);
  if (gable) {
    const bool army = b.kind == "barracks" || b.kind == "messHall" || b.kind == "armoury";
    const Vec4 roof = b.kind == "house" || b.kind == "chapel"
                          ? kTiles * Vec4(0.9f + 0.1f * (pick(b, 2) % 3), 1, 1, 1)
                      : army ? kArmySheet
                             : kSheet;
    gs::MeshData gableMesh = gableRoof(b.size.x, b.size.y, rise, roof, wall);
    gs::Mat4 eaves = model * glm::translate(gs::Mat4(1), Vec3(0, wallH, 0));
    body.add(gableMesh, eaves);
    far.add(farBox({b.size.x, wallH, b.size.y}, windowTint, roof), model, false);
    far.add(gableMesh, eaves, false);
  } else {
    const Vec4 top = b.kind == "hangar" ? kSheet : wall * Vec4(0.85f, 0.85f, 0.85f, 1);
    far.add(farBox({b.size.x, b.height + 0.3f, b.size.y}, windowTint, top), model, false);
    body.box(c + Vec3(0, b.height + 0.15f, 0), {b.size.x + 0.5f, 0.3f, b.size.y + 0.5f}, b.heading,
             b.kind == "hangar" ? kSheet : wall * Vec4(0.85f, 0.85f, 0.85f, 1));
    if (b.kind != "hangar")  // the parapet's top
      body.box(c + Vec3(0, b.height + 0.55f, 0), {b.size.x - 0.2f, 0.5f, b.size.y - 0.2f}, b.heading,
               wall * Vec4(0.95f, 0.95f, 0.95f, 1));
  }
  Facade f{b, model, detail};
  if (openFront) {  // a wide sheet door on the front
    float doorW = std::min(b.size.x * 0.6f, 12.0f), doorH = std::min(wallH * 0.75f, 5.5f);
    f.panel({0, doorH * 0.5f, f.front() + 0.04f}, doorW, doorH, {0.32f, 0.35f, 0.33f, 1});
    for (float x = -doorW * 0.5f + 0.6f; x < doorW * 0.5f; x += 1.2f)
      f.box({x, doorH * 0.5f, f.front() + 0.09f}, {0.08f, doorH, 0.04f}, {0.26f, 0.28f, 0.27f, 1});
    return;
  }
  int count = std::max(1, static_cast<int>(wallH / kStorey));
  storeys(f, count, wallH / static_cast<float>(count));
}

}  // namespace townbuild
