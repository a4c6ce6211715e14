/*
 * Feeds finger presses, moves and releases to the UI, runs a frame, then checks what reached the
 * widgets. Results come back by three routes: named bindings call a recorder that keeps strings
 * and slider values, closures attached to an object's events append to a log, and a component that
 * takes pointer events itself stores the positions it is given. Tests send the input first, call
 * frame(), and read the results after it. The slider fixture adds one wired slider to the same
 * set-up, while the reflection test runs with no scene.
 */
#include <string>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace gs {

// Handlers for buttons and sliders to call through their bindings.
class UiTestRecorder : public Component {
  GS_COMPONENT(UiTestRecorder)
 public:
  std::vector<std::string> calls;
  std::vector<float> values;
  void Pressed(SceneObject* button) {
    calls.push_back("pressed " + button->name());
    // The scale shows that the binding passed the right object, and Released puts it back to 1. A
    // test can therefore check both the order of calls and the final look.
    button->setLocalScale({0.8f, 0.8f, 0.8f});
  }
  void Released(SceneObject* button) {
    calls.push_back("released " + button->name());
    button->setLocalScale({1, 1, 1});
  }
  void Clicked(std::string what) { calls.push_back("clicked " + what); }
  void Changed(float v) { values.push_back(v); }
  static void reflect(Reflector<UiTestRecorder>& r) {
    // Bindings find a handler by these strings, so they must match the names the tests give to
    // bind().
    r.handler("Pressed", &UiTestRecorder::Pressed)
        .handler("Released", &UiTestRecorder::Released)
        .handler("Clicked", &UiTestRecorder::Clicked)
        .handler("Changed", &UiTestRecorder::Changed);
  }
};
GS_REGISTER(UiTestRecorder)

// A widget that turns with the finger, like the HUD's steering wheel.
class UiTestDial : public Component, public PointerHandler {
  GS_COMPONENT(UiTestDial)
 public:
  std::vector<Vec2> downs, drags, ups;
  void onPointerDown(const PointerData& p) override { downs.push_back(p.position); }
  void onDrag(const PointerData& p) override {
    drags.push_back(p.position);
    // The angle is set from this drag's delta alone and does not add up over drags: a delta of 30
    // gives -30 degrees whatever the angle was before.
    object().setLocalEulerDegrees({0, 0, -p.delta.x});
  }
  void onPointerUp(const PointerData& p) override { ups.push_back(p.position); }
};
GS_REGISTER(UiTestDial)

namespace uitest {
namespace {

struct UiPointer : UiFixture {
  // Member order matters here: host must exist before rec can be added to it, and both are ready
  // before a test body wires a binding.
  SceneObject* host = engine.createObject("Host");
  UiTestRecorder* rec = host->addComponent<UiTestRecorder>();
  std::vector<std::string> log;

