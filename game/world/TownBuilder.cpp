#include "game/world/TownBuilder.h"

#include "game/content/TownNavGeometry.h"
#include "game/frontend/ModeSelection.h"
#include "game/mission/DriveScorer.h"
#include "game/play/SteeringWheel.h"
#include "game/play/TimeerScript.h"
#include "game/state/Keys.h"
#include "game/world/BusBuilder.h"
#include "game/world/TownBuilderColliders.h"
#include "game/world/TownBuilderParts.h"
#include "game/world/WorldEdge.h"
#include "platform/core/log.h"
#include "platform/physics/bvh_cache.h"
#include "platform/prefs/prefs.h"

namespace {

const bool kRegistered = gs::SceneBuilders::add("town", buildTownScene, checkTownContent);

gs::SceneObject* need(gs::Engine& engine, const std::string& path) {
  auto* o = engine.find(path, true);
  if (!o) throw gs::ContentError("gameplay scene: the town builder needs the object \"" + path + "\"");
  return o;
}

template <typename T>
T* componentAt(gs::Engine& engine, const std::string& path) {
  auto* o = engine.find(path, true);
  return o ? o->getComponent<T>() : nullptr;
}

// Only the level being played and the bus that drives it are built: the other levels' content
// and the other buses stay as empty, inactive holders, so every index the game reads resolves
// while the per-frame passes see one level. Out-of-range saves fall back as the level set-up does.
int chosenLevel(const LevelsData& levels) {
  if (ModeSelection::FreeMoode) return 0;
  int level = Keys::savedLevel();
  return level <= static_cast<int>(levels.levels.size()) ? level : 1;
}

size_t chosenBus(const BusesData& buses) {
  int bus = gs::Prefs::getInt(Keys::vehicle);
  return bus >= 0 && bus < static_cast<int>(buses.buses.size()) ? static_cast<size_t>(bus) : 0;
}

void buildBuses(gs::Engine& engine, const BusesData& buses) {
  BusHud hud;
  hud.steeringWheel = componentAt<SteeringWheel>(engine, "Canvas/Hud/Controls/SteeringWheel/Wheel");
  hud.speedNeedle = engine.find("Canvas/Hud/Speedometer/Needle", true);
  hud.speedText = componentAt<gs::Text>(engine, "Canvas/Hud/Speedometer/Speed");
  auto* manager = need(engine, "VehicleManager");
  size_t chosen = chosenBus(buses);
  for (size_t i = 0; i < buses.buses.size(); ++i) {
    if (i == chosen) {
      buildBus(engine, manager, buses.buses[i], hud);
      continue;
    }
    engine.createObject(buses.buses[i].id, manager)->setActive(false);
  }
}

// The objective dialog tells the chosen level's task (free drive puts its own sentence there).
void showObjective(gs::Engine& engine, const LevelsData& levels) {
  auto* body = componentAt<gs::Text>(engine, "Canvas/ObjectiveDialog/Panel/Body");
  int level = chosenLevel(levels);
  if (!body || level < 1) return;
  body->text = levels.levels[static_cast<size_t>(level - 1)].objective;
}

std::unique_ptr<TownData>& lastTown();

// Kept while the town stays the same, so what holds on to it stays valid.
void rememberTown(const TownData& town) {
  auto& kept = lastTown();
  if (!kept || kept->roads.size() != town.roads.size()) kept = std::make_unique<TownData>(town);
}

}  // namespace

// The start-up check runs before anything is written: it reads the record of a clean check but
// leaves writing it to the load.
void checkTownContent(const gs::SceneContext& context) {
  loadValidContent(context.contentDir, context.dataDir, false);
}

void buildTownScene(gs::Engine& engine, const gs::SceneContext& context) {
  (void)kRegistered;
  GameContent content = loadValidContent(context.contentDir, context.dataDir);
  TownNavBake nav(content.town, context.dataDir);  // baked while the rest is built
  townbuild::defineAnimations();
  auto* levelManager = need(engine, "LevelManager");
  auto* levels = need(engine, "Levels");
  need(engine, "VehicleManager");
  // The ground's tree is ready (or the physics world waits for it) when the scene is loaded.
  townbuild::TownStats town =
      townbuild::buildStaticTown(engine, content.town, context.drawn, &context.dataDir);
  townbuild::buildStreetColliders(engine, content.town);
  townbuild::buildWorldEdge(engine, content.town);
  townbuild::buildLevels(engine, content, levelManager, levels, chosenLevel(content.levels));
  townbuild::buildMarchingSquads(engine, content.town);
  townbuild::buildTraffic(engine, content, chosenLevel(content.levels));
  buildBuses(engine, content.buses);
  for (auto* bus : need(engine, "VehicleManager")->children())
    if (auto* scorer = bus->getComponent<DriveScorer>()) scorer->setRoads(content.town);
  if (auto* timer = componentAt<TimeerScript>(engine, "Timer")) {
    timer->levelsMin.clear();
    for (const auto& l : content.levels.levels) timer->levelsMin.push_back(l.levelsMin);
  }
  showObjective(engine, content.levels);
  nav.finish();
  rememberTown(content.town);
}

namespace {
std::unique_ptr<TownData>& lastTown() {
  static std::unique_ptr<TownData> town;
  return town;
}
}  // namespace

const TownData* townData() { return lastTown().get(); }
