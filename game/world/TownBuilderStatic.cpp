// The town's static geometry: root "Town" with "Ground" (the terrain and its collider), "Static"
// (roads, pavements, buildings, trees, furniture, water and bridges merged per grid cell) and
// "Colliders" (boxes for buildings, bridge decks and rails).
#include <algorithm>
#include <cmath>

#include "game/content/ContentValidator.h"
#include "game/content/Geometry2D.h"
#include "game/content/RoadGraph.h"
#include "game/world/TownBuilderParts.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace townbuild {
namespace {

constexpr float kRoadY = 0.03f;  // carriageway just above the grass
constexpr float kGridStep = 8;   // terrain resolution, metres
constexpr float kCell = 128;     // metres of a merged static cell
// Buildings and trees in their full forms within kFarDistance of the camera, in one box (a tree:
// a crown on a trunk) beyond, judged per cell: smaller cells switch closer to that distance.
constexpr float kBodyCell = 96;
constexpr float kFarDistance = 160;
constexpr float kDetailCell = 80;
constexpr float kDetailDistance = 160;  // facade details: windows, doors, shop fronts
// Lamps, walls, fences, signs, bollards: in small cells, so that they stop close to the distance
// (beyond it a lamp post is under a pixel wide and a wall a few pixels high in the fog).
constexpr float kPropCell = 64;
constexpr float kPropDistance = 180;
const Vec4 kGrass{0.36f, 0.47f, 0.24f, 1};
const Vec4 kMud{0.36f, 0.31f, 0.22f, 1};
const Vec4 kWater{0.20f, 0.38f, 0.48f, 1};
const Vec4 kAsphalt{0.22f, 0.22f, 0.24f, 1};
const Vec4 kWhite{0.92f, 0.92f, 0.88f, 1};
const Vec4 kVerge{0.58f, 0.52f, 0.4f, 1};
const Vec4 kYard{0.62f, 0.56f, 0.44f, 1};
constexpr float kVergeWidth = 4;  // metres of dust beyond each footpath
constexpr float kVergeY = 0.012f;

gs::Mat4 placeAt(const Vec3& p, float headingDeg) {
  return glm::translate(gs::Mat4(1), p) * glm::mat4_cast(yaw(headingDeg));
}

bool insidePolygon(const Vec2& p, const std::vector<Vec2>& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 &a = poly[i], &b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float edgeDistance(const Vec2& p, const std::vector<Vec2>& poly) {
  float best = 1e30f;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    best = std::min(best, segmentDistance(p, poly[j], poly[i]));
  return best;
}

// The box round a water body beyond which the ground is not sunk: its points, grown by the
// reach of the channel's bank (a river's half width and 1.5 m, a lake's 1.5 m) and half a metre
// more, so rounding cannot leave out a point the bank reaches.
struct WaterReach {
  Vec2 lo{1e30f}, hi{-1e30f};
  bool outside(const Vec2& p) const { return p.x <= lo.x || p.y <= lo.y || p.x >= hi.x || p.y >= hi.y; }
};

std::vector<WaterReach> waterReaches(const TownData& town) {
  std::vector<WaterReach> out;
  for (const auto& w : town.water) {
    WaterReach r;
    for (const Vec2& q : w.points) r.lo = glm::min(r.lo, q), r.hi = glm::max(r.hi, q);
    const float grow = (w.kind == "river" ? w.width * 0.5f : 0.0f) + 1.5f + 0.5f;
    r.lo -= Vec2(grow);
    r.hi += Vec2(grow);
    out.push_back(r);
  }
  return out;
}

// Terrain height: flat grass, sunk into a channel under rivers and lakes. A point outside a water
// body's reach is left out of it at once: there its depth inside the edge is not above 0.
float terrainHeight(const TownData& town, const std::vector<WaterReach>& reaches, const Vec2& p) {
  float h = 0;
  for (size_t i = 0; i < town.water.size(); ++i) {
    const auto& w = town.water[i];
    if (reaches[i].outside(p)) continue;
    float depthIn = 0;  // metres inside the water's edge
    if (w.kind == "river") {
      depthIn = w.width * 0.5f + 1.5f - nearestOnPolyline(p, w.points).distance;
    } else if (w.points.size() >= 3) {
      float d = edgeDistance(p, w.points);
      depthIn = insidePolygon(p, w.points) ? d + 1.5f : 1.5f - d;
    }
    if (depthIn <= 0) continue;
    h = std::min(h, w.bedY * std::clamp(depthIn / 6.0f, 0.0f, 1.0f));
  }
  return h;
}

// What grows on a block of open ground: farm fields (wheat, mustard, ploughed earth, a green
// crop) beyond the streets' grid, dry scrub and sun-dried grass with a few green patches within
// it, and green banks by the water.
Vec4 groundCover(const TownData& town, const Vec2& p, int x, int z) {
  static const Vec4 fields[] = {{0.74f, 0.64f, 0.38f, 1},
                                {0.5f, 0.4f, 0.28f, 1},
                                {0.8f, 0.72f, 0.3f, 1},
                                {0.4f, 0.5f, 0.25f, 1},
                                {0.66f, 0.58f, 0.4f, 1}};
  static const Vec4 scrub{0.56f, 0.53f, 0.37f, 1}, dryGrass{0.5f, 0.5f, 0.3f, 1};
  // Unsigned, so the products wrap instead of overflowing (cells far from the origin reach it).
  auto hash = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(z) * 19349663u) >> 4;
  Vec2 lo(1e9f), hi(-1e9f);
  for (const auto& n : town.nodes) lo = glm::min(lo, n.pos), hi = glm::max(hi, n.pos);
  bool outside = p.x < lo.x - 30 || p.x > hi.x + 30 || p.y < lo.y - 70 || p.y > hi.y + 70;
  if (outside) return fields[(hash / 3 + static_cast<unsigned>(x / 8 + z / 8)) % 5];
  for (const auto& w : town.water)  // green banks
    if (w.kind == "river" && nearestOnPolyline(p, w.points).distance < w.width * 0.5f + 45) return kGrass;
  return hash % 6 == 0 ? kGrass : hash % 6 == 3 ? dryGrass : scrub;
}

// Cuts `metres` off the start of a polyline.
std::vector<Vec2> trimStart(std::vector<Vec2> pts, float metres) {
  while (pts.size() >= 2 && metres > 0) {
    float seg = glm::length(pts[1] - pts[0]);
    if (seg > metres + 0.5f) {
      pts[0] += (pts[1] - pts[0]) * (metres / seg);
      return pts;
    }
    metres -= seg;
    pts.erase(pts.begin());
  }
  return pts;
}

std::vector<Vec2> trimEnd(std::vector<Vec2> pts, float metres) {
  std::reverse(pts.begin(), pts.end());
  pts = trimStart(std::move(pts), metres);
  std::reverse(pts.begin(), pts.end());
  return pts;
}

// Half the size of the square an intersection's asphalt covers.
float junctionRadius(const TownData& town, const RoadGraph& graph, int node) {
  float r = 0;
  for (size_t i = 0; i < town.roads.size(); ++i) {
    auto [a, b] = graph.ends(static_cast<int>(i));
    if (a == node || b == node)
      r = std::max(r, town.roads[i].width() * 0.5f + town.roads[i].pavementWidth + 0.25f);
  }
  return r;
}

// Each road's stretch between the squares of its junctions (what its carriageway and footpaths
// are laid along); empty when nothing is left of it. radius: each node's square (0: none).
std::vector<Vec2> roadRun(const TownData& town, const RoadGraph& graph, const std::vector<float>& radius,
                          size_t road) {
  auto [a, b] = graph.ends(static_cast<int>(road));
  auto pts = town.roads[road].points;
  if (a >= 0 && radius[a] > 0) pts = trimStart(pts, radius[a]);
  if (b >= 0 && radius[b] > 0) pts = trimEnd(pts, radius[b]);
  if (pts.size() < 2) pts.clear();
  return pts;
}

std::vector<float> junctionRadii(const TownData& town, const RoadGraph& graph) {
  std::vector<float> radius(graph.nodeCount(), 0);
  for (int n = 0; n < graph.nodeCount(); ++n)
    if (graph.degree(n) >= 3) radius[n] = junctionRadius(town, graph, n);
  return radius;
}

// The ground's grid cells (x fastest) that the streets hide wholly: those inside a straight
// stretch of a road's carriageway, footpaths and verges, with a margin, and away from water
// (where the verges may stop). A CPU rasteriser fills every pixel of a face, hidden or not, so
// the grass under the streets is left out. Only the straight part of each stretch counts: its
// ends are cut back as far as a bend's mitre reaches, and half a metre at a junction's square.
std::vector<uint8_t> groundUnderStreets(const TownData& town, const Vec2& lo, int nx, int nz, float step) {
  std::vector<uint8_t> hidden(static_cast<size_t>(nx) * static_cast<size_t>(nz), 0);
  const std::vector<WaterReach> reaches = waterReaches(town);
  RoadGraph graph(town);
  const std::vector<float> radius = junctionRadii(town, graph);
  for (size_t i = 0; i < town.roads.size(); ++i) {
    const Road& r = town.roads[i];
    const float half = r.width() * 0.5f + r.pavementWidth + kVergeWidth - 0.75f;
    const std::vector<Vec2> run = roadRun(town, graph, radius, i);
    // How far a bend's mitre reaches back into the straight stretches beside it: half the
    // width times the tangent of half the turn (a straight end: half a metre).
    auto mitre = [&](size_t at) {
      if (at == 0 || at + 1 >= run.size()) return 0.5f;
      Vec2 in = glm::normalize(run[at] - run[at - 1]), out = glm::normalize(run[at + 1] - run[at]);
      float cosTurn = std::clamp(glm::dot(in, out), -1.0f, 1.0f);
      if (cosTurn <= 0) return half;  // 90 degrees or more
      return std::min(half, half * std::sqrt((1 - cosTurn) / (1 + cosTurn)) + 0.5f);
    };
    for (size_t k = 0; k + 1 < run.size(); ++k) {
      const Vec2 a = run[k], b = run[k + 1];
      const float length = glm::length(b - a);
      const float from = mitre(k), to = length - mitre(k + 1);
      if (to <= from || length <= 0) continue;
      const Vec2 along = (b - a) / length, across(-along.y, along.x);
      auto inside = [&](const Vec2& p) {
        float t = glm::dot(p - a, along), side = glm::dot(p - a, across);
        return t >= from && t <= to && std::abs(side) <= half;
      };
      Vec2 boxLo = glm::min(a, b) - Vec2(half), boxHi = glm::max(a, b) + Vec2(half);
      const float wet = 2 * half + 8;  // the verges on both sides are cut where either is wet
      bool nearWater = false;
      for (const WaterReach& w : reaches)
        nearWater |= !(boxHi.x + wet <= w.lo.x || boxHi.y + wet <= w.lo.y || boxLo.x - wet >= w.hi.x ||
                       boxLo.y - wet >= w.hi.y);
      if (nearWater) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor((boxLo.x - lo.x) / step)));
      const int z0 = std::max(0, static_cast<int>(std::floor((boxLo.y - lo.y) / step)));
      const int x1 = std::min(nx - 1, static_cast<int>(std::ceil((boxHi.x - lo.x) / step)));
      const int z1 = std::min(nz - 1, static_cast<int>(std::ceil((boxHi.y - lo.y) / step)));
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          Vec2 c = lo + Vec2(x, z) * step;  // a cell is hidden when its four corners are
          if (inside(c) && inside(c + Vec2(step, 0)) && inside(c + Vec2(0, step)) &&
              inside(c + Vec2(step, step)))
            hidden[static_cast<size_t>(z) * static_cast<size_t>(nx) + static_cast<size_t>(x)] = 1;
        }
    }
  }
  return hidden;
}

