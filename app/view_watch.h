#pragma once
// The "view" watch: what the player's camera shows near by, counted from its frustum (the same in a
// headless run, which draws nothing).
#include "platform/scene/engine.h"

namespace gs::app {

// {"cars", "movingCars", "people", "buildings"}: route and kit cars (those of them moving faster
// than a walk), humanoid figures and the town's buildings whose bounds meet the main camera's
// frustum within kViewMetres; null without a camera.
constexpr float kViewMetres = 150;
Value viewReport(const Engine& engine);

}  // namespace gs::app
