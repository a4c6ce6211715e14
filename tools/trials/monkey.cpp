// Seeded monkey: random keys, clicks on the buttons on screen, drags, tilts and waits, over the
// menus and the gameplay scene of the real game (headless). Each seed runs in its own process;
// a crash, a hang or a NaN position is reported with the seed that reproduces it.
//   build/tools/monkey [SEEDS] [SECONDS] [FIRST_SEED]   (default 4 seeds of 60 s from seed 1)
//   build/tools/monkey 1 60 1234                        replays seed 1234
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "app/host.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"

namespace {

namespace fs = std::filesystem;
constexpr int kNaN = 3;
constexpr int kHangSeconds = 60;  // beyond any frame of the real game, even under the sanitizers

const char* const kKeys[] = {"Up", "Down", "Left", "Right",  "Space", "H", "Q", "E",     "X",
                             "R",  "F",    "C",    "Return", "1",     "2", "3", "Escape"};

// Random input as an input source: one action every few frames.
class Monkey : public gs::Input::Source {
 public:
  Monkey(uint64_t seed, gs::app::Host& host) : rng_(seed), host_(host) {}
  void poll(gs::Input& in) override {
    for (auto it = held_.begin(); it != held_.end();) {
      if (--it->second <= 0) {
        in.releaseKey(it->first);
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
    if (pointerUp_) {
      in.pointerUp(0, *pointerUp_);
      pointerUp_.reset();
    }
    if (wait_-- > 0) return;
    act(in);
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  void act(gs::Input& in) {
    int roll = pick(100);
    if (roll < 40)
      click(in);
    else if (roll < 70)
      hold(in, kKeys[pick(std::size(kKeys))]);
    else if (roll < 80)
      drag(in);
    else if (roll < 85)
      in.setTilt({uniform(-1, 1), 0, 0});
    wait_ = pick(roll < 85 ? 20 : 180);
  }
  void click(gs::Input& in) {
    std::vector<gs::Vec2> spots;
    for (auto* b : host_.engine().findObjectsOfType<gs::Button>())
      if (auto c = host_.ui().screenCenterOf(&b->object())) spots.push_back(*c);
    if (spots.empty()) return;
    gs::Vec2 p = spots[pick(static_cast<int>(spots.size()))];
    in.pointerDown(0, p);
    pointerUp_ = p;
  }
  void hold(gs::Input& in, const std::string& key) {
    if (held_.count(key)) return;
    in.pressKey(key);
    held_[key] = 1 + pick(90);
  }
  void drag(gs::Input& in) {
    gs::Vec2 size = host_.ui().screenSize();
    gs::Vec2 from(uniform(0, size.x), uniform(0, size.y));
    in.pointerDown(0, from);
    in.pointerMove(0, from + gs::Vec2(uniform(-200, 200), uniform(-100, 100)));
    pointerUp_ = from;
  }

  std::mt19937_64 rng_;
  gs::app::Host& host_;
  std::map<std::string, int> held_;
  std::optional<gs::Vec2> pointerUp_;
  int wait_ = 0;
};

// The first object whose world position is not finite, or null.
const gs::SceneObject* notFinite(const gs::SceneObject* o) {
  gs::Vec3 p = o->position();
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return o;
  for (auto* c : o->children())
    if (auto* bad = notFinite(c)) return bad;
  return nullptr;
}

// One seed's session in this process; exits with kNaN on a non-finite position.
int session(uint64_t seed, double seconds, const std::string& dataDir) {
  gs::setLogEcho(false);
  gs::Random::seed(seed);
  gs::app::Options o;
  o.headless = true;
  o.seed = seed;
  o.dataDir = o.cacheDir = dataDir;
  gs::setContentDir(GS_CONTENT_DIR);
  // Even seeds start in the menus, odd ones straight in a level.
  o.scene = seed % 2 ? 5 : 1;
  if (!gs::Prefs::open(dataDir + "/prefs.db")) return 2;
  auto scenes = gs::loadSceneList(GS_CONTENT_DIR);
  gs::app::Host host(o, scenes, GS_CONTENT_DIR, dataDir);
  Monkey monkey(seed, host);
  host.input().addSource(&monkey);
  host.engine().loadSceneNow(o.scene);
  const long frames = std::lround(seconds * 60);
  std::set<int> visited;
  for (long f = 0; f < frames; ++f) {
    host.engine().frame(1.0f / 60.0f);
    visited.insert(host.engine().activeSceneIndex());
    if (host.engine().quitRequested) host.engine().quitRequested = false;
    if (f % 30) continue;
    for (auto* root : host.engine().roots())
      if (auto* bad = notFinite(root)) {
        std::fprintf(stderr, "monkey: seed %llu: %s has a non-finite position after %ld frames (scene %d)\n",
                     static_cast<unsigned long long>(seed), bad->path().c_str(), f,
                     host.engine().activeSceneIndex());
        return kNaN;
      }
  }
  host.input().removeSource(&monkey);
  std::string list;
  for (int v : visited) list.append(list.empty() ? "" : " ").append(std::to_string(v));
  std::printf("monkey: seed %llu visited scenes %s\n", static_cast<unsigned long long>(seed), list.c_str());
  std::fflush(stdout);
  return 0;
}

// Runs a seed in a child process: "" when it came through, else the fault.
std::string trial(uint64_t seed, double seconds) {
  char tmpl[] = "/tmp/gs-monkey-XXXXXX";
  if (!mkdtemp(tmpl)) return "cannot make a data dir";
  pid_t child = fork();
  if (child == 0) _exit(session(seed, seconds, tmpl));
  int status = 0;
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * 4 + kHangSeconds);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      fs::remove_all(tmpl);
      return "hang (no end after " + std::to_string(static_cast<int>(seconds * 4 + kHangSeconds)) + " s)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fs::remove_all(tmpl);
  if (WIFSIGNALED(status)) return std::string("crash (") + strsignal(WTERMSIG(status)) + ")";
  if (WEXITSTATUS(status) == kNaN) return "non-finite position";
  if (WEXITSTATUS(status) != 0) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = argc > 1 ? std::atoi(argv[1]) : 4;
  double seconds = argc > 2 ? std::atof(argv[2]) : 60;
  uint64_t first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  if (seeds <= 0 || !(seconds > 0 && seconds <= 86400))
    return std::fprintf(stderr, "monkey: usage: monkey [SEEDS] [SECONDS] [FIRST_SEED]\n"), 2;
  int failures = 0;
  for (uint64_t s = first; s < first + static_cast<uint64_t>(seeds); ++s) {
    std::string fault = trial(s, seconds);
    if (fault.empty()) continue;
    ++failures;
    std::fprintf(stderr, "monkey: seed %llu: %s; replay with: build/tools/monkey 1 %g %llu\n",
                 static_cast<unsigned long long>(s), fault.c_str(), seconds,
                 static_cast<unsigned long long>(s));
  }
  if (failures) return 1;
  std::printf("monkey: %d seeds of %g s each, no crash, hang or NaN\n", seeds, seconds);
  return 0;
}
