// The gameplay scene built from the bundled content: how long a load takes, the load to the first
// steady frame, a driving frame with every subsystem, a whole level's real-time factor, and (when
// a display is there, e.g. under xvfb-run) the window's tick without the draw, the load to the
// first drawn frame and drawn frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/host.h"
#include "app/recording.h"
#include "game/autopilot/Autopilot.h"
#include "game/content/GameContent.h"
#include "game/frontend/ModeSelection.h"
#include "game/state/Constants.h"
#include "game/world/TownBuilder.h"
#include "platform/core/random.h"
#include "platform/time/time.h"
#include "platform/render/camera.h"
#include "platform/render/render_math.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr int kGameplayScene = 5;
constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<gs::app::Host> makeHost(bool headless, int level = 1, std::string dataDir = "") {
  gs::Prefs::useMemory();
  gs::Prefs::setInt("levelno", level);
  gs::Prefs::setInt("vehicle", 0);
  if (dataDir.empty()) dataDir = std::filesystem::temp_directory_path() / "gameplay_bench";
  std::filesystem::create_directories(dataDir);
  gs::app::Options o;
  o.headless = headless;
  return std::make_unique<gs::app::Host>(o, gs::loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dataDir);
}

bool hasDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no display (run under xvfb-run)");
  return false;
}

// A bindable handler of the first active component, as its button would call it.
void call(gs::Engine& e, const char* cls, const char* handler) {
  if (gs::Component* c = e.findFirstActive(cls))
    if (const gs::HandlerInfo* h = c->type().handler(handler)) h->call(*c, {});
}

// The player's first taps (objective OK, the button scheme), then the accelerator held.
void startDriving(gs::app::Host& host) {
  gs::Engine& e = host.engine();
  e.loadSceneNow(kGameplayScene);
  e.frame(kFrame);
  call(e, "GameControl", "objectiveok");
  call(e, "GameControl", "ButtonControl");
  host.input().pressKey("Up");
}

// Frames per second of real time over frames per second of game time.
benchmark::Counter realTimeFactor(benchmark::State& state, double framesPerIteration) {
  return benchmark::Counter(static_cast<double>(state.iterations()) * framesPerIteration / 60.0,
                            benchmark::Counter::kIsRate);
}

void BM_GameplaySceneLoad(benchmark::State& state) {
  auto host = makeHost(true);
  for (auto _ : state) {
    host->engine().loadSceneNow(kGameplayScene);
    benchmark::DoNotOptimize(host->engine().objectCount());
  }
  state.counters["objects"] = static_cast<double>(host->engine().objectCount());
  state.counters["components"] = static_cast<double>(host->engine().componentCount());
}
BENCHMARK(BM_GameplaySceneLoad)->Unit(benchmark::kMillisecond);

