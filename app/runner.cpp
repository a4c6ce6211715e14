#include "app/runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/host.h"
#include "app/options.h"
#include "app/recording.h"
#include "app/state_hash.h"
#include "app/theatre.h"
#include "app/watch.h"
#include "game/autopilot/Autopilot.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/input/script_player.h"
#include "platform/io/json.h"
#include "platform/prefs/prefs.h"
#include "platform/render/window.h"
#include "platform/ui/font.h"

namespace gs::app {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kExitRuntime = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnsaved = 3;
// The level's scene: every load of it starts an attempt the theatre can play back.
constexpr int kGameplayScene = 5;

int failUsage(const std::string& line) {
  std::fprintf(stderr, "garrison: %s\n", line.c_str());
  return kExitUsage;
}

// A write that failed (a full disk) fails the run.
int failWrite(const std::string& line) {
  std::fprintf(stderr, "garrison: %s\n", line.c_str());
  return kExitRuntime;
}

// --data-dir keeps saves, cache, logs and settings together; otherwise each goes to its XDG home.
struct UserDirs {
  std::string data, cache, logs, config;
};
UserDirs userDirs(const Options& o) {
  if (!o.dataDir.empty()) return {o.dataDir, o.dataDir, o.dataDir, o.dataDir};
  return {userDir("DATA", ".local/share"), userDir("CACHE", ".cache"), userDir("STATE", ".local/state"),
          userDir("CONFIG", ".config")};
}

std::string resolveContentDir(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
  std::string found = findContentDir();
  if (found.empty())
    throw ContentError("no content folder found beside " + executableDir() +
                       " (looked for content/ and ../share/garrison-shuttle/content); give one with "
                       "--content DIR or $GARRISON_CONTENT");
  return found;
}

// Creates the folder and proves it can be written to.
std::string prepareDataDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "data dir " + dir + " cannot be created: " + ec.message();
  if (!fs::is_directory(dir, ec)) return "data dir " + dir + " is not a folder";
  // mkstemp makes a new file, so a planted link cannot make the probe write somewhere else.
  std::string probe = dir + "/.write-test-XXXXXX";
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return "data dir " + dir + " is not writable";
  ::close(fd);
  fs::remove(probe, ec);
  return "";
}

// What a run records and checks besides its input: the recording it writes or replays, and the
// trail of state hashes.
struct Trail {
  // Borrowed pointers to locals of run(), null when the run does not record or replay; they are
  // used during runLoop(), while those locals live.
  RecordingWriter* writer = nullptr;
  const Recording* replay = nullptr;
  ReplayPlayer* player = nullptr;
  Value hashes = Value::array();
  std::string mismatch;  // the first tick the replay differs at
};

// Every --hash-every frames: into the trail, the recording, and checked against a replayed one.
// A replay checks every hash its recording holds, whatever --hash-every says.
void hashFrame(const Engine& engine, const Options& o, Trail& t) {
  int64_t frame = engine.clock().frameCount;
  bool trailed = o.hashEvery > 0 && frame % o.hashEvery == 0;
  auto it = t.replay ? t.replay->hashes.find(frame) : std::map<int64_t, std::string>::const_iterator();
  bool recorded = t.replay && it != t.replay->hashes.end();
  if (!trailed && !recorded) return;
  std::string h = hexOf(stateHash(engine));
  if (trailed) {
    t.hashes.push(Value::array({Value(static_cast<long long>(frame)), Value(h)}));
    if (t.writer) t.writer->add(frame, "hash " + h);
  }
  if (recorded && t.mismatch.empty() && it->second != h)
    t.mismatch = "replay of " + o.replay + " differs from the recording at tick " + std::to_string(frame) +
                 " (state " + h + ", recorded " + it->second + ")";
}

// An output file's folder must exist before the run, or the run would end with nothing to show.
std::string checkOutputFile(const std::string& flag, const std::string& file) {
  if (file.empty()) return "";
  fs::path dir = fs::path(file).parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return flag + " " + file + ": folder " + dir.string() + " does not exist";
  if (::access(dir.c_str(), W_OK) != 0)
    return flag + " " + file + ": folder " + dir.string() + " is not writable";
  if (fs::is_directory(file, ec)) return flag + " " + file + " is a folder";
  return "";
}

