/*
 * Parses sound recipes from JSON text or a file and checks the errors, the lengths and the sample
 * data of the clips built from them. A bad recipe throws a RecipeError whose text starts with the
 * file name and leads down to the faulty part. The note parser used by the music recipes is tested
 * on its own at the end.
 */
#include "platform/audio/sound_bank.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/notes.h"

namespace gs {
namespace {

// Returns the error text, or an empty string if the text parsed. Other exceptions are not caught
// and fail the test.
std::string errorOf(const std::string& text) {
  try {
    SoundBank::parse(text, "sounds.json");
  } catch (const RecipeError& e) {
    return e.what();
  }
  return "";
}

TEST(SoundBank, ErrorsNameTheFileAndTheRecipe) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Layers and voices are counted from one. The last case has an empty recipe as well as a stray
  // top-level field, and the stray field is the one reported.
  const Case cases[] = {
      {R"({"clips": {"horn": {"layers": [{"wave": "sqare"}]}}})",
       "sounds.json: recipe \"horn\": layer 1: unknown wave \"sqare\""},
      {R"({"clips": {"door": {"length": 1, "layers": [{"fre": 3}]}}})",
       "sounds.json: recipe \"door\": layer 1: unknown field \"fre\""},
      {R"({"clips": {"tick": {"length": "long", "layers": []}}})",
       "sounds.json: recipe \"tick\": \"length\" must be a number"},
      {R"({"clips": {"radio1": {"music": {"voices": [{"notes": "C4 H4"}]}}}})",
       "sounds.json: recipe \"radio1\": music: voice 1: unknown note \"H4\" in \"H4\""},
      {R"({"clips": {"radio2": {"music": {"voices": [{"drum": "gong"}]}}}})",
       "sounds.json: recipe \"radio2\": music: voice 1: unknown drum \"gong\""},
      {R"({"clips": {"empty": {"length": 1}}})",
       "sounds.json: recipe \"empty\": needs \"layers\" or \"music\""},
      {R"({"clips": {"click": {}}, "extra": 1})", "sounds.json: unknown field \"extra\""},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.expected) << c.text;
  // Text that is not JSON must still name the file; the rest of the message is left open.
  EXPECT_NE(errorOf("{not json").find("sounds.json: "), std::string::npos);
}

TEST(SoundBank, MissingFileIsNamed) {
  try {
    SoundBank::load("/nonexistent/sounds.json");
    // Reached when load() returns without throwing.
    FAIL();
  } catch (const RecipeError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent/sounds.json: cannot be read");
  }
}

// At 120 bpm a beat is 0.5 s. Four bars of four beats, three times over, are 48 beats, so 24 s.
// The sample count is exactly length times rate, one value per step.
TEST(SoundBank, MusicLengthComesFromItsBars) {
  auto bank = SoundBank::parse(
      R"({"sampleRate": 8000, "clips": {"song": {"music": {"bpm": 120, "bars": 4, "repeat": 3,
         "voices": [{"notes": "C4 E4 G4 C5"}, {"drum": "kick", "steps": "x..."}]}}}})",
      "t");
  auto song = bank.find("song");
  ASSERT_TRUE(song);
  EXPECT_FLOAT_EQ(song->length(), 24.0f);
  EXPECT_EQ(song->samples().size(), 24u * 8000);
}

// 97 Hz over 0.5 s is 48.5 cycles, so the wave does not come round by itself and the ends have to
// be joined.
TEST(SoundBank, LoopedClipJoinsWithoutAJump) {
  auto bank = SoundBank::parse(
      R"({"sampleRate": 8000, "clips": {"hum": {"length": 0.5, "loop": true,
         "layers": [{"wave": "saw", "freq": 97, "lowpass": 800}]}}})",
      "t");
  const auto& s = bank.find("hum")->samples();
  // The seam is the step from the last sample back to the first. Despite its name, typical ends up
  // as the largest step inside the clip.
  float seam = std::fabs(s.front() - s.back()), typical = 0;
  for (size_t i = 1; i < s.size(); ++i) typical = std::max(typical, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(seam, typical * 1.5f);
}

// Loads the game's real recipes, so removing or renaming one of these clips, or moving a radio
// tune outside 20 to 45 s, fails here.
TEST(SoundBank, GameRecipesAllParseAndSound) {
  auto bank = SoundBank::load(std::string(GS_CONTENT_DIR) + "/sounds.json");
  for (const char* name :
       {"click", "horn", "tick", "door", "radiocall", "radio1", "radio2", "radio3", "engine"}) {
    auto clip = bank.find(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->length(), 0) << name;
  }
  for (const char* name : {"radio1", "radio2", "radio3"}) {
    EXPECT_GE(bank.find(name)->length(), 20) << name;
    EXPECT_LE(bank.find(name)->length(), 45) << name;
  }
  EXPECT_TRUE(bank.find("engine")->loopHint());
  EXPECT_TRUE(bank.find("horn")->loopHint());
}

// Tuning is equal-tempered from A4: C4 is nine semitones lower, 440 / 2^(9/12) = 261.63. A
// negative frequency marks an unknown name.
TEST(Notes, NamesAndLengths) {
  EXPECT_NEAR(noteFrequency("A4"), 440, 0.01);
  EXPECT_NEAR(noteFrequency("C4"), 261.63, 0.01);
  EXPECT_NEAR(noteFrequency("F#3"), 185.0, 0.01);
  EXPECT_NEAR(noteFrequency("Bb2"), 116.54, 0.01);
  EXPECT_LT(noteFrequency("H2"), 0);
  std::vector<NoteEvent> ev;
  // C4 takes beats 0 to 2, the rest starts at 2 and lasts the default one beat, and the chord
  // starts at 3. A rest stays in the list as an event without frequencies.
  ASSERT_EQ(parseNotes("C4:2 - E4+G4:0.5", ev), "");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_FLOAT_EQ(ev[1].beat, 2);
  EXPECT_TRUE(ev[1].freqs.empty());
  EXPECT_FLOAT_EQ(ev[2].beat, 3);
  EXPECT_EQ(ev[2].freqs.size(), 2u);
  EXPECT_NE(parseNotes("C4:x", ev), "");
}

}  // namespace
}  // namespace gs
