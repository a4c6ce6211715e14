#include "game/camera/RouteArrows.h"

#include <algorithm>
#include <cmath>

#include "game/camera/GPSSystem.h"
#include "game/camera/RoutePalette.h"
#include "game/state/Keys.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"

GS_REGISTER(RouteArrows)

using gs::Mat4;
using gs::Vec3;
using gs::Vec4;

namespace {

constexpr float kLift = 0.12f;      // metres over the route's points, which lie on the navigation mesh
constexpr float kTurnSpan = 8;      // metres: corners this close together make one turn
constexpr float kLaneShift = 2.5f;  // metres from the route's line out to the lane
const Vec4 kBoard{0.1f, 0.11f, 0.09f, 1};
const Vec4 kPost{0.55f, 0.55f, 0.52f, 1};

Vec3 flatDir(Vec3 from, Vec3 to) {
  Vec3 d{to.x - from.x, 0, to.z - from.z};
  float len = glm::length(d);
  return len > 1e-4f ? d / len : Vec3(0, 0, 1);
}

float yawOf(Vec3 dir) { return std::atan2(dir.x, dir.z); }

Mat4 at(Vec3 p, float yaw) { return glm::rotate(glm::translate(Mat4(1), p), yaw, Vec3(0, 1, 0)); }

// A ">" pointing along +z, `size` metres across, lying flat.
void chevron(gs::MeshData& m, const Mat4& where, float size, Vec4 colour, float thick = 0.03f) {
  for (float s : {-1.0f, 1.0f}) {
    Mat4 arm = glm::rotate(glm::translate(where, Vec3(s * size * 0.25f, 0, 0)), glm::radians(s * -45.0f),
                           Vec3(0, 1, 0));
    m.append(gs::mesh::box({size * 0.16f, thick, size * 0.7f}, colour), arm);
  }
}

}  // namespace

void RouteArrows::reflect(gs::Reflector<RouteArrows>& r) {
  r.field("gps", &RouteArrows::gps)
      .field("minTurn", &RouteArrows::minTurn)
      .field("turnsShown", &RouteArrows::turnsShown)
      .field("markerHeight", &RouteArrows::markerHeight);
}

std::vector<size_t> RouteArrows::turnsOf(const std::vector<Vec3>& corners, float minTurnDegrees) {
  std::vector<size_t> turns;
  const float cosMin = std::cos(glm::radians(minTurnDegrees));
  auto apart = [](Vec3 p, Vec3 q) { return glm::length(Vec3(p.x - q.x, 0, p.z - q.z)); };
  // The path bends round a kerb in a few close corners: one turn is the way in before them and the
  // way out after them.
  for (size_t i = 1; i + 1 < corners.size(); ++i) {
    if (!turns.empty() && apart(corners[i], corners[turns.back()]) < kTurnSpan) continue;
    size_t out = i + 1;
    while (out + 1 < corners.size() && apart(corners[out], corners[i]) < kTurnSpan) ++out;
    Vec3 a = flatDir(corners[i - 1], corners[i]), b = flatDir(corners[i], corners[out]);
    if (glm::dot(a, b) < cosMin) turns.push_back(i);
  }
  return turns;
}

