// What the player hears at a level's start: the whole gameplay scene's mix, rendered through the
// mixer the audio device pulls from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/host.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/movers/car_kit.h"
#include "platform/prefs/prefs.h"
#include "tests/scratch_dir.h"

namespace gs::test {
namespace {

struct Loudness {
  // rmsDb is relative to an amplitude of 1, while peak is a plain amplitude and not in decibels.
  float rmsDb = 0, peak = 0;
};

// The members' order matters: dir is declared before host, so it is destroyed after it and the
// directory object outlives the host using its path.
struct LevelStart {
  ScratchDir dir{"level-mix"};
  std::unique_ptr<app::Host> host;
  LevelStart(int level, int bus) {
    // The level and bus are saved before the host is built and the scene loaded, so both can
    // already find them.
    Prefs::useMemory();
    Prefs::setInt("levelno", level);
    Prefs::setInt("vehicle", bus);
    app::Options o;
    o.headless = true;
    host = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
    host->engine().loadSceneNow(5);
    frames(10);  // every source placed; the traffic at the start still plays
  }
  Engine& engine() { return host->engine(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(1 / 60.0f);
  }
  // The next seconds of the mix, a frame's worth of samples per frame.
  Loudness listen(float seconds) {
    Mixer& mixer = engine().subsystem<AudioSystem>()->mixer();
    const int rate = 44100, total = static_cast<int>(seconds * rate);
    std::vector<float> out(2 * static_cast<size_t>(total), 0.0f);
    // 735 is 44100 / 60, so each engine frame is matched by the same length of sound; 3 seconds
    // take 180 rounds. The buffer holds two channels interleaved, hence the offset of 2 * at.
    for (int at = 0; at < total; at += 735) {
      frames(1);
      mixer.mix(out.data() + 2 * at, std::min(735, total - at), rate);
    }
    double sum = 0;
    Loudness l;
    for (float x : out) sum += double(x) * x, l.peak = std::max(l.peak, std::fabs(x));
    // Ten times the log of the mean square equals twenty times the log of the RMS: a steady 0.1
    // gives 0.01 and so -20 dB. The 1e-12 floor turns pure silence into -120 dB instead of minus
    // infinity.
    l.rmsDb = static_cast<float>(10 * std::log10(std::max(sum / static_cast<double>(out.size()), 1e-12)));
    return l;
  }
};

TEST(LevelMix, ALevelStartSitsWellUnderFullScaleAndNeverReachesTheLimiter) {
  for (int bus : {0, 3}) {
    SCOPED_TRACE(bus);
    LevelStart start(15, bus);
    Loudness l = start.listen(3);
    EXPECT_LT(l.rmsDb, -14) << "dBFS RMS";
    EXPECT_LT(l.peak, Mixer::kCeiling * 0.9f) << "the limiter stays out of it";
    EXPECT_GT(l.rmsDb, -40) << "the bus's own engine is heard";
  }
}

TEST(LevelMix, ATrafficCarFarAwayIsFarQuieterThanOneClose) {
  LevelStart start(15, 0);
  auto motors = start.engine().findObjectsOfType<CarMotorSound>();
  ASSERT_FALSE(motors.empty());
  SceneObject& car = motors.front()->object();
  // Only this car's motor plays.
  for (AudioSource* s : start.engine().findObjectsOfType<AudioSource>())
    if (&s->object() != motors.front()->source.get()) s->setEnabled(false);
  SceneObject& ears = start.engine().subsystem<AudioSystem>()->listener()->object();
  auto at = [&](float metres) {
    // The listener's position is read on each call, so the distance holds even if it has moved
    // since the last measurement.
    car.setPosition(ears.position() + ears.forward() * metres);
    start.frames(1);
    return start.listen(1).rmsDb;
  };
  float near = at(10), far = at(300);
  EXPECT_GT(near, -40) << "a car close by is heard";
  // 30 dB is an amplitude ratio of about 32.
  EXPECT_GE(near - far, 30) << near << " dB at 10 m, " << far << " dB at 300 m";
}

}  // namespace
}  // namespace gs::test