void buildGround(gs::Engine& engine, SceneObject* townRoot, const TownData& town, MeshBatch& batch) {
  Vec2 lo = town.boundsMin - Vec2(160), hi = town.boundsMax + Vec2(160);
  int nx = static_cast<int>(std::ceil((hi.x - lo.x) / kGridStep)),
      nz = static_cast<int>(std::ceil((hi.y - lo.y) / kGridStep));
  auto* ground = engine.createObject("Ground", townRoot);
  auto* col = ground->addComponent<gs::MeshCollider>();
  std::vector<float> heights((nx + 1) * (nz + 1));
  const std::vector<WaterReach> reaches = waterReaches(town);
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x)
      heights[z * (nx + 1) + x] = terrainHeight(town, reaches, lo + Vec2(x, z) * kGridStep);
  auto at = [&](int x, int z) {
    return Vec3(lo.x + x * kGridStep, heights[z * (nx + 1) + x], lo.y + z * kGridStep);
  };
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x) col->vertices.push_back(at(x, z));
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      uint32_t a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
      col->indices.insert(col->indices.end(), {a, c, b, b, c, d});
    }
  // Drawn in blocks: one quad where the block is flat, its cells where the ground dips; a flat
  // block that the streets partly hide is drawn as the runs of its cells they leave open, in the
  // block's colour.
  const int block = 4;
  const std::vector<uint8_t> hidden = groundUnderStreets(town, lo, nx, nz, kGridStep);
  auto isHidden = [&](int x, int z) {
    return hidden[static_cast<size_t>(z) * static_cast<size_t>(nx) + x] != 0;
  };
  auto shade = [&](int x0, int z0, int x1, int z1) {
    float n = 0.93f + 0.07f * std::sin(x0 * 12.9898f + z0 * 78.233f);
    Vec3 pa = at(x0, z0), pb = at(x1, z0), pc = at(x0, z1), pd = at(x1, z1);
    float lowest = std::min({pa.y, pb.y, pc.y, pd.y});
    return (lowest < -0.3f ? kMud : groundCover(town, Vec2(pa.x + pd.x, pa.z + pd.z) * 0.5f, x0, z0)) *
           Vec4(n, n, n, 1);
  };
  auto quad = [&](gs::MeshData& m, int x0, int z0, int x1, int z1, const Vec4& c4) {
    Vec3 pa = at(x0, z0), pb = at(x1, z0), pc = at(x0, z1), pd = at(x1, z1);
    Vec3 nrm = glm::normalize(glm::cross(pc - pa, pb - pa));
    uint32_t ia = m.addVertex(pa, nrm, c4), ib = m.addVertex(pb, nrm, c4);
    uint32_t ic = m.addVertex(pc, nrm, c4), id = m.addVertex(pd, nrm, c4);
    m.addTriangle(ia, ic, ib);
    m.addTriangle(ib, ic, id);
  };
  for (int bz = 0; bz < nz; bz += block)
    for (int bx = 0; bx < nx; bx += block) {
      int x1 = std::min(bx + block, nx), z1 = std::min(bz + block, nz);
      bool flat = true;
      for (int z = bz; z <= z1 && flat; ++z)
        for (int x = bx; x <= x1 && flat; ++x) flat = at(x, z).y == 0;
      bool open = true;
      for (int z = bz; z < z1 && open; ++z)
        for (int x = bx; x < x1 && open; ++x) open = !isHidden(x, z);
      gs::MeshData m;
      if (flat && open) {
        quad(m, bx, bz, x1, z1, shade(bx, bz, x1, z1));
      } else if (flat) {
        const Vec4 c4 = shade(bx, bz, x1, z1);
        for (int z = bz; z < z1; ++z)
          for (int x = bx; x < x1;) {
            if (isHidden(x, z)) {
              ++x;
              continue;
            }
            int end = x + 1;
            while (end < x1 && !isHidden(end, z)) ++end;
            quad(m, x, z, end, z + 1, c4);
            x = end;
          }
      } else {
        for (int z = bz; z < z1; ++z)
          for (int x = bx; x < x1; ++x) quad(m, x, z, x + 1, z + 1, shade(x, z, x + 1, z + 1));
      }
      if (m.empty()) continue;
      m.recomputeBounds();
      batch.add(m, gs::Mat4(1), false);
    }
}

