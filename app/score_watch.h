#pragma once
// The "score" watch: the driving score of the attempt in the gameplay scene, with the counts
// behind it, so tests and the level proof read what the complete dialog shows.
#include "platform/scene/engine.h"

namespace gs::app {

// {"final", "stars", "total", "comfort", "rules", "fuel", "newBest", and the counts}: the
// attempt's final score once the level is complete, else what it would score if it ended now;
// null when no bus was watched (the menus, free drive's start).
Value scoreReport(const Engine& engine);

}  // namespace gs::app