gs::MeshData RouteArrows::build(const std::vector<Vec3>& corners, const std::vector<size_t>& turns,
                                Vec4 colour) {
  gs::MeshData m;
  for (size_t i : turns) {
    size_t out = i + 1;
    while (out + 1 < corners.size() &&
           glm::length(Vec3(corners[out].x - corners[i].x, 0, corners[out].z - corners[i].z)) < kTurnSpan)
      ++out;
    const Vec3 c = corners[i], a = flatDir(corners[i - 1], c), b = flatDir(c, corners[out]);
    const float inLength = glm::length(Vec3(c.x - corners[i - 1].x, 0, c.z - corners[i - 1].z));
    // The line hugs the inner kerb: the chevrons keep to the lane, away from it.
    Vec3 across = b - a * glm::dot(a, b);
    across = glm::length(across) > 1e-4f ? -glm::normalize(across) * kLaneShift : Vec3(0);
    // Three chevrons on the approach, turning from the way in towards the way out.
    for (int k = 0; k < 3; ++k) {
      float back = 4.0f + 5.0f * static_cast<float>(2 - k);
      if (back > inLength) continue;
      Vec3 dir = glm::normalize(glm::mix(a, b, 0.2f + 0.3f * static_cast<float>(k)));
      Vec3 p = c - a * back + across;
      chevron(m, at({p.x, p.y + kLift, p.z}, yawOf(dir)), 3.2f, colour);
    }
    // The board: across the junction from the way in, beside the way out, facing the driver.
    const Vec3 s = c + a * 7.5f + b * 7.5f;
    m.append(gs::mesh::box({0.18f, 3.0f, 0.18f}, kPost), at({s.x, s.y + 1.5f, s.z}, yawOf(a)));
    const Mat4 board = at({s.x, s.y + 3.5f, s.z}, yawOf(a));
    m.append(gs::mesh::box({3.0f, 1.5f, 0.1f}, kBoard), board);
    // Its chevron, upright on the face toward the driver, pointing the way out.
    const float side = (a.x * b.z - a.z * b.x) > 0 ? 1.0f : -1.0f;  // +1: the turn is to the driver's right
    Mat4 face = glm::rotate(glm::translate(board, Vec3(0, 0, -0.07f)), glm::radians(90.0f), Vec3(1, 0, 0));
    face = glm::rotate(face, glm::radians(side * -90.0f), Vec3(0, 1, 0));
    for (float along : {-0.55f, 0.55f})
      chevron(m, glm::translate(face, Vec3(0, 0, along * side)), 1.2f, colour, 0.03f);
  }
  m.recomputeBounds();
  return m;
}

void RouteArrows::start() {
  if (!Keys::savedRouteArrows()) {
    setEnabled(false);
    return;
  }
  const RouteColours& c = routeColours(Keys::savedPalette());
  colour = c.line;
  markerColour = c.marker;
  arrows = engine().createObject("Turns", &object());
  arrows->addComponent<gs::MeshRenderer>()->castShadows = false;
  marker = engine().createObject("BayMarker", &object());
  auto* r = marker->addComponent<gs::MeshRenderer>();
  r->castShadows = false;
  // A "V" pointing down at the bay, doubled crosswise so it reads from every side.
  auto m = std::make_shared<gs::MeshData>();
  for (float turn : {0.0f, 90.0f})
    for (float s : {-1.0f, 1.0f}) {
      Mat4 arm = glm::rotate(Mat4(1), glm::radians(turn), Vec3(0, 1, 0));
      arm = glm::rotate(glm::translate(arm, Vec3(s * 0.55f, 0, 0)), glm::radians(s * 30.0f), Vec3(0, 0, 1));
      m->append(gs::mesh::box({0.45f, 2.4f, 0.45f}, markerColour), arm);
    }
  m->recomputeBounds();
  r->mesh = m;
  marker->setActive(false);
}

void RouteArrows::lateUpdate() {
  if (!gps || !arrows) return;
  const std::vector<Vec3>& corners = gps->Corners;
  // The first corner follows the bus every step: only the rest decides a rebuild.
  const auto ahead = corners.size() > 1 ? corners.begin() + 1 : corners.end();
  if (!std::equal(built.begin(), built.end(), ahead, corners.end())) {
    built.assign(ahead, corners.end());
    std::vector<size_t> turns = turnsOf(corners, minTurn);
    if (turns.size() > static_cast<size_t>(std::max(turnsShown, 0)))
      turns.resize(static_cast<size_t>(turnsShown));
    arrows->getComponent<gs::MeshRenderer>()->mesh =
        std::make_shared<gs::MeshData>(build(corners, turns, colour));
    ++rebuilds_;
  }
  const bool onBay = gps->Target && gps->Target->activeInHierarchy() && corners.size() >= 2;
  if (marker->activeSelf() != onBay) marker->setActive(onBay);
  if (!onBay) return;
  clock += gs::Time::deltaTime();
  const gs::SceneObject* bay = gps->Target->findChild("Marker");
  Vec3 p = bay ? bay->position() : gps->Target->position();
  marker->setPosition({p.x, p.y + markerHeight + 0.5f * std::sin(clock * 2.5f), p.z});
}