gs::mesh::RoadStyle styleOf(const Road& r) {
  gs::mesh::RoadStyle s;
  s.width = r.width();
  s.lanes = r.markings.centre == "none" ? 1 : r.lanes;
  s.kerbHeight = r.kerbHeight;
  s.pavementWidth = r.pavementWidth;
  s.edgeInset = r.markings.edges ? 0.3f : -1;
  if (r.markings.centre == "solid") s.dashGap = 0.05f, s.dashLength = 12;
  s.asphalt = kAsphalt;
  return s;
}

// The line `offset` metres to the right of a run of points (mitred at its bends).
std::vector<Vec3> offsetLine(const std::vector<Vec3>& run, float offset) {
  std::vector<Vec3> out;
  auto rightOfSegment = [&](size_t i) {
    Vec3 d = glm::normalize(run[i + 1] - run[i]);
    return Vec3(d.z, 0, -d.x);
  };
  for (size_t i = 0; i < run.size(); ++i) {
    Vec3 before = rightOfSegment(i == 0 ? 0 : i - 1), after = rightOfSegment(i + 1 < run.size() ? i : i - 1);
    Vec3 side = glm::normalize(before + after);
    out.push_back(run[i] + side * (offset / std::max(glm::dot(side, after), 0.5f)));
  }
  return out;
}

