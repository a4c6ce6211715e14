#pragma once
// The replay theatre. While a level is played the run keeps a recording of it in memory (what
// the level started from, every input, each frame's length and a state hash every kHashEvery
// frames); the REPLAY button of the level's end dialog plays it back in the same run: the same
// frames again, so the same stateHash at every checked tick and at the end, where the dialog
// stands as the player left it. It plays at 1x, 2x or 4x, pauses, skips to the next stop and
// goes back to the dialog, with trackside, chase and top cameras and a bar of controls (keys,
// mouse, gamepad). A replay plays in a sandbox: no saved key, analytics event or review request
// comes of it. SAVE writes it to the data dir as a recording that --replay plays.
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/recording.h"
#include "game/camera/ReplayCameras.h"
#include "platform/input/input.h"
#include "platform/io/json.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/replay_theatre.h"
#include "platform/services/store_review.h"

namespace gs {
class Text;
class Image;
class Camera;
}  // namespace gs

namespace gs::app {

class Host;

// What a level started from: the clock, the physics backlog, the random draws, the saved keys
// and what was held. The frame numbers of the attempt follow `clock.frameCount`.
struct AttemptStart {
  Clock clock;
  double backlog = 0;
  std::mt19937_64 random;
  std::map<std::string, std::variant<int, float>> prefs;
  Input::Held held;
  std::map<std::string, Value> globals;  // "Class.name": the game-wide variables
};

// The game-wide variables as they are now, and back to what they were.
std::map<std::string, Value> gameGlobals();
void setGameGlobals(const std::map<std::string, Value>& globals);

// The level as played so far.
struct Attempt {
  AttemptStart start;
  Recording recording;     // its records and hashes; `frames` is its last frame
  std::vector<float> dts;  // each frame's length, from the frame after start.clock.frameCount
  int level = 0;
  double seconds() const;
};

// Writes an attempt as a recording file --replay plays; "" or what went wrong.
std::string writeAttempt(const std::string& path, const Attempt& a, int scene, uint64_t seed,
                         const std::string& contentDir);
// The start lines of such a file (clock, random, held keys) back onto a run; false when malformed.
bool readAttemptStart(const std::vector<std::string>& lines, AttemptStart& start);

class Theatre : public Subsystem, public ReplayTheatre {
 public:
  static constexpr int kHashEvery = 30;
  // `controls` are the sources of the player's input (window, script): while a replay plays they
  // steer the theatre and the recording steers the game.
  // `seed` is the run's (the random streams of the parts follow it).
  Theatre(Host& host, int gameplayScene, uint64_t seed, std::string dataDir, std::string contentDir,
          std::vector<Input::Source*> controls);
  ~Theatre() override;
  Theatre(const Theatre&) = delete;
  Theatre& operator=(const Theatre&) = delete;

  // ReplayTheatre: the game's REPLAY button.
  bool requestReplay() override;
  bool playing() const override { return playing_; }
  // Subsystem: every load of the gameplay scene starts a new attempt.
  void sceneUnloaded() override;
  void sceneLoaded() override;

  // The runner: after every live frame; `dt` as the frame was given it.
  void afterLiveFrame(float dt);
  // The runner: a replay was asked for in the frame just run.
  bool requested() const { return requested_; }
  // The runner: between frames, starts the asked-for replay.
  void begin();
  // The runner: one shown frame of the theatre (dt real seconds); false once it is over.
  bool present(float dt);
  // One line: the last replay drifted from the attempt (it ended at the main menu), else "".
  const std::string& failure() const { return failure_; }
  // What the replays did, for the dump.
  Value report() const { return report_; }
  // Every input line as it takes effect (the Input's recorder).
  void record(const std::string& line);

  enum class Action { Pause, Speed1, Speed2, Speed4, NextStop, Save, Back, Count };

 private:
  enum class Mode { Play, Skip, Return };
  void runFrame();
  bool finished() const { return next_ > attempt_.recording.frames; }
  void finish();
  void act(Action a);
  void readControls();
  void buildBar();
  void refreshBar();
  void draw();
  std::string save();

  Host& host_;
  int gameplayScene_;
  uint64_t seed_;
  std::string dataDir_, contentDir_;
  std::vector<Input::Source*> controls_;
  Input theatreInput_{Input::Unregistered{}};
  AttemptStart pendingStart_;  // taken at every unload; the attempt's when the gameplay scene follows
  Attempt attempt_;
  bool recording_ = false, requested_ = false, playing_ = false, rewinding_ = false;
  // While playing.
  std::vector<Input::Source*> parked_;
  std::optional<ReplayPlayer> player_;
  Analytics* liveAnalytics_ = nullptr;
  StoreReview* liveReview_ = nullptr;
  int64_t next_ = 0;  // the next frame to run
  int speed_ = 1;
  bool paused_ = false;
  Mode mode_ = Mode::Play;
  float lastScale_ = 1;
  double owed_ = 0;  // real seconds shown but not yet run
  int64_t shownFrames_ = 0;
  double shownSeconds_ = 0, replaySeconds_ = 0;
  std::string liveHash_, note_;
  int focus_ = 0;
  int pressed_ = -1;  // the bar button a pointer went down on
  ReplayCameras cameras_;
  Ref<SceneObject> bar_, camera_;
  std::vector<Ref<SceneObject>> buttons_;
  Ref<Text> status_, viewName_;
  Ref<Image> progress_;
  std::string failure_;
  Value report_ = Value::array();
};

}  // namespace gs::app
