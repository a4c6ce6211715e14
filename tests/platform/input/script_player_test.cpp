/*
 * Drives the engine frame by frame from short text scripts and checks what each frame did. A
 * script is parsed first, then registered as a source of the input, and its commands take effect
 * as frames run. Mistakes in the text are refused by the parse, while those that depend on the
 * live scene appear later as the player's failure.
 */
#include "platform/input/script_player.h"

#include <gtest/gtest.h>

#include "tests/platform/scene/probe.h"

namespace gs::test {
namespace {

// The input is given a pointer to the player inside the optional, so the player is registered only
// once it is in place. Members are destroyed in reverse order, the player first, so the destructor
// has to unregister it before that happens.
struct ScriptRig {
  Engine engine;
  Input input{engine};
  std::optional<ScriptPlayer> player;
  explicit ScriptRig(const std::string& text) {
    std::string error;
    player = ScriptPlayer::parse(text, "s.txt", error);
    EXPECT_TRUE(player) << error;
    if (player) input.addSource(&*player);
  }
  ~ScriptRig() {
    if (player) input.removeSource(&*player);
  }
  void frame() { engine.frame(1.0f / 60.0f); }
};

// The first frame runs Take with 7, the second is spent waiting, and the third runs Tick. The
// inactive object was created first, so its untouched probe shows that it was passed over.
TEST(ScriptPlayer, CallsRunTheHandlerOfTheFirstActiveComponentWithTheirArgument) {
  ScriptRig rig("call Probe.Take 7\nframes 2\ncall Probe.Tick\n");
  auto* hidden = rig.engine.createObject("Hidden");
  hidden->setActive(false);
  auto* hiddenProbe = hidden->addComponent<Probe>();
  auto* probe = rig.engine.createObject("Shown")->addComponent<Probe>();
  rig.frame();
  EXPECT_EQ(probe->lastArg, 7);
  EXPECT_EQ(hiddenProbe->lastArg, 0);
  rig.frame();
  EXPECT_EQ(probe->ticks, 0);
  rig.frame();
  EXPECT_EQ(probe->ticks, 1);
  EXPECT_TRUE(rig.player->finished());
}

// Escape is down in frame 1 and released in frame 2, where the script also reaches keydown Up.
// Three more frames bring it to keyup.
TEST(ScriptPlayer, KeyIsDownForOneFrameAndHeldKeysStayHeld) {
  ScriptRig rig("key Escape\nkeydown Up\nframes 3\nkeyup Up\n");
  rig.frame();
  EXPECT_TRUE(rig.input.keyDown("Escape"));
  EXPECT_TRUE(rig.input.key("Escape"));
  rig.frame();
  EXPECT_FALSE(rig.input.key("Escape"));
  EXPECT_TRUE(rig.input.keyUp("Escape"));
  EXPECT_TRUE(rig.input.keyDown("Up"));
  EXPECT_FLOAT_EQ(rig.input.axis("Vertical"), 1.0f);
  for (int i = 0; i < 3; ++i) rig.frame();
  EXPECT_FALSE(rig.input.key("Up"));
}

TEST(ScriptPlayer, FailuresNameTheLine) {
  struct Case {
    std::string text, message;
  };
  // Each text must fail in the parse with exactly this message, before any engine exists.
  for (const Case& c : {Case{"frames 1\nwarp 9\n", "s.txt:2: unknown command \"warp\""},
                        Case{"wait soon\n", "s.txt:1: wait: \"soon\" is not a valid number"},
                        Case{"call Probe\n", "s.txt:1: call needs CLASS.HANDLER"},
                        Case{"key\n", "s.txt:1: key takes 1 to 1 arguments"},
                        // Numbers that would never end a wait or overflow a cast.
                        Case{"wait nan\n", "s.txt:1: wait: \"nan\" is not a valid number"},
                        Case{"wait inf\n", "s.txt:1: wait: \"inf\" is not a valid number"},
                        Case{"wait 1e300\n", "s.txt:1: wait: 1e+300 is out of range 0 to 86400"},
                        Case{"frames -1\n", "s.txt:1: frames: -1 is out of range 0 to 5184000"},
                        Case{"tilt 0 1e40\n", "s.txt:1: tilt: 1e+40 is out of range -16 to 16"},
                        Case{"down A 0 0 1e30\n", "s.txt:1: down: 1e+30 is out of range 0 to 9"}}) {
    std::string error;
    EXPECT_FALSE(ScriptPlayer::parse(c.text, "s.txt", error));
    EXPECT_EQ(error, c.message);
  }
  ScriptRig rig("# nothing to call yet\ncall Probe.Tick\n");
  rig.frame();
  EXPECT_EQ(rig.player->failure(), "s.txt:2: no active Probe");
}

// The number is valid script text; it is refused only when the call meets a handler that takes an
// int.
TEST(ScriptPlayer, CallArgumentBeyondTheHandlersRangeFailsTheRun) {
  ScriptRig rig("call Probe.Take 1e30\n");
  rig.engine.createObject("P")->addComponent<Probe>();
  rig.frame();
  EXPECT_EQ(rig.player->failure(),
            "s.txt:1: handler takes int: 1e+30 is out of range -2147483648 to 2147483647");
}

}  // namespace
}  // namespace gs::test
