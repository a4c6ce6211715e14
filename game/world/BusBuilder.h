#pragma once
// Builds one garage bus as a scene object: body shell with cab, seats and doors, wheels, lamps,
// cameras, the seated driver with his first-person hands, and the components that drive it.
#include "game/content/BusesData.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"

class SteeringWheel;

// HUD pieces of the gameplay scene every bus talks to (any may be null).
struct BusHud {
  SteeringWheel* steeringWheel = nullptr;  // Canvas/Hud/Controls/SteeringWheel/Wheel
  gs::SceneObject* speedNeedle = nullptr;  // Canvas/Hud/Speedometer/Needle
  gs::Text* speedText = nullptr;           // Canvas/Hud/Speedometer/Speed
};

// The bus object, named after the bus's id, inactive, under `parent`. Children by name: "Body",
// "Wheels", "Cab" (with "SteeringWheel"), "Doors", "Driver", "Hands", "Audio", "backlights",
// "carsignals" (child 0 right, child 1 left), "campos" (child 1 the cockpit camera), "passengers".
gs::SceneObject* buildBus(gs::Engine& engine, gs::SceneObject* parent, const BusData& bus, const BusHud& hud);

// The garage's turntable model of one bus, named after its id, active, under `parent`: body and
// wheels only, nothing that drives.
gs::SceneObject* buildBusDisplay(gs::Engine& engine, gs::SceneObject* parent, const BusData& bus);
