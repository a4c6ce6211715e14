#include "game/camera/GPSSystem.h"

#include <algorithm>

#include "game/world/TownBuilder.h"

GS_REGISTER(GPSSystem)

void GPSSystem::reflect(gs::Reflector<GPSSystem>& r) {
  r.field("LineRenderer", &GPSSystem::LineRenderer)
      .field("mask", &GPSSystem::mask)
      .field("Corners", &GPSSystem::Corners)
      .field("Player", &GPSSystem::Player)
      .field("Target", &GPSSystem::Target)
      .field("test", &GPSSystem::test)
      .handler("GetPlayer", &GPSSystem::GetPlayer)
      .handler("SetLineRendererWidth", &GPSSystem::SetLineRendererWidth);
}

void GPSSystem::start() {
  // An integer addition: the scene's mask is expected not to hold the "Walkable" bit yet.
  mask += 1 << gs::NavMesh::areaFromName("Walkable");
  Path.clear();
  invoke("GetPlayer", 0.5f);
}

// Calling this again picks up a new objective; the changed Target then fails the comparison in
// physicsStep and forces a query.
void GPSSystem::GetPlayer() {
  Player = engine().findWithTag("Player");
  Target = engine().findWithTag("checkdirection");
}

void GPSSystem::SetLineRendererWidth(float val) {
  if (LineRenderer) LineRenderer->setWidth(val, val);
}

namespace {

gs::Vec2 flat(const gs::Vec3& p) { return {p.x, p.z}; }

// Squared distance from p to the segment a-b, and where along it (0 at a, 1 at b) p falls.
float toSegment(gs::Vec2 p, gs::Vec2 a, gs::Vec2 b, float* along = nullptr) {
  const gs::Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  float t = len2 > 1e-8f ? glm::dot(p - a, ab) / len2 : 0.0f;
  if (along) *along = t;
  t = std::clamp(t, 0.0f, 1.0f);
  const gs::Vec2 d = p - (a + ab * t);
  return glm::dot(d, d);
}

}  // namespace

bool GPSSystem::follow(const gs::Vec3& bus) {
  const gs::Vec2 p = flat(bus);
  // No line (a failed query) or a single point: asked again once the bus has moved a metre.
  if (Path.size() < 2)
    return glm::dot(p - flat(queryFrom), p - flat(queryFrom)) < kRetryDistance * kRetryDistance;
  // The bus has passed the next corner once the stretch after it is the nearer one and the bus is
  // along it.
  while (Path.size() >= 3) {
    float along = 0;
    const float next = toSegment(p, flat(Path[1]), flat(Path[2]), &along);
    if (along <= 0 || next > toSegment(p, flat(passed), flat(Path[1]))) break;
    passed = Path[1];
    Path.erase(Path.begin() + 1);
  }
  if (toSegment(p, flat(passed), flat(Path[1])) > kCorridor * kCorridor) return false;
  Path.front() = {bus.x, passed.y, bus.z};
  return true;
}

void GPSSystem::physicsStep() {
  if (!Target || !Player) return;
  const gs::Vec3 to = Target->position();
  object().setPosition(to);
  gs::NavMesh* mesh = navMesh ? navMesh : townNavMesh();
  if (!(mesh && mesh->ready())) mesh = nullptr;
  const gs::Vec3 from = Player->position();
  const bool same = queried && to == queryTo && mask == queryMask && Target.get() == queryTarget &&
                    mesh == queryMesh && LineRenderer.get() == queryLine;
  if (same) {
    const size_t before = Path.size();
    if (follow(from)) {
      if (Path.size() < 2) return;
      if (Path.size() != before) {
        Corners = Path;
        writeLine();
      } else {
        Corners.front() = Path.front();
        if (LineRenderer) LineRenderer->setPosition(0, Corners.front());
      }
      return;
    }
  }
  Path = mesh ? mesh->findPath(from, to, mask) : std::vector<gs::Vec3>{};
  queried = true;
  queryFrom = from;
  queryTo = to;
  queryMask = mask;
  queryTarget = Target.get();
  queryMesh = mesh;
  queryLine = LineRenderer.get();
  if (!Path.empty()) passed = Path.front();
  Corners = Path;
  writeLine();
}

// An empty path sets the count to zero, which clears the old line.
void GPSSystem::writeLine() {
  if (!LineRenderer) return;
  LineRenderer->setPositionCount(static_cast<int>(Corners.size()));
  for (size_t i = 0; i < Corners.size(); ++i) LineRenderer->setPosition(static_cast<int>(i), Corners[i]);
}