// Everything the run reads, checked before anything is written: "" or the one line to print.
std::string checkInputs(const Options& o, const std::string& contentDir, std::vector<SceneEntry>& scenes,
                        std::optional<ScriptPlayer>& script) {
  try {
    scenes = loadSceneList(contentDir);
    // The cache folder only for reading: content found valid before is not validated again.
    checkScenes(scenes, {contentDir, o.cacheDir});
    SoundBank::load(contentDir + "/sounds.json");
  } catch (const std::exception& e) {
    return e.what();
  }
  if (o.scene >= static_cast<int>(scenes.size()))
    return "--scene " + std::to_string(o.scene) + " is out of range: the game has " +
           std::to_string(scenes.size()) + " scenes";
  std::string error;
  if (!o.script.empty() && !(script = ScriptPlayer::load(o.script, error))) return error;
  for (auto& w : o.watches)
    if (auto err = checkWatch(w); !err.empty()) return "--watch " + w + ": " + err;
  if (o.until)
    if (auto err = checkWatch(o.until->first); !err.empty()) return "--until " + o.until->first + ": " + err;
  if (!o.screenshot.empty() && o.headless) return "--screenshot needs the window (leave out --headless)";
  for (auto& [flag, file] : {std::pair{"--dump", o.dump}, std::pair{"--screenshot", o.screenshot},
                             std::pair{"--record", o.record}})
    if (auto err = checkOutputFile(flag, file); !err.empty()) return err;
  return "";
}

// The last chance for keys a failed write left unsaved; the exit status tells the caller.
int finishSaves(int status) {
  if (Prefs::retryUnsaved()) return status;
  std::string keys;
  for (auto& k : Prefs::unsavedKeys()) keys += (keys.empty() ? "" : ", ") + k;
  std::fprintf(stderr, "garrison: progress could not be saved (%s): %s\n", keys.c_str(),
               Prefs::saveError().c_str());
  return status == 0 ? kExitUnsaved : status;
}

Value dumpValue(const Engine& engine, const Options& o, bool untilMet, const Trail& trail,
                const Theatre* theatre) {
  Value d = Value::object();
  d["scene"] = engine.activeSceneIndex();
  d["sceneName"] = engine.activeSceneName();
  d["frames"] = static_cast<long long>(engine.clock().frameCount);
  d["time"] = engine.clock().time;
  d["timeScale"] = static_cast<double>(engine.clock().timeScale);
  d["listenerVolume"] = static_cast<double>(engine.listenerVolume);
  Value prefs = Value::object();
  for (auto& [k, v] : Prefs::all())
    prefs[k] = std::holds_alternative<int>(v) ? Value(std::get<int>(v))
                                              : Value(static_cast<double>(std::get<float>(v)));
  d["prefs"] = prefs;
  Value watch = Value::object();
  for (auto& w : o.watches) watch[w] = evaluateWatch(engine, w);
  d["watch"] = watch;
  if (o.until) d["untilMet"] = untilMet;
  d["stateHash"] = hexOf(stateHash(engine));
  if (o.hashEvery > 0) d["hashTrail"] = trail.hashes;
  if (theatre && !theatre->report().items().empty()) d["theatre"] = theatre->report();
  return d;
}

// Window runs without --screenshot follow the real clock; everything else steps 1/60 s frames.
bool realTime(const Options& o) { return !o.headless && o.screenshot.empty(); }

// The frame a replay gives this frame: as long as the recording says (1/60 s unless it says otherwise).
float replayedFrame(const Engine& engine, const Trail& trail) {
  auto it = trail.replay->dts.find(engine.clock().frameCount + 1);
  return it == trail.replay->dts.end() ? kFrame : it->second;
}

