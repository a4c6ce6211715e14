// The reversing view's rules: when the bus counts as reversing, where its guide lines run, and the
// beeper in the real gameplay scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/host.h"
#include "game/camera/MirrorViews.h"
#include "game/play/GameControl.h"
#include "platform/audio/audio_source.h"
#include "platform/prefs/prefs.h"
#include "tests/scratch_dir.h"

namespace gs::test {
namespace {

using Gear = GearSource::Gear;

TEST(MirrorViews, ReversingFollowsTheGearOrTheBrakeReversingAStandingBusUntilItDrivesForward) {
  // The answer depends on the previous one: was is whether the bus counted as reversing before
  // this step. Throttle is -1 for the brake and 1 for the accelerator; a negative speed is
  // backwards.
  struct Case {
    const char* what;
    bool was;
    Gear gear;
    float throttle, speed;
    bool reversing;
  };
  // In automatic with no pedal the previous answer holds at -1 and at 0 but is dropped at 0.8. In
  // gear R or D the gear decides alone, even against the way the bus is rolling.
  const Case cases[] = {
      {"gear R, standing", false, Gear::reverse, 0, 0, true},
      {"gear R, rolling forward", true, Gear::reverse, 0, 2, true},
      {"gear D ends it at once", true, Gear::drive, 0, -1, false},
      {"neutral, no pedal: as it was", true, Gear::neutral, 0, -0.5f, true},
      {"automatic: the brake reversing", false, Gear::automatic, -1, -0.2f, true},
      {"automatic: the brake let go, rolling back", true, Gear::automatic, 0, -1, true},
      {"automatic: standing after reversing", true, Gear::automatic, 0, 0, true},
      {"automatic: the accelerator", true, Gear::automatic, 1, -0.5f, false},
      {"automatic: rolling forward", true, Gear::automatic, 0, 0.8f, false},
      {"automatic: braking while driving forward is not reversing", false, Gear::automatic, 0, 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MirrorViews::reversingNext(c.was, c.gear, c.throttle, c.speed), c.reversing) << c.what;
}

TEST(MirrorViews, TheGuideLinesRunStraightBackOrBendWithTheSteerAndKeepTheBussWidth) {
  // In the bus's own space, x to the right and z forward: the rear edge lies 5.5 behind the
  // origin. With no steer, the left side 4 m back is at x -1.2, z -9.5.
  const float half = 1.2f, rear = -5.5f, wheelbase = 6;
  // Straight: each side runs back along its own edge.
  Vec3 p = MirrorViews::pathPoint(half, rear, wheelbase, 0, -1, 4);
  EXPECT_NEAR(p.x, -half, 1e-5f);
  EXPECT_NEAR(p.z, rear - 4, 1e-5f);
  // Backing with the wheels to the right takes the rear to the right, and further the longer.
  float before = 0;
  // Starting from 0 makes the first distance prove a shift to the right of the middle, and each
  // later one a shift beyond the last.
  for (float back : {1.0f, 3.0f, 6.0f}) {
    Vec3 mid = MirrorViews::pathPoint(half, rear, wheelbase, 20, 0, back);
    EXPECT_GT(mid.x, before) << back;
    EXPECT_LT(mid.z, rear) << back;
    before = mid.x;
    // The sides are -1 and 1, with 0 the middle. Their distance must stay 2.4 m however far the
    // path has bent, so the offset has to turn with the path and not stay along x.
    Vec3 l = MirrorViews::pathPoint(half, rear, wheelbase, 20, -1, back),
         r = MirrorViews::pathPoint(half, rear, wheelbase, 20, 1, back);
    EXPECT_NEAR(glm::length(r - l), 2 * half, 1e-4f) << "the bus's width at " << back << " m";
  }
  EXPECT_LT(MirrorViews::pathPoint(half, rear, wheelbase, -20, 0, 3).x, 0) << "to the left";
}

// The gameplay scene of level 1 with the objective taken and the buttons chosen.
struct Level {
  ScratchDir dir{"mirror-views"};
  std::unique_ptr<app::Host> host;
  // The settings are written before the host is built and the scene loaded, so that both start
  // with them. A sounds value of 0 leaves the effects on and 1 turns them off.
  explicit Level(int sounds) {
    Prefs::useMemory();
    Prefs::setInt("levelno", 1);
    Prefs::setInt("sounds", sounds);
    app::Options o;
    o.headless = true;
    host = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
    host->engine().loadSceneNow(5);
    frames(2);
    controls().objectiveok();
    controls().ButtonControl();
    frames(10);
  }
  // Reads one static pointer, not something held by this Level, so the scene must be loaded first,
  // and with two levels alive it cannot tell them apart.
  GameControl& controls() { return *GameControl::gameController; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host->engine().frame(1 / 60.0f);
  }
  // Null if the bus, its beeper child or the audio source is missing, so tests assert on it before
  // asking whether it plays.
  const AudioSource* beeper() {
    const SceneObject* bus = host->engine().findWithTag("Player");
    const SceneObject* b = bus ? bus->findChild(MirrorViews::beeperPath) : nullptr;
    return b ? b->getComponent<AudioSource>() : nullptr;
  }
};

TEST(MirrorViews, TheBeeperSoundsWhileTheBusReversesAndNotWithTheEffectsOff) {
  Level level(0);
  ASSERT_NE(level.beeper(), nullptr);
  EXPECT_FALSE(level.beeper()->isPlaying());
  level.controls().ReverseButtonPressed();
  level.frames(30);
  EXPECT_TRUE(level.beeper()->isPlaying());
  EXPECT_TRUE(level.beeper()->loop);
  // The brake is let go before the accelerator goes down. The full second of frames gives the bus
  // time to stop rolling back and move off.
  level.controls().ReverseButtonReleased();
  level.controls().RaceButtonPressed();
  level.frames(60);
  EXPECT_FALSE(level.beeper()->isPlaying()) << "driving forward again";

  // The first level is still alive but is not used again from here on.
  Level quiet(1);
  quiet.controls().ReverseButtonPressed();
  quiet.frames(30);
  // Without this a missing beeper could pass for a silent one.
  ASSERT_NE(quiet.beeper(), nullptr);
  EXPECT_FALSE(quiet.beeper()->isPlaying()) << "\"sounds\" 1 silences the bus's own sounds";
}

}  // namespace
}  // namespace gs::test
