#pragma once
// What the gameplay benches share: a host on the bundled content, and a real drive to measure.
//
// A real drive: the autopilot plays the level from a fresh load with a fixed seed while its
// presses are recorded (once, untimed); every repetition then loads the level afresh and replays
// those presses from the same start, so it drives the same route in the same frames whatever
// --benchmark_min_time is, and the bot's own thinking is not in the figure (a player's input costs
// nothing). The recording is made by the running build each time a bench starts, so it cannot go
// stale, and it follows whatever traffic the content has. Counters: metres the bus drove in the
// timed frames, the traffic cars that moved more than a metre, the cars in the driving view (a
// mean over the frames), and same_route: 1 when every repetition ended with the bus where the
// autopilot's own run ended (the same work).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/host.h"
#include "app/recording.h"
#include "game/autopilot/Autopilot.h"
#include "game/content/GameContent.h"
#include "game/frontend/ModeSelection.h"
#include "game/state/Constants.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/render_math.h"
#include "platform/time/time.h"

namespace gsbench {

// This thread's CPU seconds so far: on a machine shared with other work the wall time of a
// repetition grows with the load, its CPU time much less.
inline double threadCpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kGameplayScene = 5;
constexpr float kFrame = 1.0f / 60.0f;

inline std::unique_ptr<gs::app::Host> makeHost(bool headless, int level = 1, std::string dataDir = "",
                                               int width = 1280, int height = 720) {
  gs::Prefs::useMemory();
  gs::Prefs::setInt("levelno", level);
  gs::Prefs::setInt("vehicle", 0);
  if (dataDir.empty()) dataDir = std::filesystem::temp_directory_path() / "gs_bench";
  std::filesystem::create_directories(dataDir);
  gs::app::Options o;
  o.headless = headless;
  o.windowWidth = width;
  o.windowHeight = height;
  o.windowGiven = true;
  return std::make_unique<gs::app::Host>(o, gs::loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dataDir);
}

constexpr uint64_t kDriveSeed = 7;
constexpr int kLeadFrames = 120;     // 2 s: the dialogs answered, the bus driving off
constexpr int kDrivenFrames = 1800;  // 30 s of game time, timed
constexpr int kFreeDrive = 0;        // the level argument for free drive
constexpr int kBusiest = -1;         // the level argument for the level with the most traffic

// The career level with the most route and kit cars in the shipped content.
inline int busiestLevel() {
  static const int level = [] {
    GameContent content = loadContent(GS_CONTENT_DIR);
    int best = 1, most = -1;
    for (size_t i = 0; i < content.levels.levels.size(); ++i) {
      const LevelExtras& l = content.levels.levels[i].extras;
      if (l.trafficCars + l.kitCars > most) most = l.trafficCars + l.kitCars, best = static_cast<int>(i) + 1;
    }
    return best;
  }();
  return level;
}

inline int levelOf(benchmark::State& state) {
  return state.range(0) == kBusiest ? busiestLevel() : static_cast<int>(state.range(0));
}

// Fresh saved keys, the seed and the mode, then the gameplay scene, as
// `garrison --headless --seed N --scene 5 --set-pref levelno=L` starts.
inline void startLevel(gs::app::Host& host, int level) {
  gs::Prefs::useMemory();
  gs::Prefs::setInt("levelno", level == kFreeDrive ? 1 : level);
  gs::Prefs::setInt("vehicle", 0);
  ModeSelection::FreeMoode = level == kFreeDrive;
  gs::Random::seed(kDriveSeed);
  gs::Time::setTimeScale(1);  // as the level-complete dialog's buttons leave it (it stops the clock)
  host.engine().loadSceneNow(kGameplayScene);
}

// Free drive has no bay to go to: a destination as the route line finds one (tagged
// "checkdirection", its "Marker" on the bay's centre, facing the bay's way in), on level 1's first
// bay, so the autopilot drives the same streets in free drive's traffic. It has no trigger, so the
// game does not see it, and the replays leave it out.
inline void putFreeDriveDestination(gs::Engine& e) {
  static const GameContent content = loadContent(GS_CONTENT_DIR);
  const BusStop& stop = content.town.busStops.at(static_cast<size_t>(content.levels.levels.at(0).firstBay));
  gs::SceneObject* bay = e.createObject("BenchDestination");
  bay->setTag("checkdirection");
  bay->setPosition({stop.pos.x, 0.2f, stop.pos.y});
  gs::SceneObject* marker = e.createObject("Marker", bay);
  marker->setPosition({stop.pos.x, 0.2f, stop.pos.y});
  marker->setRotation(gs::eulerDegrees({0, stop.heading, 0}));
}

inline std::vector<gs::SceneObject*> trafficCars(gs::Engine& e) {
  std::vector<gs::SceneObject*> cars;
  for (const char* holder : {"Traffic/RouteCars", "Traffic/KitCars"})
    if (gs::SceneObject* h = e.find(holder, true))
      for (gs::SceneObject* c : h->children())
        if (c->activeInHierarchy()) cars.push_back(c);
  return cars;
}

// The camera that draws the window last (the driving view), or null.
inline const gs::Camera* drivingCamera(gs::Engine& e) {
  const gs::Camera* best = nullptr;
  for (const gs::Camera* c : e.enabledOfType<gs::Camera>())
    if (c->renderTargetId < 0 && c->object().activeInHierarchy() && (!best || c->depth > best->depth))
      best = c;
  return best;
}

inline int carsInView(gs::Engine& e, const std::vector<gs::SceneObject*>& cars) {
  const gs::Camera* cam = drivingCamera(e);
  if (!cam) return 0;
  const gs::Frustum f = gs::frustumFromMatrix(cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix());
  int n = 0;
  for (const gs::SceneObject* c : cars) n += f.intersectsSphere(c->position(), 3.0f);
  return n;
}

// What one drive did, for the counters; the reads cost a few loads a frame.
struct DriveTally {
  double metres = 0, carsMoved = 0, carsSeen = 0, frames = 0, seconds = 0, cpuSeconds = 0;
  int runs = 0;
  bool sameRoute = true;
  gs::Vec3 expectedEnd{0};