int runLoop(Host& host, const Options& o, ScriptPlayer* script, Trail& trail, Theatre* theatre) {
  Engine& engine = host.engine();
  long frameCap = o.seconds ? std::lround(*o.seconds * 60.0) : (script ? -1 : 600);
  if (trail.replay && !o.seconds)
    frameCap = static_cast<long>(trail.replay->frames - engine.clock().frameCount);
  if (realTime(o) && !o.seconds) frameCap = -1;
  // A screenshot waits for the script and at least a second of frames (or all of --seconds), so
  // the scene has settled.
  const long settleFrames = o.seconds ? std::max(1L, frameCap) : 60;
  auto last = std::chrono::steady_clock::now();
  bool untilMet = false;
  long frame = 0;
  try {
    for (;; ++frame) {
      // A real-time window counts --seconds on the clock; everything else in 1/60 s frames.
      if (realTime(o) ? o.seconds && engine.clock().unscaledTime >= *o.seconds
                      : frameCap >= 0 && frame >= frameCap)
        break;
      float dt = kFrame;
      if (realTime(o)) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
      }
      host.syncScreenSize();
      // The theatre shows its replay instead of a frame of play; the player's input steers it.
      if (theatre && theatre->playing()) {
        if (!theatre->present(dt) && !theatre->failure().empty())
          std::fprintf(stderr, "garrison: replay theatre: %s\n", theatre->failure().c_str());
        if (host.window()) host.window()->swap();
        if (realTime(o)) std::this_thread::sleep_until(last + std::chrono::microseconds(16600));
        if (engine.quitRequested || (script && script->quitRequested())) break;
        continue;
      }
      if (trail.replay) dt = replayedFrame(engine, trail);
      engine.frame(dt);
      if (theatre) {
        theatre->afterLiveFrame(dt);
        if (theatre->requested()) theatre->begin();
      }
      if (host.window()) host.window()->swap();
      // A real-time window never runs faster than 60 frames a second: no point burning a core.
      if (realTime(o)) std::this_thread::sleep_until(last + std::chrono::microseconds(16600));
      // A failed script command fails the run in every mode; the screenshot still shows where.
      if (script && !script->failure().empty()) {
        std::fprintf(stderr, "garrison: %s\n", script->failure().c_str());
        if (!o.screenshot.empty() && !host.renderer()->screenshot(o.screenshot))
          std::fprintf(stderr, "garrison: cannot write the screenshot to %s\n", o.screenshot.c_str());
        return kExitRuntime;
      }
      if (!o.screenshot.empty() && frame + 1 >= settleFrames && (!script || script->finished())) {
        if (!host.renderer()->screenshot(o.screenshot))
          return failWrite("cannot write the screenshot to " + o.screenshot);
        break;
      }
      hashFrame(engine, o, trail);
      const std::string& replayFailure = trail.player ? trail.player->failure() : trail.mismatch;
      if (!trail.mismatch.empty() || !replayFailure.empty()) {
        std::fprintf(stderr, "garrison: %s\n",
                     (trail.mismatch.empty() ? replayFailure : trail.mismatch).c_str());
        return kExitRuntime;
      }
      if (o.until && watchEquals(evaluateWatch(engine, o.until->first), o.until->second)) {
        untilMet = true;
        break;
      }
      if (engine.quitRequested || (script && script->quitRequested())) break;
      if (script && script->finished() && !o.seconds && !o.until && !realTime(o) && o.screenshot.empty())
        break;
    }
  } catch (const ContentError& e) {
    return failUsage(e.what());
  }
  if (o.until && !untilMet)
    logWarning("until " + o.until->first + "=" + o.until->second + " not met in time");
  if (trail.writer && !trail.writer->finish(engine.clock().frameCount))
    return failWrite("cannot write the recording to " + o.record);
  if (!o.dump.empty() && !writeJsonFile(o.dump, dumpValue(engine, o, untilMet, trail, theatre)))
    return failWrite("cannot write the dump to " + o.dump);
  return 0;
}

// Everything a run will do, read and checked before anything is written.
struct Plan {
  Options o;
  UserDirs dirs;
  std::string contentDir;
  std::vector<SceneEntry> scenes;
  std::optional<Recording> replay;
  std::optional<ScriptPlayer> script;
};