// Dusty verges beyond the footpaths: a strip each side of the road's line cut into dry runs,
// wherever the ground beside it is flat (not where it dips to the water under a bridge). Only the
// strips: under the road the verge would be pixels the rasteriser fills and the road hides.
void buildVerges(const TownData& town, MeshBatch& batch) {
  const std::vector<WaterReach> reaches = waterReaches(town);
  gs::mesh::RoadStyle s;
  s.lanes = 1, s.kerbWidth = 0, s.pavementWidth = 0, s.edgeInset = -1;
  s.asphalt = kVerge;
  s.width = kVergeWidth + 0.5f;  // reaching a little under the footpath's edge
  for (const Road& r : town.roads) {
    float half = r.width() * 0.5f + r.pavementWidth + kVergeWidth;
    std::vector<Vec3> run;
    auto flush = [&] {
      if (run.size() >= 2)
        for (float side : {-1.0f, 1.0f})
          batch.add(gs::mesh::road(offsetLine(run, side * (half - s.width * 0.5f)), s), gs::Mat4(1), false);
      run.clear();
    };
    for (size_t i = 0; i + 1 < r.points.size(); ++i) {
      Vec2 a = r.points[i], b = r.points[i + 1];
      int steps = std::max(1, static_cast<int>(glm::length(b - a) / 6.0f));
      Vec2 side = rightOf(headingOf(a, b)) * half;
      for (int k = (i == 0 ? 0 : 1); k <= steps; ++k) {
        Vec2 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
        bool dry = terrainHeight(town, reaches, p + side) > -0.05f &&
                   terrainHeight(town, reaches, p - side) > -0.05f &&
                   terrainHeight(town, reaches, p) > -0.05f;
        if (!dry) {
          flush();
          continue;
        }
        run.push_back(ground(p, kVergeY));
      }
    }
    flush();
  }
  // Packed earth round every building: yards, forecourts and front gardens; a ring of strips, as
  // the building stands on the rest.
  for (const Building& b : town.buildings) {
    gs::Mat4 at = placeAt(ground(b.pos, kVergeY), b.heading);
    for (float side : {-1.0f, 1.0f}) {
      batch.add(gs::mesh::plane(b.size.x + 4, 6.2f, kYard),
                at * glm::translate(gs::Mat4(1), Vec3(0, 0, side * (b.size.y * 0.5f + 2.9f))), false);
      batch.add(gs::mesh::plane(2.2f, b.size.y + 0.2f, kYard),
                at * glm::translate(gs::Mat4(1), Vec3(side * (b.size.x * 0.5f + 0.9f), 0, 0)), false);
    }
  }
}

// A zebra across the whole road between the stop line and the junction, and an arrow in the
// lane a little before the stop line.
void markApproach(const Road& road, const Vec2& node, const Approach& ap, MeshBatch& batch) {
  Vec2 back = -headingDir(ap.heading), right = rightOf(ap.heading);
  float toStop = glm::dot(ap.stopLine - node, back);
  Vec2 zebra = node + back * (toStop - 2.6f);
  float half = road.width() * 0.5f - 0.4f;
  for (float x = -half + 0.3f; x <= half - 0.3f; x += 1.1f)
    batch.add(gs::mesh::plane(0.55f, 3.0f, kWhite),
              placeAt(ground(zebra + right * x, kRoadY + 0.022f), ap.heading), false);
  Vec2 arrow = ap.stopLine + back * 9.0f;
  batch.add(gs::mesh::plane(0.22f, 2.6f, kWhite), placeAt(ground(arrow, kRoadY + 0.022f), ap.heading), false);
  for (float side : {-1.0f, 1.0f}) {  // the head: two strokes meeting at the tip
    Vec2 tip = arrow - back * 1.6f;
    Vec2 stroke = tip + (back * 0.45f + right * (side * 0.35f));
    batch.add(gs::mesh::plane(0.2f, 1.1f, kWhite),
              placeAt(ground(stroke, kRoadY + 0.023f), ap.heading - side * 38.0f), false);
  }
}