  struct Run {
    DriveTally& t;
    gs::Engine& e;
    const gs::SceneObject* bus;
    std::vector<gs::SceneObject*> cars;
    std::vector<gs::Vec3> carStart;
    gs::Vec3 last{0};
    int frames = 0;
    Run(DriveTally& tally, gs::Engine& engine)
        : t(tally), e(engine), bus(engine.findWithTag("Player")), cars(trafficCars(engine)) {
      for (auto* c : cars) carStart.push_back(c->position());
      if (bus) last = bus->position();
    }
    void frame() {
      frame([this] { e.frame(kFrame); });
    }
    template <typename Frame>
    void frame(Frame f) {
      f();
      if (!bus && (bus = e.findWithTag("Player"))) last = bus->position();  // tagged on its first frame
      if (bus) {
        const gs::Vec3 p = bus->position();
        t.metres += std::hypot(p.x - last.x, p.z - last.z);
        last = p;
      }
      if (frames++ % 10 == 0) t.carsSeen += 10.0 * carsInView(e, cars);
    }
    void end(double seconds, double cpuSeconds) {
      t.seconds += seconds;
      t.cpuSeconds += cpuSeconds;
      t.frames += frames;
      for (size_t i = 0; i < cars.size(); ++i)
        t.carsMoved += glm::length(cars[i]->position() - carStart[i]) > 1.0f;
      t.sameRoute = t.sameRoute && last == t.expectedEnd;
      ++t.runs;
    }
  };