// A replay starts from what the recording says; flags that would change that are refused.
std::string checkReplay(Plan& p) {
  Options& o = p.o;
  std::string error;
  if (!o.record.empty() || o.autopilot || !o.script.empty())
    return "--replay plays a recording alone: leave out --record, --autopilot and --script";
  for (const char* flag : {"--seed", "--scene", "--set-pref"})
    if (o.given.count(flag))
      return std::string("--replay starts from the recording's seed, scene and saved keys: leave out ") +
             flag;
  p.replay = Recording::load(o.replay, error);
  if (!p.replay) return error;
  if (p.replay->header.version != buildVersion())
    return o.replay + ": recorded by another build (" + p.replay->header.version + "), this is " +
           buildVersion();
  if (p.replay->header.contentHash != contentHashOf(p.contentDir))
    return o.replay + ": recorded with other content than " + p.contentDir;
  AttemptStart start;
  if (!p.replay->header.start.empty() && !readAttemptStart(p.replay->header.start, start))
    return o.replay + ": bad start records (clock, random draws or held keys)";
  o.seed = p.replay->header.seed;
  o.scene = p.replay->header.scene;
  return "";
}

std::string makePlan(const Options& options, Plan& p) {
  p.o = options;
  p.dirs = userDirs(p.o);
  if (p.dirs.data.empty() || p.dirs.cache.empty() || p.dirs.logs.empty() || p.dirs.config.empty())
    return "HOME is not set (nor absolute XDG folders): nowhere to keep saves; set HOME or give --data-dir "
           "DIR";
  p.o.cacheDir = p.dirs.cache;
  p.o.configDir = p.dirs.config;
  try {
    p.contentDir = resolveContentDir(p.o);
    setContentDir(p.contentDir);
  } catch (const ContentError& e) {
    return e.what();
  }
  if (!p.o.replay.empty())
    if (auto err = checkReplay(p); !err.empty()) return err;
  Random::seed(p.o.seed);
  if (auto err = checkInputs(p.o, p.contentDir, p.scenes, p.script); !err.empty()) return err;
  if (auto err = checkBundledFonts(p.contentDir); !err.empty()) return err;
  if (!p.o.headless)
    if (auto err = Window::checkDisplay(); !err.empty()) return err;
  return "";
}

