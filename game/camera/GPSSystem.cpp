#include "game/camera/GPSSystem.h"

#include "game/content/TownNavGeometry.h"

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

void GPSSystem::GetPlayer() {
  Player = engine().findWithTag("Player");
  Target = engine().findWithTag("checkdirection");
}

void GPSSystem::SetLineRendererWidth(float val) {
  if (LineRenderer) LineRenderer->setWidth(val, val);
}

void GPSSystem::physicsStep() {
  if (!Target || !Player) return;
  const gs::Vec3 to = Target->position();
  object().setPosition(to);
  gs::NavMesh* mesh = navMesh ? navMesh : townNavMesh();
  if (!(mesh && mesh->ready())) mesh = nullptr;
  const gs::Vec3 from = Player->position();
  const float dx = from.x - queryFrom.x, dz = from.z - queryFrom.z;
  const bool same = queried && to == queryTo && mask == queryMask && Target.get() == queryTarget &&
                    mesh == queryMesh && LineRenderer.get() == queryLine &&
                    dx * dx + dz * dz < kRequeryDistance * kRequeryDistance;
  if (same) {
    // The bus has moved less than the requery distance: only the line's start follows it.
    if (Path.empty()) return;
    Path.front() = {pathStart.x + dx, pathStart.y, pathStart.z + dz};
    Corners.front() = Path.front();
    if (LineRenderer) LineRenderer->setPosition(0, Corners.front());
    return;
  }
  Path = mesh ? mesh->findPath(from, to, mask) : std::vector<gs::Vec3>{};
  queried = true;
  queryFrom = from;
  queryTo = to;
  queryMask = mask;
  queryTarget = Target.get();
  queryMesh = mesh;
  queryLine = LineRenderer.get();
  if (!Path.empty()) pathStart = Path.front();
  Corners = Path;
  writeLine();
}

void GPSSystem::writeLine() {
  if (!LineRenderer) return;
  LineRenderer->setPositionCount(static_cast<int>(Corners.size()));
  for (size_t i = 0; i < Corners.size(); ++i) LineRenderer->setPosition(static_cast<int>(i), Corners[i]);
}