  void report(benchmark::State& state) const {
    const double n = std::max(runs, 1);
    state.counters["metres"] = metres / n;
    state.counters["cars_moved"] = carsMoved / n;
    state.counters["cars_in_view"] = carsSeen / std::max(frames, 1.0);
    state.counters["same_route"] = sameRoute;
    state.counters["frames"] = frames / n;
    state.counters["frame_us"] = seconds * 1e6 / std::max(frames, 1.0);
    // The same frames' CPU time on this thread.
    state.counters["cpu_frame_us"] = cpuSeconds * 1e6 / std::max(frames, 1.0);
    state.counters["x_realtime"] = frames / 60.0 / std::max(seconds, 1e-9);
  }
};

// The autopilot's presses on a level, frame by frame from the load; where the bus ended.
struct Route {
  std::vector<gs::app::Recording::Record> records;  // frames counted from the load
  int frames = 0;                                   // after the load
  gs::Vec3 busEnd{0};
};

// Untimed: the autopilot drives `frames` frames from a fresh load (or until the level is over,
// when untilOver), its presses recorded. Without the bot (withBot false) nobody touches anything:
// the bus stands on its marker with the objective dialog up.
inline Route recordAutopilot(gs::app::Host& host, int level, int frames, bool untilOver,
                             bool withBot = true) {
  Route route;
  gs::Engine& e = host.engine();
  startLevel(host, level);
  if (level == kFreeDrive && withBot) putFreeDriveDestination(e);
  if (withBot) e.createObject("Autopilot")->addComponent<Autopilot>();
  const int64_t loaded = e.clock().frameCount;
  host.input().recorder = [&](const std::string& line) {
    auto space = line.find(' ');
    route.records.push_back({e.clock().frameCount - loaded, line.substr(0, space),
                             space == std::string::npos ? "" : line.substr(space + 1)});
  };
  while (route.frames < frames && !(untilOver && Constants::LevelOver)) {
    e.frame(kFrame);
    ++route.frames;
  }
  host.input().recorder = nullptr;
  if (const gs::SceneObject* bus = e.findWithTag("Player")) route.busEnd = bus->position();
  return route;
}

// The autopilot's route on a level, recorded once per process in a headless host of its own
// (withBot false: no input at all).
inline const Route& routeOf(int level, int frames, bool untilOver = false, bool withBot = true) {
  static std::map<std::tuple<int, int, bool, bool>, Route> routes;
  auto key = std::make_tuple(level, frames, untilOver, withBot);
  auto it = routes.find(key);
  if (it == routes.end()) {
    auto host = makeHost(true, level);
    it = routes.emplace(key, recordAutopilot(*host, level, frames, untilOver, withBot)).first;
  }
  return it->second;
}

// The route fed back from a fresh load: its presses in the frames they were made.
class RouteReplay {
 public:
  RouteReplay(gs::app::Host& host, int level, const Route& route) : host_(host) {
    startLevel(host, level);
    rec_.records = route.records;
    const int64_t loaded = host.engine().clock().frameCount;
    for (auto& r : rec_.records) r.frame += loaded;
    player_.emplace(rec_);
    host.input().addSource(&*player_);
  }
  ~RouteReplay() { host_.input().removeSource(&*player_); }

 private:
  gs::app::Host& host_;
  gs::app::Recording rec_;
  std::optional<gs::app::ReplayPlayer> player_;
};

// The timed part alone (its own function, so a profiler can be told to count only it:
// valgrind --tool=callgrind --toggle-collect='*timedFrames*').
template <typename Frame>
[[gnu::noinline]] double timedFrames(DriveTally::Run& run, int frames, Frame frame, double& cpuSeconds) {
  const double c0 = threadCpuNow();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) run.frame(frame);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cpuSeconds = threadCpuNow() - c0;
  return s;
}

// Times `frames` frames of the route after its untimed lead-in, from a fresh load, as one
// repetition; `frame` runs one frame (the engine's, or a drawn one).
template <typename Frame>
[[gnu::noinline]] double timeDrive(gs::app::Host& host, int level, const Route& route, DriveTally& t,
                                   int frames, Frame frame) {
  RouteReplay replay(host, level, route);
  for (int i = 0; i < kLeadFrames; ++i) frame();
  DriveTally::Run run(t, host.engine());
  double cpu = 0;
  const double s = timedFrames(run, frames, frame, cpu);
  run.end(s, cpu);
  return s;
}

}  // namespace gsbench