void buildRoads(const TownData& town, MeshBatch& batch) {
  RoadGraph graph(town);
  const std::vector<float> radius = junctionRadii(town, graph);
  for (size_t i = 0; i < town.roads.size(); ++i) {
    const std::vector<Vec2> pts = roadRun(town, graph, radius, i);
    if (pts.empty()) continue;
    std::vector<Vec3> line;
    for (auto& p : pts) line.push_back(ground(p, kRoadY));
    batch.add(gs::mesh::road(line, styleOf(town.roads[i])), gs::Mat4(1), false);
  }
  for (const auto& in : town.intersections) {
    int n = graph.nodeIndex(in.node);
    const RoadNode* node = town.node(in.node);
    if (n < 0 || !node) continue;
    float rad = radius[n] > 0 ? radius[n] : junctionRadius(town, graph, n);
    float heading = in.approaches.empty() ? 0 : in.approaches[0].heading;
    batch.add(gs::mesh::plane(2 * rad, 2 * rad, kAsphalt),
              placeAt(ground(node->pos, kRoadY + 0.004f), heading), false);
    for (const auto& ap : in.approaches) {
      const Road* road = town.road(ap.road);
      float lane = road ? road->laneWidth : 3.5f;
      batch.add(gs::mesh::plane(lane - 0.3f, 0.4f, kWhite),
                placeAt(ground(ap.stopLine, kRoadY + 0.025f), ap.heading), false);
      if (road) markApproach(*road, node->pos, ap, batch);
    }
  }
}

void buildPavements(const TownData& town, MeshBatch& batch) {
  for (const auto& pv : town.pavements) {
    if (pv.polygon.size() < 3) continue;
    Vec4 c = pv.kind == "paradeGround"  ? Vec4(0.66f, 0.6f, 0.46f, 1)
             : pv.kind == "busPlatform" ? Vec4(0.6f, 0.58f, 0.55f, 1)
                                        : Vec4(0.52f, 0.5f, 0.47f, 1);
    gs::MeshData m;
    float y = kRoadY + pv.height;
    for (auto& p : pv.polygon) m.addVertex(ground(p, y), gs::kUp, c);
    bool ccwFromAbove = false;  // keep the faces up whichever way the outline runs
    {
      float area = 0;
      for (size_t i = 0, j = pv.polygon.size() - 1; i < pv.polygon.size(); j = i++)
        area += (pv.polygon[j].x * pv.polygon[i].y - pv.polygon[i].x * pv.polygon[j].y);
      ccwFromAbove = area < 0;
    }
    for (uint32_t i = 1; i + 1 < pv.polygon.size(); ++i)
      ccwFromAbove ? m.addTriangle(0, i, i + 1) : m.addTriangle(0, i + 1, i);
    m.recomputeBounds();
    batch.add(m, gs::Mat4(1), false);
  }
}

// A tree far off: its trunk and one coarse crown of its colour and size, no shadow.
void farTree(const Tree& t, MeshBatch& far) {
  Vec3 p = ground(t.pos);
  float h = t.height, trunk = 0.3f + h * 0.03f;
  float shade = 0.85f + 0.15f * std::sin(t.pos.x * 0.37f + t.pos.y * 0.71f);
  far.box(p + Vec3(0, h * 0.225f, 0), {trunk, h * 0.45f, trunk}, t.pos.x * 7, {0.35f, 0.25f, 0.16f, 1},
          false);
  Vec4 leaf = t.kind == "pine"     ? Vec4(0.16f, 0.33f, 0.18f, 1)
              : t.kind == "poplar" ? Vec4(0.3f, 0.46f, 0.2f, 1)
                                   : Vec4(0.26f, 0.42f, 0.17f, 1);
  Vec3 size = t.kind == "pine"     ? Vec3(h * 0.5f, h * 0.6f, h * 0.5f)
              : t.kind == "poplar" ? Vec3(h * 0.3f, h * 0.7f, h * 0.3f)
                                   : Vec3(h * 0.62f, h * 0.6f, h * 0.62f);
  float centre = t.kind == "pine" ? h * 0.6f : t.kind == "poplar" ? h * 0.6f : h * 0.68f;
  gs::Mat4 at = placeAt(p + Vec3(0, centre, 0), t.pos.y * 5) * glm::scale(gs::Mat4(1), size * 0.5f);
  far.add(gs::mesh::sphere(1, 2, 4, leaf * Vec4(shade, shade, shade, 1)), at, false);
}

