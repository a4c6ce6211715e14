// How the game's motion looks and sounds in a real window: the bus is drawn where it is between its
// physics steps, so at a steady speed it moves as far on every drawn frame (50 steps a second
// against 60 frames used to leave one frame in six standing still); what it strikes costs it speed
// and heading over several frames, and the knock is in the window's audio, captured through SDL's
// disk driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/host.h"
#include "game/play/GameControl.h"
#include "game/play/VehicleInputBridge.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/render/virtual_display.h"
#include "platform/vehicle/vehicle_impacts.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/scratch_dir.h"
#include "tests/street_obstacles.h"

namespace gs::e2e {
namespace {

// Registered after the game's own subsystems: sees each frame's bus where the renderer drew it.
struct DrawnBus : Subsystem {
  const SceneObject* bus = nullptr;
  std::vector<Vec3> drawn;
  void render() override {
    if (bus) drawn.push_back(bus->position());
  }
};

TEST(WindowFeel, TheDrawnBusMovesAsFarOnEveryFrameAtASteady45) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  test::ScratchDir dir{"window-feel"};
  Prefs::useMemory();
  Prefs::setInt("levelno", 1);
  Prefs::setInt("vehicle", 0);
  app::Options o;
  o.windowWidth = 480, o.windowHeight = 320, o.windowGiven = true;
  app::Host host(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
  ASSERT_NE(host.window(), nullptr);
  Engine& engine = host.engine();
  engine.loadSceneNow(5);
  auto frame = [&] {
    engine.frame(1 / 60.0f);
    host.window()->swap();
  };
  for (int i = 0; i < 5; ++i) frame();
  auto* control = engine.findObjectsOfType<GameControl>().front();
  control->objectiveok();
  control->ButtonControl();
  SceneObject* bus = engine.findWithTag("Player");
  ASSERT_NE(bus, nullptr);
  // The test holds the pedals: 45 km/h from the start down the first straight.
  bus->getComponent<VehicleInputBridge>()->setEnabled(false);
  auto* vehicle = bus->getComponent<VehiclePhysics>();
  vehicle->paused = false;
  bus->getComponent<RigidBody>()->setVelocity(bus->forward() * (45 / 3.6f));
  DrawnBus probe;
  probe.bus = bus;
  engine.addSubsystem(&probe);
  std::vector<float> kmh;
  for (int i = 0; i < 150; ++i) {
    vehicle->throttleInput = std::clamp((45 - vehicle->forwardSpeed() * 3.6f) * 0.5f, 0.0f, 1.0f);
    frame();
    kmh.push_back(vehicle->forwardSpeed() * 3.6f);
  }
  engine.removeSubsystem(&probe);
  ASSERT_EQ(probe.drawn.size(), 150u);
  // The first half second lets the pedals settle; then the speed holds within a few per cent.
  std::vector<float> moved;
  for (size_t i = 31; i < probe.drawn.size(); ++i) {
    moved.push_back(glm::length(probe.drawn[i] - probe.drawn[i - 1]));
    EXPECT_NEAR(kmh[i], 45, 2) << "frame " << i << ": not steady";
  }
  auto [least, most] = std::minmax_element(moved.begin(), moved.end());
  EXPECT_GT(*least, 0.15f) << "metres: no frame stands still";
  EXPECT_LT((*most - *least) / *most, 0.10f) << *least << " .. " << *most << " m a frame";
}

// The gameplay scene of level 1 in a window, its bus under the test's pedals and frames paced by
// the real clock, so the captured audio keeps time with them.
struct WindowLevel {
  test::ScratchDir dir{"window-strikes"};
  std::unique_ptr<app::Host> host;
  SceneObject* bus = nullptr;
  VehiclePhysics* vehicle = nullptr;
  std::chrono::steady_clock::time_point opened, last;
  WindowLevel() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("audio.raw").c_str(), 1);
    Prefs::useMemory();
    Prefs::setInt("levelno", 1);
    Prefs::setInt("vehicle", 2);
    app::Options o;
    o.windowWidth = 480, o.windowHeight = 320, o.windowGiven = true;
    host = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
    opened = last = std::chrono::steady_clock::now();
  }
  ~WindowLevel() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  double seconds() const { return std::chrono::duration<double>(last - opened).count(); }
  void frame() {
    auto now = std::chrono::steady_clock::now();
    float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 1 / 240.0f, 1 / 20.0f);
    last = now;
    host->engine().frame(dt);
    host->window()->swap();
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  void start() {
    Engine& engine = host->engine();
    engine.loadSceneNow(5);
    for (int i = 0; i < 5; ++i) frame();
    auto* control = engine.findObjectsOfType<GameControl>().front();
    control->objectiveok();
    control->ButtonControl();
    bus = engine.findWithTag("Player");
    bus->getComponent<VehicleInputBridge>()->setEnabled(false);
    vehicle = bus->getComponent<VehiclePhysics>();
    vehicle->paused = false;
    for (int i = 0; i < 60; ++i) frame();  // settled on its wheels, the knocks' quiet start over
  }
  // The captured mix (stereo float samples at 44.1 kHz), read once the device has closed.
  std::vector<float> audio() {
    host.reset();
    std::ifstream in(dir.file("audio.raw"), std::ios::binary);
    std::vector<float> samples;
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
    return samples;
  }
};

float headingOf(const SceneObject& o) { return glm::degrees(std::atan2(o.forward().x, o.forward().z)); }

