/*
 * Drives an Input through an Engine and checks what it reports after a run of 60 Hz frames. Keys
 * are pressed directly or by a parsed script added as a source. Key states and ramps are read
 * after engine.frame, because they advance with the frames.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/input/script_player.h"

namespace gs::test {
namespace {

struct InputRig {
  Engine engine;
  Input input{engine};
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
  float horizontal() const { return input.axis("Horizontal"); }
};

TEST(InputAxis, KeysRampLikeAStickAndComeBackFaster) {
  InputRig rig;
  rig.input.pressKey("Left");
  // 0.3 s at 60 frames per second is 18 frames, so one frame moves the axis by 1/18.
  rig.frames(1);
  EXPECT_NEAR(rig.horizontal(), -1 / 18.f, 1e-4f) << "a one-frame tap is a nudge, not full lock";
  rig.frames(17);
  EXPECT_FLOAT_EQ(rig.horizontal(), -1) << "full in 0.3 s";
  rig.input.releaseKey("Left");
  // The return takes 0.1 s, or 6 frames, so 3 frames bring -1 to -0.5.
  rig.frames(3);
  EXPECT_NEAR(rig.horizontal(), -0.5f, 1e-4f);
  rig.frames(3);
  EXPECT_EQ(rig.horizontal(), 0) << "back in the centre in 0.1 s";
  // Turning over: through the centre at the return pace, then out at the stick's.
  rig.input.pressKey("D");
  rig.frames(18);
  rig.input.releaseKey("D");
  rig.input.pressKey("A");
  // Six frames take the axis from 1 to the centre while A is already held; the seventh starts
  // outwards with -1/18.
  rig.frames(6);
  EXPECT_NEAR(rig.horizontal(), 0, 1e-4f);
  rig.frames(1);
  EXPECT_NEAR(rig.horizontal(), -1 / 18.f, 1e-4f);
  rig.input.setStickX(0.6f);
  EXPECT_FLOAT_EQ(rig.horizontal(), 0.6f) << "a stick off centre is taken as it is";
}

TEST(InputPad, ButtonsStandForKeysAndScriptsPressThemAsTheWindowWould) {
  EXPECT_EQ(Input::padKey("a"), "Return");
  EXPECT_EQ(Input::padKey("b"), "Escape");
  EXPECT_EQ(Input::padKey("dpdown"), "Down");
  EXPECT_EQ(Input::padKey("guide"), "");
  InputRig rig;
  std::string error;
  auto script = ScriptPlayer::parse("pad b\nfocuslost\nframes 1\n", "s.txt", error);
  ASSERT_TRUE(script) << error;
  rig.input.addSource(&*script);
  rig.frames(1);
  EXPECT_TRUE(rig.input.backKeyDown());
  rig.frames(1);
  EXPECT_TRUE(rig.input.keyUp("Escape")) << "held for one frame";
  EXPECT_TRUE(rig.input.focusLost());
  rig.frames(1);
  EXPECT_FALSE(rig.input.focusLost()) << "for one frame";
  // The script is declared after the rig and so dies first; it is removed while the pointer is
  // still valid.
  rig.input.removeSource(&*script);
  EXPECT_FALSE(ScriptPlayer::parse("pad z\n", "s.txt", error));
  EXPECT_EQ(error, "s.txt:1: pad: no gamepad button \"z\"");
  EXPECT_FALSE(ScriptPlayer::parse("hover Canvas/Play 3\n", "s.txt", error));
  EXPECT_EQ(error, "s.txt:1: hover takes a path and no offset or both DX and DY");
}

}  // namespace
}  // namespace gs::test