void buildTrees(const TownData& town, MeshBatch& batch, MeshBatch& far) {
  const Vec4 bark{0.35f, 0.25f, 0.16f, 1};
  for (const auto& t : town.trees) {
    farTree(t, far);
    Vec3 p = ground(t.pos);
    float h = t.height;
    float trunk = 0.3f + h * 0.03f;
    batch.box(p + Vec3(0, h * 0.225f, 0), {trunk, h * 0.45f, trunk}, t.pos.x * 7, bark);
    float shade = 0.85f + 0.15f * std::sin(t.pos.x * 0.37f + t.pos.y * 0.71f);
    if (t.kind == "pine") {
      for (int i = 0; i < 2; ++i) {
        float r = h * (0.27f - 0.1f * i), y = h * (0.45f + 0.27f * i);
        batch.add(
            gs::mesh::cylinder(r, h * 0.32f, 5, Vec4(0.16f, 0.33f, 0.18f, 1) * Vec4(shade, shade, shade, 1)),
            placeAt(p + Vec3(0, y, 0), 20.0f * i));
      }
    } else if (t.kind == "poplar") {
      batch.add(gs::mesh::cylinder(h * 0.15f, h * 0.7f, 5,
                                   Vec4(0.3f, 0.46f, 0.2f, 1) * Vec4(shade, shade, shade, 1)),
                placeAt(p + Vec3(0, h * 0.6f, 0), 0));
    } else {
      batch.add(
          gs::mesh::sphere(h * 0.33f, 3, 6, Vec4(0.26f, 0.42f, 0.17f, 1) * Vec4(shade, shade, shade, 1)),
          placeAt(p + Vec3(0, h * 0.68f, 0), 0));
    }
  }
}

void buildFurniture(const TownData& town, MeshBatch& batch) {
  const Vec4 metal{0.3f, 0.3f, 0.32f, 1}, sand{0.66f, 0.58f, 0.4f, 1}, wood{0.45f, 0.33f, 0.2f, 1};
  for (const auto& f : town.furniture) {
    gs::Mat4 m = placeAt(ground(f.pos, kRoadY + 0.15f), f.heading);
    auto put = [&](const gs::MeshData& mesh, const Vec3& at) {
      batch.add(mesh, m * glm::translate(gs::Mat4(1), at), false);
    };
    if (f.kind == "lamp") {
      put(gs::mesh::box({0.14f, 6, 0.14f}, metal), {0, 3, 0});
      put(gs::mesh::box({0.3f, 0.15f, 1.2f}, {0.75f, 0.74f, 0.68f, 1}), {0, 6, 0.5f});
    } else if (f.kind == "bench") {
      put(gs::mesh::box({1.8f, 0.08f, 0.5f}, wood), {0, 0.45f, 0});
      put(gs::mesh::box({1.8f, 0.4f, 0.06f}, wood), {0, 0.75f, -0.22f});
      put(gs::mesh::box({1.6f, 0.4f, 0.3f}, metal), {0, 0.2f, 0});
    } else if (f.kind == "sandbags") {
      put(gs::mesh::box({2.4f, 0.5f, 0.7f}, sand), {0, 0.25f, 0});
      put(gs::mesh::box({2.0f, 0.45f, 0.6f}, sand * Vec4(0.9f, 0.9f, 0.9f, 1)), {0, 0.7f, 0});
    } else if (f.kind == "flag") {
      put(gs::mesh::box({0.12f, 9, 0.12f}, {0.85f, 0.85f, 0.82f, 1}), {0, 4.5f, 0});
      put(gs::mesh::box({0.04f, 1.1f, 1.8f}, {0.25f, 0.45f, 0.2f, 1}), {0, 8.3f, 0.9f});
    } else if (f.kind == "wall" || f.kind == "hedge") {
      Vec3 size = furnitureSize(f);
      bool hedge = f.kind == "hedge";
      Vec4 c = hedge ? Vec4(0.2f, 0.36f, 0.16f, 1) : Vec4(0.88f, 0.84f, 0.74f, 1);
      if (hedge) {  // a clipped hedge: a darker foot, a fuller, sunlit top
        put(gs::mesh::box({size.x * 0.85f, size.y * 0.5f, size.z - 0.2f}, c * Vec4(0.75f, 0.75f, 0.75f, 1)),
            {0, size.y * 0.25f - 0.15f, 0});
        put(gs::mesh::box({size.x, size.y * 0.6f, size.z}, c * Vec4(1.1f, 1.12f, 1.05f, 1)),
            {0, size.y * 0.7f - 0.15f, 0});
      } else {
        put(gs::mesh::box({size.x, size.y, size.z}, c), {0, size.y * 0.5f - 0.15f, 0});
        put(gs::mesh::box({size.x + 0.12f, 0.1f, size.z}, {0.7f, 0.66f, 0.58f, 1}),
            {0, size.y - 0.12f, 0});  // the coping along its top
      }
    } else if (f.kind == "gate") {
      Vec3 size = furnitureSize(f);
      for (float s : {-0.5f, 0.5f})
        put(gs::mesh::box({0.45f, size.y + 0.3f, 0.45f}, {0.8f, 0.76f, 0.66f, 1}),
            {0, size.y * 0.5f, s * size.z});
      put(gs::mesh::box({0.06f, size.y * 0.7f, size.z - 0.5f}, {0.2f, 0.24f, 0.22f, 1}),
          {0, size.y * 0.4f, 0});
    } else if (f.kind == "bollard") {
      put(gs::mesh::cylinder(0.11f, 0.9f, 6, {0.2f, 0.2f, 0.2f, 1}), {0, 0.45f, 0});
      put(gs::mesh::cylinder(0.12f, 0.12f, 6, {0.95f, 0.85f, 0.2f, 1}), {0, 0.75f, 0});
    } else if (f.kind == "bin") {
      put(gs::mesh::cylinder(0.24f, 0.8f, 8, {0.2f, 0.35f, 0.22f, 1}), {0, 0.4f, 0});
      put(gs::mesh::box({0.06f, 1.0f, 0.06f}, metal), {0, 0.5f, -0.3f});
    } else if (f.kind == "sign") {
      put(gs::mesh::box({0.08f, 2.6f, 0.08f}, metal), {0, 1.3f, 0});
      // A round red-rimmed limit sign facing the traffic.
      gs::Mat4 face = m * glm::translate(gs::Mat4(1), Vec3(0, 2.3f, 0.07f)) *
                      glm::rotate(gs::Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0));
      batch.add(gs::mesh::cylinder(0.36f, 0.05f, 12, {0.8f, 0.12f, 0.1f, 1}), face, false);
      batch.add(gs::mesh::cylinder(0.28f, 0.06f, 12, kWhite), face, false);
    } else if (f.kind == "fence") {
      float len = std::max(f.length, 1.0f);
      put(gs::mesh::box({0.06f, 1.6f, len}, {0.5f, 0.5f, 0.48f, 1}), {0, 0.8f, 0});
      for (float z = -len * 0.5f; z <= len * 0.5f; z += 6)
        put(gs::mesh::box({0.12f, 1.8f, 0.12f}, metal), {0, 0.9f, z});
    }
  }
}