// Degrees between two headings, 0..180.
float turnedBy(float from, float to) { return std::abs(std::remainder(to - from, 360.0f)); }

// dBFS RMS of the captured mix over [from, to) seconds.
float loudness(const std::vector<float>& s, double from, double to) {
  size_t a = std::min(s.size(), size_t(std::max(0.0, from) * 44100) * 2);
  size_t b = std::min(s.size(), size_t(std::max(0.0, to) * 44100) * 2);
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
  return float(10 * std::log10(std::max(sum / std::max<double>(double(b - a), 1), 1e-12)));
}

// The loudest 20 ms of [from, to) seconds, dBFS RMS.
float loudest(const std::vector<float>& s, double from, double to) {
  float most = -120;
  for (double t = from; t < to; t += 0.01) most = std::max(most, loudness(s, t, t + 0.02));
  return most;
}

TEST(WindowFeel, ARearEndATreeAndAKerbEachCostSpeedAndHeadingOverFramesAndAreHeard) {
  if (!std::getenv("GS_REALTIME_AUDIO"))
    GTEST_SKIP() << "runs as WindowFeel.KnocksOnTheRealClock, on its own: its audio keeps the real clock";
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  enum class Hit { routeCar, tree, kerb };
  struct Case {
    Hit what;
    const char* name;
    float leastDrop;    // km/h
    float leastLouder;  // dB the knock stands above the mix before it
  };
  const Case cases[] = {
      {Hit::routeCar, "a route car's tail", 5, 5},
      {Hit::tree, "a tree", 5, 4},
      // A kerb's bump is a soft knock; on the real clock its strength, so its peak, varies by a few dB.
      {Hit::kerb, "a kerb", 0.5f, 3}};
  struct Seen {
    float drop = 0, turned = 0;
    std::vector<float> drops;  // km/h lost each frame in the second after the first knock
    int knocks = 0;
    double at = -1, before = 0;  // seconds into the capture: the first knock, and the run's start
  };
  WindowLevel level;
  ASSERT_NE(level.host->window(), nullptr);
  std::vector<Seen> seen;
  for (const Case& c : cases) {
    level.start();
    Engine& engine = level.host->engine();
    SceneObject& bus = *level.bus;
    if (c.what == Hit::routeCar) test::routeCarAhead(engine, bus, 40, 0)->changeSpeed(0);
    if (c.what == Hit::tree) test::treeAhead(engine, bus, 40, 1.0f);
    if (c.what == Hit::kerb) test::kerbOnTheRight(engine, bus);
    // Set going at 50 km/h; that jolt is a knock of its own, so the count starts after it.
    bus.getComponent<RigidBody>()->setVelocity(bus.forward() * (50 / 3.6f));
    for (int i = 0; i < 10; ++i) level.frame();
    auto* impacts = bus.getComponent<VehicleImpacts>();
    const int knocksBefore = impacts->knocks();
    Seen s;
    s.before = level.seconds();
    float last = level.vehicle->forwardSpeed() * 3.6f, top = last, low = last, heading0 = 0;
    for (int i = 0; i < 60 * 6 && (s.at < 0 || level.seconds() < s.at + 1.5); ++i) {
      level.vehicle->throttleInput = 0.3f;
      level.vehicle->steerInput = c.what == Hit::kerb && s.at < 0 ? 0.6f : 0.0f;  // into the kerb at a slant
      level.frame();
      float kmh = level.vehicle->forwardSpeed() * 3.6f;
      if (s.at < 0 && impacts->knocks() > knocksBefore) s.at = level.seconds(), heading0 = headingOf(bus);
      if (s.at >= 0 && level.seconds() < s.at + 1) {
        s.drops.push_back(last - kmh);
        low = std::min(low, kmh);
        s.turned = std::max(s.turned, turnedBy(heading0, headingOf(bus)));
      }
      if (s.at < 0) top = kmh;
      last = kmh;
    }
    s.drop = top - low;
    s.knocks = impacts->knocks() - knocksBefore;
    seen.push_back(s);
  }
  std::vector<float> mix = level.audio();
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    const Seen& s = seen[i];
    SCOPED_TRACE(c.name);
    ASSERT_GE(s.knocks, 1) << "struck";
    ASSERT_GT(s.at - s.before, 0.5) << "struck on the way, not at the start";
    ASSERT_GE(s.drops.size(), 10u) << "frames after the knock";
    EXPECT_GT(s.drop, c.leastDrop) << "km/h lost";
    // Several of the first frames after the knock each lose speed, none of them most of it.
    auto first = s.drops.begin() + std::min<long>(10, static_cast<long>(s.drops.size()));
    long losing = std::count_if(s.drops.begin(), first, [](float d) { return d > 0.02f; });
    EXPECT_GE(losing, 3) << "of the first 10 frames lost speed: over several frames, not one";
    EXPECT_LT(*std::max_element(s.drops.begin(), first), 0.6f * s.drop);
    EXPECT_GT(s.turned, 0.3f) << "degrees of heading";
    // The knock stands out of the engine's and the traffic's mix around it.
    float around = loudness(mix, s.before + 0.2, s.at - 0.6);
    float knock = loudest(mix, s.at - 0.3, s.at + 0.6);
    EXPECT_GT(knock - around, c.leastLouder) << around << " dBFS around, " << knock << " dBFS at the knock";
  }
}

}  // namespace
}  // namespace gs::e2e
