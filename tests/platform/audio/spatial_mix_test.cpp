// Stereo placement and the limiter, through the same path a device pulls samples from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "tests/scratch_dir.h"

namespace gs {
namespace {

const char* kRecipes = R"({"sampleRate": 8000, "clips": {
  "hum": {"length": 1.0, "layers": [{"freq": 220}]}}})";

struct SpatialMix : ::testing::Test {
  test::ScratchDir dir{"spatial"};
  // Writes the recipe file while the fixture is being constructed, so it has to stand after dir
  // and before audio. Each stream closes at the end of its statement, so the file is complete when
  // it is read.
  std::string recipes = [this] {
    std::ofstream(dir.file("sounds.json")) << kRecipes;
    return dir.file("sounds.json");
  }();
  Engine engine;
  AudioSystem audio{engine, true, recipes};
  // Carries no listener yet; a test that wants placement adds one.
  SceneObject* ears = engine.createObject("Camera");

  // The clip loops so that it cannot run out between measurements, and earlier speakers go on
  // sounding in later ones.
  AudioSource* speaker(Vec3 at, float volume = 1) {
    auto* s = engine.createObject("Speaker")->addComponent<AudioSource>();
    s->object().setPosition(at);
    s->spatial = true;
    s->volume = volume;
    s->setClip(audio.clip("hum"));
    s->loop = true;
    s->play();
    return s;
  }
  // Peaks of the left and right channel over the next 100 ms.
  std::pair<float, float> peaks() {
    engine.frame(0.01f);  // sources pass their placement to the mixer
    // Left and right samples alternate, so even indices are the left ear and odd ones the right.
    std::vector<float> buf(800 * 2, 0.0f);
    audio.mixer().mix(buf.data(), 800, 8000);
    float l = 0, r = 0;
    for (size_t i = 0; i < buf.size(); i += 2)
      l = std::max(l, std::fabs(buf[i])), r = std::max(r, std::fabs(buf[i + 1]));
    return {l, r};
  }
};

// One source is moved through three places: to the side, close ahead and out of range. At 20
// units, four times minDistance, it must have less than half the level it has at 2 units.
TEST_F(SpatialMix, SourcesArePannedAndFadedByWhereTheyAreFromTheListener) {
  ears->addComponent<AudioListener>();
  AudioSource* s = speaker({20, 0, 0});  // to the listener's right, 4 x minDistance away
  auto [l, r] = peaks();
  EXPECT_GT(r, 0.1f);
  EXPECT_LT(l, r * 0.2f) << "a source on the right sounds mostly in the right ear";
  s->object().setPosition({0, 0, 2});  // within minDistance, ahead: both ears, full level
  auto [l2, r2] = peaks();
  EXPECT_NEAR(l2, r2, 0.05f);
  EXPECT_GT(r2, r * 2) << "nearer is louder";
  s->object().setPosition({0, 0, 500});  // past maxDistance
  EXPECT_EQ(peaks().second, 0.0f);
}

// Far to the right, yet equal in both ears, as there is no listener to measure from. Adding a
// listener and turning spatial off must give the same levels again.
TEST_F(SpatialMix, WithoutAListenerOrWhenNotSpatialASourcePlaysCentred) {
  AudioSource* s = speaker({40, 0, 0});
  auto [l, r] = peaks();
  EXPECT_GT(l, 0.5f);
  EXPECT_FLOAT_EQ(l, r);
  ears->addComponent<AudioListener>();
  s->spatial = false;
  auto [l2, r2] = peaks();
  EXPECT_FLOAT_EQ(l2, l);
  EXPECT_FLOAT_EQ(r2, r);
}

// Doubling the volume from 0.3 to 0.6 must double the peak. Five more sources at volume 1 bring
// the sum of volumes to 5.6, which the limiter has to hold down to the ceiling.
TEST_F(SpatialMix, TheLimiterKeepsLoudSumsUnderTheCeilingAndLeavesQuietOnesAlone) {
  AudioSource* quiet = speaker({0, 0, 0}, 0.3f);
  float alone = peaks().first;
  quiet->volume = 0.6f;
  EXPECT_NEAR(peaks().first, 2 * alone, 1e-4f) << "below the ceiling the mix stays linear";
  for (int i = 0; i < 5; ++i) speaker({0, 0, 0});
  auto [l, r] = peaks();
  EXPECT_LE(std::max(l, r), Mixer::kCeiling + 1e-6f);
  EXPECT_GT(l, 0.8f) << "limited, not silenced";
}

}  // namespace
}  // namespace gs