void buildWater(const TownData& town, MeshBatch& batch) {
  for (const auto& w : town.water) {
    if (w.kind == "river" && w.points.size() >= 2) {
      std::vector<Vec3> line;
      for (auto& p : w.points) line.push_back(ground(p, w.surfaceY));
      gs::mesh::RoadStyle s;
      s.width = w.width + 2;
      s.lanes = 1;
      s.kerbWidth = 0;
      s.pavementWidth = 0;
      s.edgeInset = -1;
      s.asphalt = kWater;
      batch.add(gs::mesh::road(line, s), gs::Mat4(1), false);
    } else if (w.points.size() >= 3) {
      gs::MeshData m;
      Vec2 centre(0);
      for (auto& p : w.points) centre += p / static_cast<float>(w.points.size());
      uint32_t c = m.addVertex(ground(centre, w.surfaceY), gs::kUp, kWater);
      for (auto& p : w.points)
        m.addVertex(ground(centre + (p - centre) * 1.04f, w.surfaceY), gs::kUp, kWater);
      uint32_t n = static_cast<uint32_t>(w.points.size());
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t a = 1 + i, b = 1 + (i + 1) % n;
        Vec3 pa = m.positions[a] - m.positions[c], pb = m.positions[b] - m.positions[c];
        glm::cross(pb, pa).y > 0 ? m.addTriangle(c, b, a) : m.addTriangle(c, a, b);
      }
      m.recomputeBounds();
      batch.add(m, gs::Mat4(1), false);
    }
  }
}

}  // namespace

// Asphalt over the pavement and kerb from the road's edge out to a bay or pump beside it, flush
// with the pavement, so the stop reads as a lay-by.
void layBy(const TownData& town, MeshBatch& batch, const std::string& roadId, const Vec2& centre,
           float heading, float length, float width) {
  const Road* road = town.road(roadId);
  if (!road) return;
  PolylineHit hit = nearestOnPolyline(centre, road->points);
  Vec2 right = rightOf(heading);
  float side = glm::dot(centre - hit.point, right) >= 0 ? 1.0f : -1.0f;
  float from = road->width() * 0.5f - 0.2f,
        to = std::abs(glm::dot(centre - hit.point, right)) + width * 0.5f + 0.3f;
  if (to <= from) return;
  Vec2 mid = hit.point + right * (side * (from + to) * 0.5f) +
             headingDir(heading) * glm::dot(centre - hit.point, headingDir(heading));
  float y = kRoadY + road->kerbHeight + 0.012f;
  batch.add(gs::mesh::plane(to - from, length, kAsphalt), placeAt(ground(mid, y), heading), false);
}

