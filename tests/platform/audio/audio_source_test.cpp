/*
 * Plays short clips through AudioSource components and checks how long they count as playing and
 * what reaches the mixer. Each test has its own Engine and an AudioSystem that reads its recipes
 * from a scratch file. Frames advance playback and hand changed settings such as volume and mute
 * to the mixer, so a frame has to run between such a change and a measurement. Samples are then
 * pulled straight from the mixer.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "platform/audio/audio_system.h"
#include "platform/scene/engine.h"
#include "tests/scratch_dir.h"

namespace gs {
namespace {

// Two clips of known length: a 1 s beep and a 0.25 s blip.
const char* kRecipes = R"({"sampleRate": 8000, "clips": {
  "beep": {"length": 1.0, "layers": [{"freq": 440}]},
  "blip": {"length": 0.25, "layers": [{"freq": 880}]}}})";

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a reader.
std::string writeRecipes(const test::ScratchDir& dir, const std::string& text) {
  std::string path = dir.file("sounds.json");
  std::ofstream(path) << text;
  return path;
}

// Declaration order matters: the recipe file is written into dir while audio is being constructed,
// and audio needs the engine.
struct AudioFixture : ::testing::Test {
  test::ScratchDir dir{"sounds"};
  Engine engine;
  AudioSystem audio{engine, true, writeRecipes(dir, kRecipes)};
  AudioSource* source = engine.createObject("Speaker")->addComponent<AudioSource>();

  // The margin keeps rounding in t from adding an extra frame, so run(0.9f) is 18 frames.
  void run(float seconds, float dt = 0.05f) {
    for (float t = 0; t + 1e-4f < seconds; t += dt) engine.frame(dt);
  }
  // Peak of the next 100 ms the mixer would send to a device.
  float loudness() {
    // 800 frames at 8000 Hz are 0.1 s, with two interleaved channels per frame.
    std::vector<float> buf(800 * 2, 0.0f);
    audio.mixer().mix(buf.data(), 800, 8000);
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::fabs(v));
    return peak;
  }
};

TEST_F(AudioFixture, PlayLastsForTheClipLengthInRealTime) {
  source->setClip(audio.clip("beep"));
  source->play();
  engine.clock().timeScale = 0;  // a paused game does not hold sound
  run(0.9f);
  EXPECT_TRUE(source->isPlaying());
  run(0.2f);
  EXPECT_FALSE(source->isPlaying());
}

// At pitch 2 the 1 s beep lasts 0.5 s, so it is checked on either side, at 0.45 and 0.55 s.
TEST_F(AudioFixture, PitchScalesTheDuration) {
  source->setClip(audio.clip("beep"));
  source->pitch = 2;
  source->play();
  run(0.45f);
  EXPECT_TRUE(source->isPlaying());
  run(0.1f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, LoopPlaysUntilStopped) {
  source->setClip(audio.clip("blip"));
  source->loop = true;
  source->play();
  // Eight times the length of the 0.25 s blip.
  run(2);
  EXPECT_TRUE(source->isPlaying());
  source->stop();
  EXPECT_FALSE(source->isPlaying());
}

// A one-shot gets a voice of its own, even for the same clip twice: 1 + 2 = 3. After 0.5 s the
// blips are over and the 1 s beep is left.
TEST_F(AudioFixture, OneShotsMixWithTheOwnClip) {
  source->setClip(audio.clip("beep"));
  source->play();
  source->playOneShot(audio.clip("blip"));
  source->playOneShot(audio.clip("blip"));
  EXPECT_EQ(audio.mixer().voiceCount(), 3u);
  run(0.5f);
  EXPECT_EQ(audio.mixer().voiceCount(), 1u);
  EXPECT_TRUE(source->isPlaying());
}

// No clip is set on the source, so isPlaying() has to take one-shots into account.
TEST_F(AudioFixture, OneShotAloneCountsAsPlaying) {
  source->playOneShot(audio.clip("blip"));
  EXPECT_TRUE(source->isPlaying());
  run(0.3f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, DisabledSourcePlaysNothing) {
  source->setClip(audio.clip("beep"));
  source->setEnabled(false);
  source->play();
  source->playOneShot(audio.clip("blip"));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

// Disabling drops the sounds rather than pausing them: enabling the source again does not bring
// them back.
TEST_F(AudioFixture, DisablingStopsWhatPlays) {
  source->setClip(audio.clip("beep"));
  source->play();
  source->playOneShot(audio.clip("blip"));
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->setEnabled(true);
  EXPECT_FALSE(source->isPlaying());
}

// The state of the parent counts too. The clip loops, so it could not have ended by itself, and a
// play() under an inactive parent is dropped.
TEST_F(AudioFixture, InactiveObjectPlaysNothing) {
  SceneObject* holder = engine.createObject("Audio");
  auto* child = engine.createObject("Engine", holder)->addComponent<AudioSource>();
  child->setClip(audio.clip("blip"));
  child->loop = true;
  child->play();
  holder->setActive(false);
  EXPECT_FALSE(child->isPlaying());
  child->play();
  EXPECT_FALSE(child->isPlaying());
}

TEST_F(AudioFixture, PlayOnAwakeStartsOnEnable) {
  auto* s = engine.createObject("Music")->addComponent<AudioSource>();
  // Disabled first so that the clip and playOnAwake are in place when the source is enabled, which
  // is the moment that starts it.
  s->setEnabled(false);
  s->setClip(audio.clip("blip"));
  s->playOnAwake = true;
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioFixture, ListenerVolumeZeroSilencesEverything) {
  source->setClip(audio.clip("beep"));
  source->play();
  engine.frame(0.01f);
  EXPECT_GT(loudness(), 0.1f);
  engine.listenerVolume = 0;
  engine.frame(0.01f);
  EXPECT_EQ(loudness(), 0.0f);
  // Silence is a matter of level: the voice goes on underneath and would be heard again at a later
  // point in the clip.
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioFixture, VolumeAndMuteScaleTheMix) {
  source->setClip(audio.clip("beep"));
  source->play();
  // Measured at full volume before the changes, as the yardstick for the half level.
  float full = loudness();
  source->volume = 0.5f;
  engine.frame(0.01f);
  EXPECT_NEAR(loudness(), full * 0.5f, 0.05f);
  source->mute = true;
  engine.frame(0.01f);
  EXPECT_EQ(loudness(), 0.0f);
}

// Asking for an unknown name does not throw, and playing what it returns does nothing.
TEST_F(AudioFixture, UnknownClipPlaysNothing) {
  source->setClip(audio.clip("nothing"));
  source->play();
  EXPECT_FALSE(source->isPlaying());
}

// Unlike setClip, a scene field reports an unknown clip, with its name in the message.
TEST_F(AudioFixture, SceneFieldRefusesAnUnknownClip) {
  const FieldInfo* f = AudioSource::staticType().field("clip");
  ASSERT_NE(f, nullptr);
  struct NoRefs : RefResolver {
    void defer(const std::string&, std::function<std::string(SceneObject*)>) override {}
  } refs;
  EXPECT_EQ(f->set(*source, Value("blip"), refs), "");
  EXPECT_FLOAT_EQ(source->clip.length(), 0.25f);
  EXPECT_NE(f->set(*source, Value("blop"), refs).find("blop"), std::string::npos);
}

// The source exists before there is an audio system. The system has to pick it up when
// constructed, or neither play() nor the volume would reach this mixer.
TEST(AudioSystem, AdoptsSourcesMadeBeforeIt) {
  test::ScratchDir dir("sounds");
  Engine engine;
  auto* s = engine.createObject("Early")->addComponent<AudioSource>();
  AudioSystem audio(engine, true, writeRecipes(dir, kRecipes));
  s->setClip(audio.clip("beep"));
  s->play();
  s->volume = 0;  // reaches the mixer with the next frame
  engine.frame(0.01f);
  std::vector<float> buf(200, 0.0f);
  audio.mixer().mix(buf.data(), 100, 8000);
  EXPECT_EQ(*std::max_element(buf.begin(), buf.end()), 0.0f);
}

}  // namespace
}  // namespace gs