  Binding bind(const std::string& handler, HandlerArg arg = {}) {
    return {host, "UiTestRecorder", handler, arg};
  }
  // A button whose down / up bindings give the press look and whose click names it.
  Button* pedal(const std::string& name, Vec2 pos) {
    auto* o = button(name, pos);
    auto* b = o->getComponent<Button>();
    // The argument has two slots, a value and an object. Pressed and Released take a SceneObject*,
    // so the object slot is filled; Clicked takes a string, so the value slot is.
    b->onPointerDown = {bind("Pressed", {Value(), o})};
    b->onPointerUp = {bind("Released", {Value(), o})};
    b->onClick = {bind("Clicked", {Value(name), {}})};
    return b;
  }
  // Records the code-bound events of an object as "name:down@x".
  void watch(SceneObject* o) {
    auto& ev = uiEventsOf(*o);
    // The closures outlive this call, so they capture by value. Keeping the bare pointer in what
    // works because the callers pass string literals.
    auto tag = [this, o](const char* what) {
      return [this, o, what](const PointerData& p) {
        // The suffix is the pointer id, so finger 1 pressing Gas logs "Gas:down#1". That is how
        // the two-finger test tells its fingers apart.
        log.push_back(o->name() + ":" + what + "#" + std::to_string(p.pointerId));
      };
    };
    ev.onDown.push_back(tag("down"));
    ev.onDrag.push_back(tag("drag"));
    ev.onUp.push_back(tag("up"));
    ev.onClick.push_back(tag("click"));
  }
};

TEST_F(UiPointer, PressDragReleaseArriveInOrder) {
  auto* w = box("Wheel", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 200});
  watch(w);
  Vec2 seen;
  // Handlers are appended, so this one runs beside the logging one from watch(). Each drag
  // overwrites seen, which leaves the delta of the last.
  uiEventsOf(*w).onDrag.push_back([&](const PointerData& p) { seen = p.delta; });
  input.pointerDown(0, centre());
  frame();
  input.pointerMove(0, centre({30, 0}));
  input.pointerMove(0, centre({400, 0}));  // far outside: drags still go to the pressed widget
  frame();
  // Both moves came in one frame and were still delivered one by one. The last delta runs from the
  // previous move, not from the press: 400 - 30 = 370.
  EXPECT_EQ(seen, Vec2(370, 0));
  input.pointerUp(0, centre({400, 0}));
  frame();
  // There is no click, because the finger lifted at 400 while the box reaches only 100 from the
  // centre.
  EXPECT_EQ(log, (std::vector<std::string>{"Wheel:down#0", "Wheel:drag#0", "Wheel:drag#0", "Wheel:up#0"}));
}

TEST_F(UiPointer, ComponentsImplementingPointerHandlerGetScreenPositions) {
  auto* wheel = box("Wheel", nullptr, {0, 0}, {200, 200}, {240, 240});
  auto* dial = wheel->addComponent<UiTestDial>();
  auto corners = *ui.screenCornersOf(wheel);
  // Opposite corners average to the middle of the box, which fixes where the wheel stands before
  // positions near it are pressed.
  EXPECT_EQ((corners[0] + corners[2]) * 0.5f, px({200, 200}));
  // The press is 100 above the centre of a box with a half size of 120, so it lands inside.
  // Pointer id 3 shows that ids need not start at 0.
  input.pointerDown(3, px({200, 300}));
  input.pointerMove(3, px({290, 220}));
  frame();
  input.pointerMove(3, px({250, 150}));  // the wheel has turned; the finger still drives it
  input.pointerUp(3, px({250, 150}));
  frame();
  EXPECT_EQ(dial->downs, (std::vector<Vec2>{px({200, 300})}));
  EXPECT_EQ(dial->drags, (std::vector<Vec2>{px({290, 220}), px({250, 150})}));
  EXPECT_EQ(dial->ups, (std::vector<Vec2>{px({250, 150})}));
  // The last drag went left, from 290 to 250, so its delta is not zero and the dial must have left
  // the identity rotation.
  EXPECT_NE(wheel->localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(UiPointer, TwoFingersHoldTwoWidgetsAtOnce) {
  auto* gas = box("Gas", nullptr, {0.5f, 0.5f}, {400, 0}, {100, 100});
  auto* wheel = box("Wheel", nullptr, {0.5f, 0.5f}, {-400, 0}, {200, 200});
  watch(gas);
  watch(wheel);
  input.pointerDown(1, centre({400, 0}));
  frame();
  input.pointerDown(2, centre({-400, 0}));
  // The finger moves 50 each way but stays inside the wheel's half size of 100, so its release
  // still counts as a click after a drag.
  input.pointerMove(2, centre({-350, 50}));
  frame();
  EXPECT_EQ(ui.pressedBy(1), gas);
  EXPECT_EQ(ui.pressedBy(2), wheel);
  input.pointerUp(2, centre({-350, 50}));
  frame();
  EXPECT_EQ(ui.pressedBy(1), gas);  // the pedal is still held
  input.pointerUp(1, centre({400, 0}));
  frame();
  // On a release the click comes before the up. Bindings that change the look on both events
  // depend on this order.
  EXPECT_EQ(log, (std::vector<std::string>{"Gas:down#1", "Wheel:down#2", "Wheel:drag#2", "Wheel:click#2",
                                           "Wheel:up#2", "Gas:click#1", "Gas:up#1"}));
}

TEST_F(UiPointer, ButtonBindingsGiveThePressLookAndClickOnRelease) {
  Button* b = pedal("Horn", {0, 0});
  input.pointerDown(1, centre());
  frame();
  EXPECT_FLOAT_EQ(b->object().localScale().x, 0.8f);
  EXPECT_TRUE(b->held());
  // The release is a little off the press point but still over the button, which is enough for a
  // click.
  input.pointerUp(1, centre({10, 10}));
  frame();
  EXPECT_FLOAT_EQ(b->object().localScale().x, 1);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"pressed Horn", "clicked Horn", "released Horn"}));
}

TEST_F(UiPointer, ClickOnlyWhenReleasedOverTheSameButton) {
  pedal("A", {-200, 0});
  pedal("B", {200, 0});
  input.pointerDown(0, centre({-200, 0}));
  frame();
  input.pointerMove(0, centre({200, 0}));
  input.pointerUp(0, centre({200, 0}));
  frame();
  // B gets nothing at all: sliding onto a button does not press it, and a release belongs to the
  // button that was pressed.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"pressed A", "released A"}));
}

