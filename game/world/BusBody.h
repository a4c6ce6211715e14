#pragma once
// The painted shell of a garage bus as one mesh: each style has its own silhouette (nose, roof,
// windows, lamps, mirrors) over the same footprint, so the look never changes how a bus drives.
#include "game/content/BusesData.h"
#include "platform/render/mesh.h"

namespace busart {

// Underside of the body and bottom of the windows, metres over the ground.
constexpr float kSkirtY = 0.35f;
constexpr float kWaistY = 1.5f;

// The shell with its interior (floor, ceiling, seats, driver's seat, dashboard and gauges).
// `driverSeat` is where the driver sits (ignored when the bus has none).
gs::MeshData busShell(const BusData& b, const gs::Vec3& driverSeat);

// The outside mirrors on their arms, beside the shell.
gs::MeshData busMirrors(const BusData& b);
// The middle of a mirror's glass in the bus's frame: side -1 the left mirror, +1 the right.
gs::Vec3 mirrorGlass(const BusData& b, float side);

// The cab's steering wheel: a rim of `radius` in the x-z plane with three spokes and a hub.
gs::MeshData steeringWheel(float radius);

}  // namespace busart
