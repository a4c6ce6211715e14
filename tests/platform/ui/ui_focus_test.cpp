// The keyboard and gamepad focus: where it starts, how the arrows move it, that the dialog on top
// owns it, and that Return presses as a finger would.
#include "platform/ui/focus.h"
#include "tests/platform/ui/ui_fixture.h"

namespace gs::uitest {
namespace {

struct UiFocus : UiFixture {
  void key(const char* name) {
    input.pressKey(name);
    frame();
    input.releaseKey(name);
    frame();
  }
  void countClicks(SceneObject* o) {
    int* n = &counts[o];
    o->getComponent<Button>()->clicked.add(this, [n] { ++*n; });
  }
  std::map<SceneObject*, int> counts;
};

TEST_F(UiFocus, StartsInReadingOrderAndTheArrowsMoveToTheNearestThatWay) {
  // A 2×2 grid, with one more button far to the right of the bottom row.
  auto* a = button("A", {-100, 100});
  auto* b = button("B", {100, 100});
  auto* c = button("C", {-100, -100});
  auto* d = button("D", {100, -100});
  auto* e = button("E", {500, -120});
  frame();
  EXPECT_EQ(ui.focused(), a) << "top left first";
  struct Step {
    const char* key;
    SceneObject* to;
  };
  for (Step s : {Step{"Right", b}, Step{"Down", d}, Step{"Right", e}, Step{"Left", d}, Step{"Left", c},
                 Step{"Up", a}, Step{"Left", e}, Step{"Tab", a}}) {
    key(s.key);
    EXPECT_EQ(ui.focused(), s.to) << s.key << " leads to " << s.to->name();
  }
}

TEST_F(UiFocus, UpAndDownWalkTheRowsInOrderAndLeftAndRightStayInTheRow) {
  // The settings dialog's shape: two rows of a short control and a switch, three switches in the
  // right column, a long control below them and DONE in the middle at the bottom.
  auto* soundVolume = button("SoundVolume", {-10, 205}, {160, 24});
  auto* soundSwitch = button("SoundSwitch", {200, 205}, {200, 56});
  auto* musicVolume = button("MusicVolume", {-10, 135}, {160, 24});
  auto* musicSwitch = button("MusicSwitch", {200, 135}, {200, 56});
  auto* gearbox = button("Gearbox", {200, 65}, {200, 56});
  auto* shadows = button("Shadows", {200, -5}, {200, 56});
  auto* scale = button("Scale", {200, -75}, {200, 56});
  auto* tilt = button("Tilt", {160, -145}, {280, 30});
  auto* done = button("Done", {0, -270}, {220, 64});
  // Far along the bottom row, and one in the long control's row, nearer to DONE.
  auto* right = button("Right", {620, -270}, {80, 64});
  auto* above = button("Above", {340, -145}, {60, 30});
  frame();
  ASSERT_EQ(ui.focused(), soundVolume);
  struct Step {
    const char* key;
    SceneObject* to;
  };
  for (Step s : {Step{"Down", musicVolume}, Step{"Down", gearbox}, Step{"Down", shadows}, Step{"Down", scale},
                 Step{"Down", tilt}, Step{"Down", done}, Step{"Up", tilt}, Step{"Up", scale},
                 Step{"Up", shadows}, Step{"Up", gearbox}, Step{"Up", musicSwitch}, Step{"Up", soundSwitch},
                 Step{"Left", soundVolume}, Step{"Down", musicVolume}, Step{"Right", musicSwitch},
                 Step{"Down", gearbox}, Step{"Left", musicVolume}}) {
    auto* was = ui.focused();
    key(s.key);
    EXPECT_EQ(ui.focused(), s.to) << s.key << " from " << was->name() << " leads to " << s.to->name();
  }
  for (int i = 0; i < 5; ++i) key("Down");
  ASSERT_EQ(ui.focused(), done);
  key("Right");
  EXPECT_EQ(ui.focused(), right) << "along the row, though the control up the row above is nearer";
  key("Up");
  EXPECT_EQ(ui.focused(), above) << "the row above, nearest sideways";
  key("Left");
  EXPECT_EQ(ui.focused(), tilt);
}

TEST_F(UiFocus, TheDialogOnTopOwnsTheFocusAndItsPreferredButtonTakesIt) {
  auto* play = button("Play", {0, 200});
  auto* dialog = box("Dialog", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720});  // a backdrop covering all
  auto* yes = button("Yes", {-100, 0}, {100, 100}, dialog);
  auto* no = button("No", {100, 0}, {100, 100}, dialog);
  no->getComponent<Button>()->defaultFocus = true;
  dialog->setActive(false);
  auto* pedal = button("Pedal", {400, -200});
  pedal->getComponent<Button>()->focusable = false;
  frame();
  EXPECT_EQ(ui.focused(), play) << "a button that is not focusable never takes it";
  dialog->setActive(true);
  frame();
  EXPECT_EQ(ui.focused(), no);
  key("Left");
  EXPECT_EQ(ui.focused(), yes) << "the covered play button cannot be reached";
  dialog->setActive(false);
  frame();
  EXPECT_EQ(ui.focused(), play);
}

TEST_F(UiFocus, ReturnPressesLikeAFingerAndClicksOnRelease) {
  auto* ok = button("OK", {0, 0});
  countClicks(ok);
  frame();
  input.pressKey("Return");
  frame();
  EXPECT_TRUE(ok->getComponent<Button>()->held()) << "pressed look while the key is down";
  EXPECT_EQ(counts[ok], 0);
  input.releaseKey("Return");
  frame();
  EXPECT_FALSE(ok->getComponent<Button>()->held());
  EXPECT_EQ(counts[ok], 1);
  // Covered while held: the release reaches the button but does not click it.
  auto* cover = box("Cover", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 400});
  cover->setActive(false);
  frame();
  input.pressKey("Return");
  frame();
  cover->setActive(true);
  input.releaseKey("Return");
  frame();
  EXPECT_EQ(counts[ok], 1);
  EXPECT_EQ(ui.focused(), nullptr) << "nothing left to focus";
}

