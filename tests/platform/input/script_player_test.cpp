#include "platform/input/script_player.h"

#include <gtest/gtest.h>

#include "tests/platform/scene/probe.h"

namespace gs::test {
namespace {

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
  for (const Case& c : {Case{"frames 1\nwarp 9\n", "s.txt:2: unknown command \"warp\""},
                        Case{"wait soon\n", "s.txt:1: wait: \"soon\" is not a valid number"},
                        Case{"call Probe\n", "s.txt:1: call needs CLASS.HANDLER"},
                        Case{"key\n", "s.txt:1: key takes 1 to 1 arguments"}}) {
    std::string error;
    EXPECT_FALSE(ScriptPlayer::parse(c.text, "s.txt", error));
    EXPECT_EQ(error, c.message);
  }
  ScriptRig rig("# nothing to call yet\ncall Probe.Tick\n");
  rig.frame();
  EXPECT_EQ(rig.player->failure(), "s.txt:2: no active Probe");
}

}  // namespace
}  // namespace gs::test
