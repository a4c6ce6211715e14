#include "game/camera/GPSSystem.h"

#include "game/town/TownBuilder.h"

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
  object().setPosition(Target->position());
  gs::NavMesh* mesh = navMesh ? navMesh : townNavMesh();
  Path = mesh && mesh->ready() ? mesh->findPath(Player->position(), Target->position(), mask)
                               : std::vector<gs::Vec3>{};
  Corners = Path;
  if (!LineRenderer) return;
  LineRenderer->setPositionCount(static_cast<int>(Corners.size()));
  for (size_t i = 0; i < Corners.size(); ++i) LineRenderer->setPosition(static_cast<int>(i), Corners[i]);
}