// What a run holds while it plays: the data dir's lock, the log, the store and the host. Each is
// let go on every path out, the host first (its teardown still writes the window's place).
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { close(); }

  // Takes the data dir, then opens the log and the store: "" or the line to print.
  std::string open(const Plan& p) {
    const std::string& dataDir = p.dirs.data;
    if (auto err = prepareDataDir(dataDir); !err.empty()) return err;
    if (auto err = lockDataDir(dataDir); !err.empty()) return err;
    logOpen_ = true;
    if (!openRotatedLog(p.dirs.logs)) logWarning("log: cannot write a log file in " + p.dirs.logs);
    logLine(std::string(versionText()) + ", content " + p.contentDir);
    prefsOpen_ = true;
    // A replay plays in a store of its own, filled from the recording: the player's is not touched.
    if (p.replay) {
      Prefs::useMemory();
      return "";
    }
    std::string error;
    if (!Prefs::open(dataDir + "/prefs.db", &error)) return error;
    return "";
  }
  // Makes the host; "" or the reason it could not start.
  std::string start(const Plan& p) {
    try {
      host_ = std::make_unique<Host>(p.o, p.scenes, p.contentDir, p.dirs.data);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  Host& host() { return *host_; }
  // Ends the play: the host goes, then unsaved keys get their last chance; the status to exit with.
  int finish(int status) {
    host_.reset();
    if (prefsOpen_) status = finishSaves(status);
    close();
    return status;
  }

 private:
  // One game per data dir: two would each overwrite the other's progress. flock goes with the
  // process, so a killed game never leaves the dir locked.
  std::string lockDataDir(const std::string& dir) {
    std::string path = dir + "/garrison.lock";
    lockFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return "data dir " + dir + ": cannot open its lock file " + path;
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
      return "data dir " + dir + " is in use by another garrison; one game at a time plays from a data dir";
    return "";
  }
  void close() {
    host_.reset();
    if (prefsOpen_) Prefs::close();
    prefsOpen_ = false;
    if (logOpen_) setLogFile("");
    logOpen_ = false;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }
  std::unique_ptr<Host> host_;
  bool logOpen_ = false, prefsOpen_ = false;
  int lockFd_ = -1;
};

// Sets up what the plan asks for on the session's host and runs the frames: the exit status.
int play(const Plan& p, Session& session) {
  const Options& o = p.o;
  RecordingWriter writer;
  Trail trail;
  std::string error;
  if (!o.record.empty()) {
    // The keys as the run will start with them: saved ones, then the --set-pref values.
    auto startPrefs = Prefs::all();
    for (auto& pref : o.prefs)
      startPrefs[pref.key] =
          pref.isFloat ? std::variant<int, float>(pref.floatValue) : std::variant<int, float>(pref.intValue);
    RecordingHeader h{buildVersion(), contentHashOf(p.contentDir), o.seed, o.scene, startPrefs, {}};
    if (!writer.open(o.record, h, error)) return failUsage(error);
    trail.writer = &writer;
  }
  if (auto err = session.start(p); !err.empty()) return failUsage(err);
  Host& host = session.host();
  // Only now that the window and the sound exist: a run that cannot start saves nothing.
  for (auto& pref : o.prefs)
    pref.isFloat ? Prefs::setFloat(pref.key, pref.floatValue) : Prefs::setInt(pref.key, pref.intValue);
  if (p.replay)
    for (auto& [key, v] : p.replay->header.prefs)
      std::holds_alternative<int>(v) ? Prefs::setInt(key, std::get<int>(v))
                                     : Prefs::setFloat(key, std::get<float>(v));
  host.applySavedSettings();
  std::optional<ScriptPlayer> script = p.script;
  if (script) {
    script->locateWidget = [&host](SceneObject* obj) { return host.ui().screenCenterOf(obj); };
    script->screenshot = [&host](const std::string& file) {
      return host.renderer() && host.renderer()->screenshot(file);
    };
    host.input().addSource(&*script);
  }
  std::optional<ReplayPlayer> player;
  if (p.replay) {
    trail.replay = &*p.replay;
    player.emplace(*p.replay);
    trail.player = &*player;
  }
  // The theatre keeps the level being played; a run that records or replays a file keeps to it.
  std::optional<Theatre> theatre;
  if (!trail.writer && !p.replay) {
    std::vector<Input::Source*> controls;
    if (host.window()) controls.push_back(host.window());
    if (script) controls.push_back(&*script);
    theatre.emplace(host, kGameplayScene, o.seed, p.dirs.data, p.contentDir, controls);
    host.input().recorder = [&theatre](const std::string& line) { theatre->record(line); };
  }
  if (trail.writer)
    host.input().recorder = [&writer, &host](const std::string& line) {
      writer.add(host.engine().clock().frameCount, line);
    };
  int status = 0;
  try {
    // A level saved from the theatre starts from the clock, draws and keys it started from.
    if (p.replay && !p.replay->header.start.empty()) {
      AttemptStart start;
      readAttemptStart(p.replay->header.start, start);
      Engine& e = host.engine();
      e.clock() = start.clock;
      e.setStepBacklog(start.backlog);
      Random::engine() = start.random;
      host.input().restore(start.held);
      setGameGlobals(start.globals);
    }
    host.engine().loadSceneNow(o.scene);
    if (player) host.input().addSource(&*player);
    if (o.autopilot) {
      // Survives scene loads, so it takes over whenever a level starts.
      SceneObject* bot = host.engine().createObject("Autopilot");
      bot->addComponent<Autopilot>();
      host.engine().dontDestroyOnLoad(bot);
    }
    status = runLoop(host, o, script ? &*script : nullptr, trail, theatre ? &*theatre : nullptr);
  } catch (const ContentError& e) {
    status = failUsage(e.what());
  }
  if (script) host.input().removeSource(&*script);
  if (player) host.input().removeSource(&*player);
  host.input().recorder = nullptr;
  return status;
}

}  // namespace

int run(int argc, char** argv) {
  std::string error;
  auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) return failUsage(error + " (try --help)");
  if (parsed->help || parsed->version) {
    parsed->help ? std::fputs(usage().c_str(), stdout) : std::printf("%s\n", versionText());
    return 0;
  }
  setLogVerbose(parsed->verbose);
  // What the game writes is the player's alone; a file grown past the size limit is a failed
  // write (the game says so and keeps going), not a signal that kills it.
  ::umask(077);
  std::signal(SIGXFSZ, SIG_IGN);
  Plan plan;
  if (auto err = makePlan(*parsed, plan); !err.empty()) return failUsage(err);
  Session session;
  if (auto err = session.open(plan); !err.empty()) return failUsage(err);
  return session.finish(play(plan, session));
}

}  // namespace gs::app