// A tap quicker than a frame (easy at 20-40 fps): down and up arrive together and still click,
// once, and leave nothing held; Return and the gamepad's A alike.
TEST_F(UiFocus, ATapWithinOneFrameClicksOnce) {
  auto* ok = button("OK", {0, 0});
  countClicks(ok);
  frame();
  for (int tap = 1; tap <= 2; ++tap) {
    input.pressKey("Return");
    input.releaseKey("Return");
    frame();
    EXPECT_EQ(counts[ok], tap);
    EXPECT_FALSE(ok->getComponent<Button>()->held());
    frame();
    EXPECT_EQ(counts[ok], tap) << "no second click from the same tap";
  }
}

TEST_F(UiFocus, AFocusedSliderStepsWithLeftAndRight) {
  auto* o = box("Slider", nullptr, {0.5f, 0.5f}, {0, 0}, {300, 30});
  auto* s = o->addComponent<Slider>();
  s->minValue = 0.5f;
  s->maxValue = 2.5f;
  s->value = 1;
  auto* done = button("Done", {0, -200});
  frame();
  ASSERT_EQ(ui.focused(), o);
  key("Right");
  EXPECT_NEAR(s->value, 1.1f, 1e-5f);
  key("Left");
  key("Left");
  EXPECT_NEAR(s->value, 0.9f, 1e-5f);
  key("Return");
  EXPECT_NEAR(s->value, 0.9f, 1e-5f) << "Return does not press a slider in its middle";
  key("Down");
  EXPECT_EQ(ui.focused(), done);
}

TEST_F(UiFocus, HoverFollowsTheMouseWhereATouchWouldLand) {
  auto* b = button("B", {0, 0});
  input.setHover(centre());
  frame();
  EXPECT_EQ(ui.hovered(), b);
  EXPECT_GT(ui.buildDrawList().vertices[0].color.r, 1) << "lit under the mouse";
  input.setHover(centre({300, 0}));
  frame();
  EXPECT_EQ(ui.hovered(), nullptr);
}

// Once the keys move the focus, the tile under a mouse that has not moved stays unlit (two tiles
// would look chosen); the mouse moving lights what it is over again.
TEST_F(UiFocus, AStillMouseLightsNothingAfterTheKeysTookOver) {
  auto* b = button("B", {0, 0});
  button("C", {0, 200});
  input.setHover(centre());
  frame();
  EXPECT_EQ(ui.hovered(), b);
  key("Down");
  EXPECT_EQ(ui.hovered(), nullptr) << "the keyboard has taken over";
  frame();
  EXPECT_EQ(ui.hovered(), nullptr) << "still, while the mouse rests";
  input.setHover(centre({2, 1}));
  frame();
  EXPECT_EQ(ui.hovered(), b) << "the mouse moved";
}

}  // namespace
}  // namespace gs::uitest
