#pragma once
// The town's cars: a few footprints (which set a car's collider, its kit physics and its spacing
// on a route) and, over each, the bodies and paints that make the traffic look various.
#include <cstdint>
#include <iterator>

#include "platform/render/mesh.h"

namespace carart {

struct CarShape {
  const char* name;
  float length, width, bodyHeight, cabinHeight, cabinLength, wheelRadius;  // metres
};
constexpr CarShape kShapes[] = {{"Hatch", 3.9f, 1.75f, 0.75f, 0.65f, 2.0f, 0.31f},
                                {"Saloon", 4.5f, 1.8f, 0.7f, 0.6f, 2.3f, 0.33f},
                                {"Van", 4.9f, 1.9f, 1.05f, 0.75f, 3.2f, 0.36f}};
constexpr int kShapeCount = static_cast<int>(std::size(kShapes));

enum class Body { Hatchback, Jeep, Saloon, Estate, Van, Pickup };

struct CarLook {
  const CarShape* shape;
  Body body;
  gs::Vec4 paint;
};

// The look of car `index` (route cars count from 0, kit and parked cars from their own offsets):
// its footprint comes from the index alone, so physics and spacing never depend on the look;
// `draw` (any 32-bit random draw, 0 for the fixed look) picks its body among those that fit the
// footprint and its paint.
CarLook carLook(int index, uint32_t draw = 0);

// The painted body (tinted by the paint at draw time: glass and trim are dark whatever the paint),
// and the unpainted lamps and trim, shared per body. The car's origin is on the ground.
gs::MeshPtr carBodyMesh(const CarShape& s, Body body);
gs::MeshPtr carTrimMesh(const CarShape& s, Body body);

}  // namespace carart
