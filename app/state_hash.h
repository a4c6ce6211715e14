#pragma once
// One number for the state of a run: every rigid body's position, rotation and velocities, the
// game-wide variables and the saved keys. Two runs that agree on it agree on what matters.
#include <cstdint>
#include <string>

namespace gs {
class Engine;
}

namespace gs::app {

uint64_t stateHash(const Engine& engine);
std::string hexOf(uint64_t h);

}  // namespace gs::app