TEST_F(UiPointer, ReleaseOverAChildLabelStillClicks) {
  Button* b = pedal("Play", {0, 0});
  auto* label = engine.createObject("Label", &b->object());
  // With this flag on, the text itself is hit. The two checks below separate the topmost object
  // from the one that takes the press, found here in the label's parent.
  label->addComponent<Text>()->raycastTarget = true;
  EXPECT_EQ(ui.hitTest(centre()), label);
  EXPECT_EQ(ui.pressTargetAt(centre()), &b->object());
  input.pointerDown(0, centre());
  input.pointerUp(0, centre());
  frame();
  EXPECT_EQ(rec->calls.back(), "released Play");
  EXPECT_EQ(rec->calls[rec->calls.size() - 2], "clicked Play");
}

TEST_F(UiPointer, NonInteractableButtonIgnoresEverythingAndBlocks) {
  auto* panel = box("Panel", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 400});
  watch(panel);
  Button* locked = pedal("Locked", {0, 0});
  // The panel becomes the button's parent as well as the thing behind it, so a press passed on by
  // either way would show up in the log.
  locked->object().setParent(panel, false);
  locked->interactable = false;
  input.pointerDown(0, centre());
  input.pointerUp(0, centre());
  frame();
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_TRUE(log.empty());  // the press stopped at the button, not passed to the panel
  // A button that cannot be used is tinted at half alpha.
  EXPECT_FLOAT_EQ(locked->tint().a, 0.5f);
}

TEST_F(UiPointer, ButtonMadeUninteractableWhileHeldSendsNoRelease) {
  Button* b = pedal("Gas", {0, 0});
  input.pointerDown(0, centre());
  frame();
  // The change comes between the down and the up, while the button still counts as held. The up
  // then calls no binding but must still end the hold.
  b->interactable = false;
  input.pointerUp(0, centre());
  frame();
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"pressed Gas"}));
  EXPECT_FALSE(b->held());
}

TEST_F(UiPointer, HiddenWidgetsTakeNoPresses) {
  Button* b = pedal("Door", {0, 0});
  b->object().setActive(false);
  input.pointerDown(0, centre());
  input.pointerUp(0, centre());
  frame();
  EXPECT_TRUE(rec->calls.empty());
}

TEST_F(UiPointer, AClickThatHidesItsButtonIsSafe) {
  Button* b = pedal("Door", {0, 0});
  // This listener hides the button in the middle of the release, after the click and before the
  // up. The press must still be cleared and Released called, or the button would come back shrunk.
  b->clicked.add(this, [b] { b->object().setActive(false); });
  input.pointerDown(0, centre());
  input.pointerUp(0, centre());
  frame();
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_EQ(ui.pressedBy(0), nullptr);
  EXPECT_EQ(rec->calls.back(), "released Door") << "hidden while held, it still lets go";
  EXPECT_FLOAT_EQ(b->object().localScale().x, 1);
}

// The menus give the press look in their click handlers (RATE US, the garage arrows): the
// release that follows must win, or the button stays shrunk.
TEST_F(UiPointer, APressLookGivenOnClickIsUndoneByTheRelease) {
  auto* o = button("Rate", {0, 0});
  auto* b = o->getComponent<Button>();
  b->onClick = {bind("Pressed", {Value(), o})};
  b->onPointerUp = {bind("Released", {Value(), o})};
  input.pointerDown(0, centre());
  frame();
  input.pointerUp(0, centre());
  frame();
  // Nothing is bound to onPointerDown here, so the first call comes from the click and the second
  // from the up that follows it.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"pressed Rate", "released Rate"}));
  EXPECT_FLOAT_EQ(o->localScale().x, 1);
}

TEST_F(UiPointer, SecondDownOnTheSamePointerReleasesTheFirst) {
  pedal("A", {-200, 0});
  pedal("B", {200, 0});
  input.pointerDown(1, centre({-200, 0}));
  // Finger 1 is still holding A, so A is let go first, without a click, and only then is B
  // pressed. All three events are handled in one frame.
  input.pointerDown(1, centre({200, 0}));  // its up went missing
  input.pointerUp(1, centre({200, 0}));
  frame();
  EXPECT_EQ(rec->calls,
            (std::vector<std::string>{"pressed A", "released A", "pressed B", "clicked B", "released B"}));
}

