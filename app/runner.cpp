#include "app/runner.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/host.h"
#include "app/options.h"
#include "app/recording.h"
#include "app/state_hash.h"
#include "app/watch.h"
#include "game/autopilot/Autopilot.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/input/script_player.h"
#include "platform/io/json.h"
#include "platform/prefs/prefs.h"

namespace gs::app {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kExitRuntime = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnsaved = 3;

int failUsage(const std::string& line) {
  std::fprintf(stderr, "garrison: %s\n", line.c_str());
  return kExitUsage;
}

// --data-dir keeps saves, cache and logs together; otherwise each goes to its XDG home.
struct UserDirs {
  std::string data, cache, logs;
};
UserDirs userDirs(const Options& o) {
  if (!o.dataDir.empty()) return {o.dataDir, o.dataDir, o.dataDir};
  return {userDir("DATA", ".local/share"), userDir("CACHE", ".cache"), userDir("STATE", ".local/state")};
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
  RecordingWriter* writer = nullptr;
  const Recording* replay = nullptr;
  ReplayPlayer* player = nullptr;
  Value hashes = Value::array();
  std::string mismatch;  // the first tick the replay differs at
};

// Every --hash-every frames: into the trail, the recording, and checked against a replayed one.
void hashFrame(const Engine& engine, const Options& o, Trail& t) {
  int64_t frame = engine.clock().frameCount;
  if (o.hashEvery <= 0 || frame % o.hashEvery != 0) return;
  std::string h = hexOf(stateHash(engine));
  Value entry = Value::array({Value(static_cast<long long>(frame)), Value(h)});
  t.hashes.push(entry);
  if (t.writer) t.writer->add(frame, "hash " + h);
  if (!t.replay || !t.mismatch.empty()) return;
  auto it = t.replay->hashes.find(frame);
  if (it != t.replay->hashes.end() && it->second != h)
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

Value dumpValue(const Engine& engine, const Options& o, bool untilMet, const Trail& trail) {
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
  return d;
}

// Window runs without --screenshot follow the real clock; everything else steps 1/60 s frames.
bool realTime(const Options& o) { return !o.headless && o.screenshot.empty(); }

int runLoop(Host& host, const Options& o, ScriptPlayer* script, Trail& trail) {
  Engine& engine = host.engine();
  long frameCap = o.seconds ? std::lround(*o.seconds * 60.0) : (script ? -1 : 600);
  if (trail.replay && !o.seconds) frameCap = static_cast<long>(trail.replay->frames);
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
      engine.frame(dt);
      if (host.window()) host.window()->swap();
      // A real-time window never runs faster than 60 frames a second: no point burning a core.
      if (realTime(o)) std::this_thread::sleep_until(last + std::chrono::microseconds(16600));
      if (!o.screenshot.empty() && frame + 1 >= settleFrames && (!script || script->finished())) {
        if (!host.renderer()->screenshot(o.screenshot))
          return failUsage("cannot write the screenshot to " + o.screenshot);
        break;
      }
      if (script && !script->failure().empty()) {
        std::fprintf(stderr, "garrison: %s\n", script->failure().c_str());
        return kExitRuntime;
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
  if (trail.writer) trail.writer->finish(engine.clock().frameCount);
  if (!o.dump.empty() && !writeJsonFile(o.dump, dumpValue(engine, o, untilMet, trail)))
    return failUsage("cannot write the dump to " + o.dump);
  return 0;
}

}  // namespace

int run(int argc, char** argv) {
  std::string error;
  auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) return failUsage(error + " (try --help)");
  Options o = *parsed;
  if (o.help || o.version) {
    o.help ? std::fputs(usage(), stdout) : std::printf("%s\n", versionText());
    return 0;
  }
  setLogVerbose(o.verbose);
  Random::seed(o.seed);

  // Everything is read and checked before anything is written.
  const UserDirs dirs = userDirs(o);
  const std::string& dataDir = dirs.data;
  o.cacheDir = dirs.cache;
  std::string contentDir;
  std::vector<SceneEntry> scenes;
  std::optional<Recording> replay;
  try {
    contentDir = resolveContentDir(o);
    setContentDir(contentDir);
  } catch (const ContentError& e) {
    return failUsage(e.what());
  }
  if (!o.replay.empty()) {
    if (!o.record.empty() || o.autopilot || !o.script.empty())
      return failUsage("--replay plays a recording alone: leave out --record, --autopilot and --script");
    replay = Recording::load(o.replay, error);
    if (!replay) return failUsage(error);
    if (replay->header.version != buildVersion())
      return failUsage(o.replay + ": recorded by another build (" + replay->header.version + "), this is " +
                       buildVersion());
    if (replay->header.contentHash != contentHashOf(contentDir))
      return failUsage(o.replay + ": recorded with other content than " + contentDir);
    o.seed = replay->header.seed;
    o.scene = replay->header.scene;
    Random::seed(o.seed);
  }
  std::optional<ScriptPlayer> script;
  if (auto err = checkInputs(o, contentDir, scenes, script); !err.empty()) return failUsage(err);

  if (auto err = prepareDataDir(dataDir); !err.empty()) return failUsage(err);
  if (!openRotatedLog(dirs.logs)) logWarning("log: cannot write a log file in " + dirs.logs);
  logLine(std::string(versionText()) + ", content " + contentDir);
  if (!Prefs::open(dataDir + "/prefs.db", &error)) return failUsage(error);
  RecordingWriter writer;
  Trail trail;
  if (!o.record.empty()) {
    // The keys as the run will start with them: saved ones, then the --set-pref values.
    auto startPrefs = Prefs::all();
    for (auto& p : o.prefs)
      startPrefs[p.key] =
          p.isFloat ? std::variant<int, float>(p.floatValue) : std::variant<int, float>(p.intValue);
    RecordingHeader h{buildVersion(), contentHashOf(contentDir), o.seed, o.scene, startPrefs};
    if (!writer.open(o.record, h, error)) {
      Prefs::close();
      return failUsage(error);
    }
    trail.writer = &writer;
  }

  int status = 0;
  {
    std::unique_ptr<Host> hostPtr;
    try {
      hostPtr = std::make_unique<Host>(o, scenes, contentDir, dataDir);
    } catch (const std::exception& e) {
      Prefs::close();
      return failUsage(e.what());
    }
    Host& host = *hostPtr;
    // Only now that the window and the sound exist: a run that cannot start saves nothing.
    for (auto& p : o.prefs)
      p.isFloat ? Prefs::setFloat(p.key, p.floatValue) : Prefs::setInt(p.key, p.intValue);
    if (replay)
      for (auto& [key, v] : replay->header.prefs)
        std::holds_alternative<int>(v) ? Prefs::setInt(key, std::get<int>(v))
                                       : Prefs::setFloat(key, std::get<float>(v));
    host.applySavedSettings();
    if (script) {
      script->locateWidget = [&host](SceneObject* obj) { return host.ui().screenCenterOf(obj); };
      script->screenshot = [&host](const std::string& file) {
        return host.renderer() && host.renderer()->screenshot(file);
      };
      host.input().addSource(&*script);
    }
    try {
      host.engine().loadSceneNow(o.scene);
    } catch (const ContentError& e) {
      return failUsage(e.what());
    }
    std::optional<ReplayPlayer> player;
    if (replay) {
      trail.replay = &*replay;
      player.emplace(*replay);
      trail.player = &*player;
      host.input().addSource(&*player);
    }
    if (trail.writer)
      host.input().recorder = [&writer, &host](const std::string& line) {
        writer.add(host.engine().clock().frameCount, line);
      };
    if (o.autopilot) {
      // Survives scene loads, so it takes over whenever a level starts.
      SceneObject* bot = host.engine().createObject("Autopilot");
      bot->addComponent<Autopilot>();
      host.engine().dontDestroyOnLoad(bot);
    }
    status = runLoop(host, o, script ? &*script : nullptr, trail);
    if (script) host.input().removeSource(&*script);
    if (player) host.input().removeSource(&*player);
    host.input().recorder = nullptr;
  }
  status = finishSaves(status);
  Prefs::close();
  setLogFile("");
  return status;
}

}  // namespace gs::app