namespace {

// A shelter behind each stop's waiting spot and a sign at the head of its bay.
void buildStops(const TownData& town, MeshBatch& batch) {
  const Vec4 frame{0.42f, 0.44f, 0.46f, 1}, roof{0.86f, 0.86f, 0.82f, 1}, sign{1, 0.82f, 0.1f, 1};
  const Vec4 glass{0.55f, 0.66f, 0.72f, 1}, board{0.16f, 0.3f, 0.2f, 1};
  for (const auto& st : town.busStops) {
    Vec2 out = st.waitingSpot - st.pos;
    Vec2 away = glm::length(out) > 0.01f ? glm::normalize(out) : rightOf(st.heading);
    Vec2 along = headingDir(st.heading);
    float y = kRoadY + 0.15f;
    if (st.shelter) {
      Vec2 c = st.waitingSpot + away * 1.4f;
      batch.box(ground(c + away * 0.9f, y + 1.3f), {4.2f, 2.0f, 0.06f}, st.heading + 90, glass);
      batch.box(ground(c + away * 0.9f, y + 0.15f), {4.2f, 0.3f, 0.1f}, st.heading + 90, frame);
      batch.box(ground(c + away * 0.9f, y + 2.35f), {4.3f, 0.12f, 0.12f}, st.heading + 90, frame);
      batch.box(ground(c, y + 2.5f), {4.6f, 0.15f, 2.2f}, st.heading + 90, roof);
      batch.box(ground(c - away * 1.05f, y + 2.62f), {4.6f, 0.32f, 0.1f}, st.heading + 90, board);
      batch.box(ground(c + along * 1.6f + away * 0.8f, y + 1.5f), {0.8f, 1.1f, 0.08f}, st.heading + 90,
                {0.95f, 0.93f, 0.85f, 1});  // the timetable on the back panel
      for (float s : {-2.1f, 2.1f})
        batch.box(ground(c + along * s, y + 1.25f), {0.12f, 2.5f, 2.0f}, st.heading + 90, frame);
      batch.box(ground(c + away * 0.4f, y + 0.45f), {3.4f, 0.1f, 0.5f}, st.heading + 90,
                {0.45f, 0.33f, 0.2f, 1});
    }
    layBy(town, batch, st.road, st.pos, st.heading, st.bay.length + 6, st.bay.width);
    Vec2 post = st.pos + along * (st.bay.length * 0.5f + 1) + away * (st.bay.width * 0.5f + 1.2f);
    batch.box(ground(post, y + 1.4f), {0.1f, 2.8f, 0.1f}, st.heading, {0.3f, 0.3f, 0.3f, 1});
    batch.box(ground(post, y + 2.7f), {0.06f, 0.6f, 0.6f}, st.heading + 90, sign);
    batch.box(ground(post, y + 2.55f), {0.08f, 0.14f, 0.62f}, st.heading + 90, board);
  }
}

int buildBridges(gs::Engine& engine, const TownData& town, MeshBatch& batch, SceneObject* colliders) {
  int made = 0;
  const Vec4 concrete{0.6f, 0.58f, 0.54f, 1};
  for (const auto& br : town.bridges) {
    Vec2 d = br.to - br.from;
    float len = glm::length(d) + 6, heading = headingOf(br.from, br.to);
    Vec2 mid = (br.from + br.to) * 0.5f;
    const float deck = 0.8f;
    Vec3 deckCentre = ground(mid, br.deckY - deck * 0.5f);
    batch.box(deckCentre, {br.width + 1, deck, len}, heading, concrete);
    staticBox(engine, colliders, br.id + "-deck", deckCentre + Vec3(0, 0.02f, 0), {br.width + 1, deck, len},
              heading);
    Vec2 side = rightOf(heading) * (br.width * 0.5f + 0.3f);
    for (int s = -1; s <= 1; s += 2) {
      Vec3 rail = ground(mid + side * static_cast<float>(s), br.deckY + br.railHeight * 0.5f);
      batch.box(rail, {0.35f, br.railHeight, len}, heading, concrete * Vec4(0.9f, 0.9f, 0.9f, 1));
      staticBox(engine, colliders, br.id + (s < 0 ? "-railLeft" : "-railRight"), rail,
                {0.35f, br.railHeight, len}, heading);
    }
    for (float t = 0.25f; t < 1; t += 0.25f) {  // piers down to the bed
      Vec3 pier = ground(br.from + d * t, -2.4f);
      batch.box(pier, {br.width * 0.8f, 3.2f, 1.2f}, heading, concrete * Vec4(0.8f, 0.8f, 0.8f, 1));
    }
    made += 3;
  }
  return made;
}

}  // namespace

TownStats buildStaticTown(gs::Engine& engine, const TownData& town, bool drawn,
                          const std::string* treeCache) {
  TownStats stats;
  auto* root = engine.createObject("Town");
  // Small cells so the renderer culls them and draws the nearest first; within a cell the big
  // occluders (walls, roofs, trees) go first and the ground last, so a rasteriser that tests
  // depth before shading skips what they hide. Facade details and street props stop at a distance
  // where fog and size would hide them anyway, and cast no shadows.
  MeshBatch solids(kBodyCell), far(kBodyCell), streets(kCell), grass(kCell),
      detail(kDetailCell, kDetailDistance), props(kPropCell, kPropDistance);
  if (!drawn)
    for (MeshBatch* b : {&solids, &far, &streets, &grass, &detail, &props}) b->keepBoundsOnly();
  buildGround(engine, root, town, grass);
  if (treeCache)
    stats.groundTree = root->findChild("Ground")->getComponent<gs::MeshCollider>()->prepareTree(*treeCache);
  auto* statics = engine.createObject("Static", root);
  auto* colliders = engine.createObject("Colliders", root);
  for (const auto& b : town.buildings) {
    buildBuilding(b, solids, detail, far);
    staticBox(engine, colliders, b.id, ground(b.pos, b.height * 0.5f), {b.size.x, b.height, b.size.y},
              b.heading);
    ++stats.colliders;
  }
  buildTrees(town, solids, far);
  buildRoads(town, streets);
  buildVerges(town, streets);
  buildPavements(town, streets);
  buildStops(town, streets);
  for (const auto& p : town.parkedCars)  // the parked cars' lay-bys, whichever level shows them
    layBy(town, streets, p.road, p.pos, p.heading, kParkedCarLength + 3, kParkedCarWidth);
  buildFurniture(town, props);
  buildDrivewayCars(town, props);
  buildWater(town, streets);
  stats.colliders += buildBridges(engine, town, streets, colliders);
  buildTownProps(engine, town, streets, colliders);
  streets.append(grass);
  stats.staticMeshes = solids.emitBanded(engine, statics, far, kFarDistance) + streets.emit(engine, statics) +
                       detail.emit(engine, statics) + props.emit(engine, statics);
  return stats;
}

}  // namespace townbuild
