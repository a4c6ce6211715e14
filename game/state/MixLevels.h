#pragma once
// The game's mix in one place: the level of each kind of sound as its source's volume (0..1).
// The clips themselves peak at about -13 dBFS RMS (engine) to -19 (radio); these put the radio, the
// bus's engine at cruise and the cues at about the same loudness, so each reads over the others,
// and leave the sum well under the limiter.
namespace MixLevels {
constexpr float radio = 0.9f;           // about -19.5 dBFS
constexpr float busEngineIdle = 0.28f;  // about -25 dBFS standing
constexpr float busEngineFull = 0.55f;  // about -19 dBFS at full revs and throttle
constexpr float trafficMotor = 0.6f;    // at its minimum distance; falls off with distance
constexpr float trafficHorn = 0.8f;
constexpr float rainOnRoof = 0.45f;    // inside a rain zone, in the cockpit under the roof
constexpr float rainOutside = 0.2f;    // inside a rain zone, from the chase camera
constexpr float tyres = 0.5f;          // at a full skid
constexpr float brakeAir = 0.6f;       // the brake's release at a stop
constexpr float impactFull = 1.0f;     // a knock of 5 m/s or more
constexpr float reverseBeeper = 0.5f;  // the beeper while the bus reverses, heard over the engine
}  // namespace MixLevels
