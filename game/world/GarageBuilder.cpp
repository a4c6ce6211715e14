// Fills the garage's turntable with one display model per bus of content/buses.json, in garage
// order; only bus 0 is on show when the screen opens.
#include "game/world/BusBuilder.h"
#include "platform/io/scene_list.h"

namespace {

constexpr const char* kVehicles = "Garage/Turntable/Vehicles";

BusesData garageBuses(const gs::SceneContext& context) {
  return loadBusesFile(context.contentDir + "/buses.json");
}

void buildGarage(gs::Engine& engine, const gs::SceneContext& context) {
  auto* vehicles = engine.find(kVehicles, true);
  if (!vehicles) return;
  BusesData buses = garageBuses(context);
  for (size_t i = 0; i < buses.buses.size(); ++i) {
    auto* bus = buildBusDisplay(engine, vehicles, buses.buses[i]);
    bus->setActive(i == 0);
  }
}

void checkGarage(const gs::SceneContext& context) { garageBuses(context); }

const bool kRegistered = gs::SceneBuilders::add("garage", buildGarage, checkGarage);

}  // namespace