// A start of the game into a level, to its first steady frame (one that costs no more than
// 500 µs): the scene's load, the first start calls and physics binding included. Each repetition
// is a new host with the process's in-memory caches dropped, so it loads as a new process would.
// Argument 1, warm: the cache folder holds what an earlier start left (the baked navigation mesh
// and whatever else is kept there); 0, cold: an empty cache folder, everything baked afresh.
void BM_LoadToFirstSteadyFrame(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  const std::string dir = (std::filesystem::temp_directory_path() / (warm ? "gameplay_bench_warm" : "gameplay_bench_cold")).string();
  std::filesystem::remove_all(dir);
  if (warm) {
    forgetTownCaches();
    makeHost(true, 1, dir)->engine().loadSceneNow(kGameplayScene);
  }
  int frames = 0;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(dir);
    forgetTownCaches();
    auto host = makeHost(true, 1, dir);
    gs::Engine& e = host->engine();
    const auto t0 = std::chrono::steady_clock::now();
    e.loadSceneNow(kGameplayScene);
    for (frames = 1; frames < 60; ++frames) {
      auto f0 = std::chrono::steady_clock::now();
      e.frame(kFrame);
      if (std::chrono::steady_clock::now() - f0 < std::chrono::microseconds(500)) break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LoadToFirstSteadyFrame)
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The bus standing on its marker with the objective dialog up: physics, animation, UI, audio.
void BM_GameplayIdleFrame(benchmark::State& state) {
  auto host = makeHost(true);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  for (int i = 0; i < 30; ++i) e.frame(kFrame);
  for (auto _ : state) e.frame(kFrame);
  state.counters["x_realtime"] = realTimeFactor(state, 1);
}
BENCHMARK(BM_GameplayIdleFrame)->Unit(benchmark::kMicrosecond);

// A real drive: the autopilot plays the level from a fresh load with a fixed seed while its
// presses are recorded (once, untimed); every repetition then loads the level afresh and replays
// those presses from the same start, so it drives the same route in the same frames, whatever
// --benchmark_min_time is, and the bot's own thinking is not in the figure (a player's input costs
// nothing). The recording is made by this build each time the bench starts, so it cannot go
// stale, and follows the traffic the content has. The load and the lead-in (the dialogs answered,
// the bus under way) stay outside the timed part. Counters: metres the bus drove in the timed
// frames, the traffic cars that moved more than a metre, the cars in the driving view (a mean over
// the frames), and same_route: 1 when every repetition ended with the bus where the autopilot's
// own run ended (the same work).
constexpr uint64_t kDriveSeed = 7;
constexpr int kLeadFrames = 120;     // 2 s: the dialogs answered, the bus driving off
constexpr int kDrivenFrames = 1800;  // 30 s of game time, timed
constexpr int kFreeDrive = 0;        // the level argument for free drive
constexpr int kBusiest = -1;         // the level argument for the level with the most traffic

// The career level with the most route and kit cars in the shipped content.
int busiestLevel() {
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

int levelOf(benchmark::State& state) {
  return state.range(0) == kBusiest ? busiestLevel() : static_cast<int>(state.range(0));
}

// Fresh saved keys, the seed and the mode, then the gameplay scene, as
// `garrison --headless --seed N --scene 5 --set-pref levelno=L` starts.
void startLevel(gs::app::Host& host, int level) {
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
void putFreeDriveDestination(gs::Engine& e) {
  static const GameContent content = loadContent(GS_CONTENT_DIR);
  const BusStop& stop = content.town.busStops.at(static_cast<size_t>(content.levels.levels.at(0).firstBay));
  gs::SceneObject* bay = e.createObject("BenchDestination");
  bay->setTag("checkdirection");
  bay->setPosition({stop.pos.x, 0.2f, stop.pos.y});
  gs::SceneObject* marker = e.createObject("Marker", bay);
  marker->setPosition({stop.pos.x, 0.2f, stop.pos.y});
  marker->setRotation(gs::eulerDegrees({0, stop.heading, 0}));
}

std::vector<gs::SceneObject*> trafficCars(gs::Engine& e) {
  std::vector<gs::SceneObject*> cars;
  for (const char* holder : {"Traffic/RouteCars", "Traffic/KitCars"})
    if (gs::SceneObject* h = e.find(holder, true))
      for (gs::SceneObject* c : h->children())
        if (c->activeInHierarchy()) cars.push_back(c);
  return cars;
}

// The camera that draws the window last (the driving view), or null.
const gs::Camera* drivingCamera(gs::Engine& e) {
  const gs::Camera* best = nullptr;
  for (const gs::Camera* c : e.enabledOfType<gs::Camera>())
    if (c->renderTargetId < 0 && c->object().activeInHierarchy() && (!best || c->depth > best->depth)) best = c;
  return best;
}

int carsInView(gs::Engine& e, const std::vector<gs::SceneObject*>& cars) {
  const gs::Camera* cam = drivingCamera(e);
  if (!cam) return 0;
  const gs::Frustum f = gs::frustumFromMatrix(cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix());
  int n = 0;
  for (const gs::SceneObject* c : cars) n += f.intersectsSphere(c->position(), 3.0f);
  return n;
}

// What one drive did, for the counters; the reads cost a few loads a frame.
struct DriveTally {
  double metres = 0, carsMoved = 0, carsSeen = 0, frames = 0, seconds = 0;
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
      e.frame(kFrame);
      if (!bus && (bus = e.findWithTag("Player"))) last = bus->position();  // tagged on its first frame
      if (bus) {
        const gs::Vec3 p = bus->position();
        t.metres += std::hypot(p.x - last.x, p.z - last.z);
        last = p;
      }
      if (frames++ % 10 == 0) t.carsSeen += 10.0 * carsInView(e, cars);
    }
    void end(double seconds) {
      t.seconds += seconds;
      t.frames += frames;
        for (size_t i = 0; i < cars.size(); ++i) t.carsMoved += glm::length(cars[i]->position() - carStart[i]) > 1.0f;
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
    state.counters["x_realtime"] = frames / 60.0 / std::max(seconds, 1e-9);
  }
};

// The autopilot's presses on a level, frame by frame from the load; where the bus ended.
struct Route {
  std::vector<gs::app::Recording::Record> records;  // frames counted from the load
  int frames = 0;                                    // after the load
  gs::Vec3 busEnd{0};
};

// Untimed: the autopilot drives `frames` frames from a fresh load (or until the level is over,
// when untilOver), its presses recorded.
Route recordAutopilot(gs::app::Host& host, int level, int frames, bool untilOver) {
  Route route;
  gs::Engine& e = host.engine();
  startLevel(host, level);
  if (level == kFreeDrive) putFreeDriveDestination(e);
  gs::SceneObject* bot = e.createObject("Autopilot");
  bot->addComponent<Autopilot>();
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

// Steady frames of a real drive. Argument: the level (0 free drive, -1 the busiest).
void BM_DrivingFrame(benchmark::State& state) {
  const int level = levelOf(state);
  auto host = makeHost(true, level);
  gs::Engine& e = host->engine();
  const Route route = recordAutopilot(*host, level, kLeadFrames + kDrivenFrames, false);
  DriveTally t;
  t.expectedEnd = route.busEnd;
  for (auto _ : state) {
    RouteReplay replay(*host, level, route);
    for (int i = 0; i < kLeadFrames; ++i) e.frame(kFrame);
    DriveTally::Run run(t, e);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kDrivenFrames; ++i) run.frame();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    run.end(s);
  }
  t.report(state);
  state.counters["level"] = level;
  state.counters["components"] = static_cast<double>(e.componentCount());
  ModeSelection::FreeMoode = false;
}
BENCHMARK(BM_DrivingFrame)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(kBusiest)
    ->Arg(kFreeDrive)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A whole level as a player plays it: the scene's load, then the autopilot's recorded presses
// until the level is over, all timed (the navigation mesh was baked by the recording's load, as
// on any start but the first). x_realtime is game time over wall time.
constexpr int kWholeLevelFrames = 60 * 60 * 5;
void BM_WholeLevel(benchmark::State& state) {
  const int level = levelOf(state);
  auto host = makeHost(true, level);
  gs::Engine& e = host->engine();
  const Route route = recordAutopilot(*host, level, kWholeLevelFrames, true);
  DriveTally t;
  t.expectedEnd = route.busEnd;
  double completed = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    RouteReplay replay(*host, level, route);
    DriveTally::Run run(t, e);
    while (run.frames < route.frames) run.frame();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    completed += Constants::LevelOver;
    run.end(s);
  }
  t.report(state);
  state.counters["level"] = level;
  state.counters["completed"] = completed / std::max<double>(static_cast<double>(state.iterations()), 1);
  state.counters["game_s"] = t.frames / 60.0 / std::max(t.runs, 1);
}
BENCHMARK(BM_WholeLevel)->ArgName("level")->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window's frame without the renderer: input, UI, physics, game, animation and audio.
void BM_WindowTickWithoutDraw(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  auto host = makeHost(false);
  gs::Engine& e = host->engine();
  startDriving(*host);
  for (int i = 0; i < 30; ++i) e.frame(kFrame);
  e.removeSubsystem(host->renderer());
  for (auto _ : state) e.frame(kFrame);
  e.addSubsystem(host->renderer());
}
BENCHMARK(BM_WindowTickWithoutDraw)->Unit(benchmark::kMicrosecond);

// What the UI blends over the scene: every pixel of every triangle costs a software rasteriser a
// read and a write of the frame. The time is a from-scratch build of the driving HUD's list.
double blendedPixels(const gs::UiDrawList& list) {
  double area = 0;
  for (size_t i = 0; i + 2 < list.vertices.size(); i += 3) {
    gs::Vec2 a = list.vertices[i].position, b = list.vertices[i + 1].position,
             c = list.vertices[i + 2].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
  }
  return area;
}

void BM_DrivingHudList(benchmark::State& state) {
  auto host = makeHost(true, static_cast<int>(state.range(0)));
  startDriving(*host);
  for (int i = 0; i < 30; ++i) host->engine().frame(kFrame);
  gs::UiSystem& ui = host->ui();
  for (auto _ : state) {
    ui.forgetDrawList();
    benchmark::DoNotOptimize(ui.buildDrawList().vertices.data());
  }
  const gs::UiDrawList& list = ui.buildDrawList();
  state.counters["blended_px"] = blendedPixels(list);
  state.counters["triangles"] = static_cast<double>(list.vertices.size() / 3);
}
BENCHMARK(BM_DrivingHudList)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

// The window already open (as it is from the menu): the gameplay scene's load, its first frame
// drawn and on screen (finished, not just issued). Warm like the headless row.
void BM_LoadToFirstDrawnFrame(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  auto host = makeHost(false);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  for (auto _ : state) {
    e.loadSceneNow(kGameplayScene);
    e.frame(kFrame);
    host->window()->swap();
    host->renderer()->finish();
  }
}
BENCHMARK(BM_LoadToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU seconds so far of this process's threads whose name starts with `prefix` (the CPU
// rasteriser's "llvmpipe-N" workers); 0 where /proc is not there.
double threadCpuSeconds(const std::string& prefix) {
  double ticks = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name.rfind(prefix, 0) != 0) continue;
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the parenthesised name: state is the 3rd, utime and stime the 14th and 15th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 13 && rest >> field; ++i) {
    }
    double user = 0, system = 0;
    rest >> user >> system;
    ticks += user + system;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// 1280x720, driving; run with LP_NUM_THREADS=2 for the two-core budget. Every run draws the same
// frames (a fixed count from the same start), so runs compare the same views.
constexpr int kDrawnFrames = 300;
void BM_GameplayDrawnFrame(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  auto host = makeHost(false);
  host->renderer()->setQualityLevel(static_cast<int>(state.range(0)));
  host->renderer()->setRenderScale(static_cast<float>(state.range(1)) / 100.0f);
  gs::Engine& e = host->engine();
  startDriving(*host);
  for (int i = 0; i < 10; ++i) {
    e.frame(kFrame);
    host->window()->swap();
  }
  host->renderer()->countFragments(true);
  double swapSeconds = 0;
  int64_t fragments = 0;
  uint64_t uiLists = host->ui().buildDrawList().version;
  const double rasterBefore = threadCpuSeconds("llvmpipe");
  for (auto _ : state) {
    e.frame(kFrame);
    auto t0 = std::chrono::steady_clock::now();
    host->window()->swap();
    swapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fragments += std::max<int64_t>(host->renderer()->stats().fragments, 0);
  }
  host->renderer()->finish();
  const double rasterSeconds = threadCpuSeconds("llvmpipe") - rasterBefore;
  uiLists = host->ui().buildDrawList().version - uiLists;
  const auto& s = host->renderer()->stats();
  // The share of frames whose UI draw list was made again (the rest drew the last one).
  state.counters["ui_rebuilt"] =
      static_cast<double>(uiLists) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // The main thread's wait for the rasteriser and the copy to the window.
  state.counters["swap_ms"] =
      swapSeconds * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // The CPU rasteriser's threads' time a frame, all threads together (steadier than the wall
  // time on a shared machine).
  state.counters["raster_ms"] =
      rasterSeconds * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // Fragments shaded a frame (thousands): the same views give the same count on any load.
  state.counters["kfragments"] =
      static_cast<double>(fragments) / 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["ui_px"] = blendedPixels(host->ui().buildDrawList());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: graphics quality (4 with the sun's shadows, 3 without), render scale in percent.
BENCHMARK(BM_GameplayDrawnFrame)
    ->Args({4, 100})
    ->Args({3, 100})
    ->Args({4, 50})
    ->Args({3, 50})
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
