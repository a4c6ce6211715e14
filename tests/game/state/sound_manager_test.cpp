/*
 * Drives SoundManager on a small engine with two audio sources, one for the radio and one for the
 * effects, and checks which of them sounds after each cue. SoundRig stores the sound settings,
 * wires sources and clips, and runs one frame before a test begins. Tests then call the cues
 * directly or raise the static door event, and look at the sources' state or at samples pulled
 * from the mixer. The horn tests need those samples because clicks and fades don't show in
 * isPlaying.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/play/GameControl.h"
#include "game/state/Keys.h"
#include "game/state/SoundManager.h"
#include "platform/audio/audio_system.h"
#include "platform/prefs/prefs.h"

namespace gs::test {
namespace {

struct SoundRig {
  Engine engine;
  AudioSystem audio{engine, true, std::string(GS_CONTENT_DIR) + "/sounds.json"};
  SoundManager* sm = nullptr;
  AudioSource *music = nullptr, *effects = nullptr;
  // A stored 0 leaves a channel on: rigs built with the defaults expect both the radio and the
  // effects to be heard.
  explicit SoundRig(int sounds = 0, int musicOff = 0) {
    Prefs::useMemory();
    Prefs::setInt(Keys::sounds, sounds);
    Prefs::setInt(Keys::music, musicOff);
    // The batch stays open until the sources and clips are assigned, so the manager is fully wired
    // before the first frame runs.
    engine.beginBatch();
    auto* o = engine.createObject("SoundManager");
    music = engine.createObject("Music", o)->addComponent<AudioSource>();
    effects = engine.createObject("Effects", o)->addComponent<AudioSource>();
    // The channel loops, yet the door cue played on it must still end by itself, as the horn and
    // door test checks.
    effects->loop = true;
    sm = o->addComponent<SoundManager>();
    sm->source1 = music;
    sm->source2 = effects;
    sm->buttonclick = audio.clip("click");
    sm->HornSoundclip = audio.clip("horn");
    sm->blinksound = audio.clip("tick");
    sm->busdoorOpen = audio.clip("door");
    sm->walkieTalkieSound = audio.clip("radiocall");
    // The number of clips sets the radio's cycle: with three, the fourth press is the silent one.
    sm->radiosounds = {audio.clip("radio1"), audio.clip("radio2"), audio.clip("radio3")};
    engine.endBatch();
    engine.frame(1 / 60.f);
  }
};

TEST(SoundCues, EffectsOffSilencesEveryCueButTheRadioStillPlays) {
  SoundRig rig(Keys::switchOff, Keys::switchOn);
  EXPECT_FALSE(rig.effects->enabled()) << "the effects channel is off from the start";
  rig.sm->ButtonClickSound();
  rig.sm->HornSound();
  rig.sm->signalBlinkSounds();
  GameControl::BusDoorEvent.raise(true);
  rig.sm->CheckPostSound(true);
  EXPECT_FALSE(rig.effects->isPlaying());
  rig.sm->RadioSounds();
  EXPECT_TRUE(rig.music->isPlaying());
}

TEST(SoundCues, RadioPlaysEachTrackThenOneSilentPressThenStartsAgain) {
  SoundRig rig;
  std::vector<std::string> heard;
  for (int press = 0; press < 5; ++press) {
    // Stopping the source first means that isPlaying reports what this press did, not a track left
    // over from the one before.
    rig.music->stop();
    rig.sm->RadioSounds();
    heard.push_back(rig.music->isPlaying() ? rig.music->clip.name() : "-");
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"radio1", "radio2", "radio3", "-", "radio1"}));
}

TEST(SoundCues, TheFourthRadioPressTurnsTheRadioOff) {
  SoundRig rig;
  // Nothing stops the source between presses here, so the fourth press must itself silence the
  // third track.
  for (int press = 0; press < 3; ++press) rig.sm->RadioSounds();
  ASSERT_TRUE(rig.music->isPlaying());
  rig.sm->RadioSounds();
  EXPECT_FALSE(rig.music->isPlaying());
}

// The horn is held and let go while the door hisses: the door plays to its end, and the horn
// itself rises and falls over a few milliseconds instead of clicking.
TEST(SoundCues, TheHornStopsOnlyItselfAndWithoutAClick) {
  SoundRig rig;
  Mixer& mixer = rig.audio.mixer();
  GameControl::BusDoorEvent.raise(true);
  rig.sm->HornSound();
  std::vector<float> onset(2 * 441, 0.0f);  // the first 10 ms
  // The horn's start is rendered before the release, so the buffer holds its rise. The door cue is
  // in the same mix, so the bound on the first sample covers both sounds together.
  mixer.mix(onset.data(), 441, 44100);
  rig.sm->HornSoundoff();
  EXPECT_LT(std::fabs(onset[0]), 0.01f) << "the horn starts from silence";
  EXPECT_TRUE(rig.effects->isPlaying()) << "the door cue goes on";
  const float door = rig.audio.clip("door").data()->length();
  // Runs to about 0.1 s before the door clip's end; the 12 frames further down add 0.2 s, which
  // carries it past the end.
  for (float t = 0; t < door - 0.1f; t += 1 / 60.f) rig.engine.frame(1 / 60.f);
  EXPECT_TRUE(rig.effects->isPlaying()) << "the door cue plays whole";
  for (int i = 0; i < 12; ++i) rig.engine.frame(1 / 60.f);
  EXPECT_FALSE(rig.effects->isPlaying());
}

// A main clip faded out keeps its one-shots and leaves the mix within the fade, gliding down.
TEST(SoundCues, AFadedOutHornGlidesToSilence) {
  SoundRig rig;
  Mixer& mixer = rig.audio.mixer();
  rig.sm->HornSound();
  std::vector<float> held(2 * 4410, 0.0f);
  mixer.mix(held.data(), 4410, 44100);
  float level = 0;
  // The peak of roughly the last 9 ms before the release, well after the horn's rise, serves as
  // the reference for the fade.
  for (size_t i = 2 * 4000; i < held.size(); ++i) level = std::max(level, std::fabs(held[i]));
  rig.sm->HornSoundoff();
  std::vector<float> tail(2 * 882, 0.0f);  // 20 ms
  mixer.mix(tail.data(), 882, 44100);
  float first = 0, last = 0;
  // The first 44 sample pairs are about 1 ms, where the horn must still be loud; from pair 441, 10
  // ms in, it must be exactly zero.
  for (size_t i = 0; i < 2 * 44; ++i) first = std::max(first, std::fabs(tail[i]));
  for (size_t i = 2 * 441; i < tail.size(); ++i) last = std::max(last, std::fabs(tail[i]));
  EXPECT_GT(first, 0.3f * level) << "no cut: it starts falling from where it was";
  EXPECT_EQ(last, 0.0f) << "silent after the fade";
  // The voice has to be gone from the mixer, not merely silent.
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(SoundCues, CheckpostCallWaitsForASilentChannelAndHalvesTheVolumeUntilLeft) {
  SoundRig rig;
  rig.sm->HornSound();
  rig.sm->CheckPostSound(true);
  EXPECT_FLOAT_EQ(rig.effects->volume, 1.0f) << "no radio call over the horn";
  // No frame runs between the release and the next call, so the channel must count as free as soon
  // as the horn is let go.
  rig.sm->HornSoundoff();
  rig.sm->CheckPostSound(true);
  EXPECT_FLOAT_EQ(rig.effects->volume, 0.5f);
  EXPECT_TRUE(rig.effects->isPlaying());
  rig.sm->CheckPostSound(false);
  EXPECT_FLOAT_EQ(rig.effects->volume, 1.0f);
}

TEST(SoundCues, PausedChannelsPlayNothing) {
  SoundRig rig;
  // Passing false is what pauses the channels.
  rig.sm->pauseSounds(false);
  rig.sm->ButtonClickSound();
  rig.sm->RadioSounds();
  rig.sm->HornSound();
  EXPECT_FALSE(rig.effects->isPlaying());
  EXPECT_FALSE(rig.music->isPlaying());
}

TEST(SoundCues, DoorEventPlaysTheDoorCueWhileEnabled) {
  SoundRig rig;
  GameControl::BusDoorEvent.raise(false);
  EXPECT_TRUE(rig.effects->isPlaying()) << "the door cue plays whichever way the doors move";
  rig.sm->setEnabled(false);
  // The event belongs to the class and outlasts each rig, so a handler that an earlier test's
  // manager failed to remove would be counted here too.
  EXPECT_EQ(GameControl::BusDoorEvent.size(), 0u);
}

}  // namespace
}  // namespace gs::test