struct UiSlider : UiPointer {
  Slider* slider = nullptr;
  SceneObject* fill = nullptr;
  UiSlider() {
    auto* o = box("Tilt", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 40});
    slider = o->addComponent<Slider>();
    // The range is 2 wide, so the starting value 1 lies at (1 - 0.5) / 2 = 0.25. On a slider 400
    // wide that is x = -100 from the centre.
    slider->minValue = 0.5f;
    slider->maxValue = 2.5f;
    slider->value = 1;
    fill = engine.createObject("Fill", o);
    rectOf(*fill).stretch();
    fill->addComponent<Image>();
    slider->fillRect = fill;
    // No argument is fixed here, so Changed receives the slider's new value.
    slider->onValueChanged = {bind("Changed")};
  }
};

TEST_F(UiSlider, PressAndDragSetTheValueAndNotifyIt) {
  input.pointerDown(0, centre({-100, 0}));  // a quarter of the way along
  frame();
  // x = 100 is 300 of 400 along, or 0.75, which gives 0.5 + 0.75 × 2 = 2.0. The height of 5 plays
  // no part.
  input.pointerMove(0, centre({100, 5}));
  input.pointerMove(0, centre({900, 5}));  // beyond the end: the maximum
  input.pointerUp(0, centre({900, 5}));
  frame();
  EXPECT_EQ(rec->values, (std::vector<float>{2.0f, 2.5f}));  // the press at 1.0 changed nothing
  EXPECT_FLOAT_EQ(slider->value, 2.5f);
  ui.buildDrawList();
  EXPECT_FLOAT_EQ(rectOf(*fill).anchorMax.x, 1);
}

TEST_F(UiSlider, SetValueClampsRoundsAndNotifiesOnlyOnChange) {
  struct Case {
    bool whole;
    float set;
    float expected;
  };
  // The first entry names its type so that the list's element type can be deduced; the others
  // convert to it. The cases run in order on one slider, which ends at 2 with whole numbers on.
  for (Case c : {Case{false, 9, 2.5f}, {false, -1, 0.5f}, {true, 1.4f, 1}, {true, 1.6f, 2}}) {
    slider->wholeNumbers = c.whole;
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value, c.expected);
  }
  // The loop's own notifications are dropped first. Setting 2 again is no change, and the silent
  // setter moves the value to 1, so the list must stay empty.
  rec->values.clear();
  slider->setValue(2);
  slider->setValueWithoutNotify(1);
  EXPECT_TRUE(rec->values.empty());
  slider->interactable = false;
  // On a working slider this press would give 0.5 + 0.875 × 2 = 2.25, rounded to 2, so a value
  // still at 1 proves that it was ignored.
  input.pointerDown(0, centre({150, 0}));
  frame();
  EXPECT_FLOAT_EQ(slider->value, 1);
}

TEST(UiReflection, ScenesCanWireTheWidgets) {
  struct Case {
    const char* type;
    std::vector<const char*> fields;
  };
  for (auto& c :
       {Case{"Canvas", {"referenceResolution", "matchWidthOrHeight", "screenMatchMode", "sortOrder"}},
        Case{"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}},
        Case{"Image", {"color", "sprite", "fillMethod", "fillAmount", "fillOrigin", "raycastTarget"}},
        Case{"Text", {"text", "font", "fontSize", "color", "horizontalAlign", "verticalAlign"}},
        Case{"Button", {"interactable", "onClick", "onPointerDown", "onPointerUp"}},
        Case{"Slider", {"minValue", "maxValue", "value", "wholeNumbers", "onValueChanged"}}}) {
    const TypeInfo* t = ComponentRegistry::find(c.type);
    // An assert rather than an expect, because the next line uses t and a missing type would crash
    // the test.
    ASSERT_NE(t, nullptr) << c.type;
    for (auto* f : c.fields) EXPECT_NE(t->field(f), nullptr) << c.type << "." << f;
  }
  EXPECT_NE(ComponentRegistry::find("UiEvents"), nullptr);
}

TEST_F(UiPointer, OverlayTextLastsOneFrame) {
  ui.overlayText({10, 10}, "16.7 ms (60 fps)", 18);
  ASSERT_EQ(ui.overlayCount(), 1u);
  EXPECT_GT(ui.buildDrawList().vertices.size(), 0u);
  // The frame drops the text, so a caller that wants it to stay on screen has to add it again for
  // the next frame.
  frame();
  EXPECT_EQ(ui.overlayCount(), 0u);
}

}  // namespace
}  // namespace uitest
}  // namespace gs
