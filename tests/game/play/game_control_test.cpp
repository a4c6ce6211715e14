/*
 * Drives the on-screen controls of the gameplay scene and checks what they leave on the bus's
 * input bridge, lamps, dialogs and clock. Most tests call the button handlers directly, as a tap
 * would, while the pause and keyboard tests send key events and let frames carry them. The
 * handlers keep state between calls, such as held pedals, the engaged gear and the running
 * blinker, so the order of calls within a test matters. Where a test runs one frame first, it lets
 * the components start before they are used.
 */
#include "game/play/KeyboardControls.h"
#include "game/state/Keys.h"
#include "platform/ui/button.h"
#include "tests/game/play/level_fixture.h"

namespace gs::test {
namespace {

using ControlsTest = LevelFixture;

TEST_F(ControlsTest, PedalsAndGearsFollowTheTransmission) {
  struct Case {
    int transmission;
    bool reverseGear;  // manual: the selector shows reverse
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // sequence of presses.
    void (*action)(GameControl&);
    float forward, reverse, handbrake;
    bool brakeLights;
  };
  const Case cases[] = {
      {Keys::automatic, false, [](GameControl& g) { g.RaceButtonPressed(); }, 1, 0, 0, false},
      {Keys::automatic, false, [](GameControl& g) { g.ReverseButtonPressed(); }, 0, 1, 0,
       true},  // the foot brake lights the brake lights
      {Keys::automatic, false, [](GameControl& g) { g.ReverseButtonReleased(); }, 0, 0, 0, false},
      {Keys::manual, false, [](GameControl& g) { g.RaceButtonPressed(); }, 1, 0, 0, false},
      {Keys::manual, true, [](GameControl& g) { g.RaceButtonPressed(); }, 0, 1, 0, false},
      {Keys::manual, false, [](GameControl& g) { g.ReverseButtonPressed(); }, 0, 0, 1, true},
      {Keys::manual, true, [](GameControl& g) { g.ReverseButtonReleased(); }, 0, 0, 0, false},
      {0, false, [](GameControl& g) { g.ReverseButtonPressed(); }, 0, 1, 0,
       true},  // missing key acts as automatic
      {Keys::automatic, false, [](GameControl& g) { g.BreakButtonPressed(); }, 0, 0, 1, true},
      {Keys::automatic, false,
       [](GameControl& g) {
         // Both brakes light the same lamps, so releasing one must not darken them while the other
         // is held. This row lets the hand brake go first and the next row the foot brake.
         g.BreakButtonPressed();
         g.ReverseButtonPressed();
         g.BreakButtonReleased();
       },
       0, 1, 0, true},  // the foot brake still held keeps them lit
      {Keys::automatic, false,
       [](GameControl& g) {
         g.BreakButtonPressed();
         g.ReverseButtonPressed();
         g.ReverseButtonReleased();
       },
       0, 0, 1, true},  // and so does the hand brake
      // A gear changed with the accelerator held drives the gear now on show.
      {Keys::manual, false,
       [](GameControl& g) {
         // The held accelerator has to be evaluated again when the gear changes. Tapping the drive
         // face engages reverse, so the input moves from forwardInput to reverseInput.
         g.RaceButtonPressed();
         g.DriveGearPress(nullptr);
       },
       0, 1, 0, false},
      {Keys::manual, true,
       [](GameControl& g) {
         g.RaceButtonPressed();
         g.ReverseGearPress(nullptr);
       },
       1, 0, 0, false},
      {Keys::manual, false,
       [](GameControl& g) {
         // Reverse is engaged and left again with the pedal held throughout, so the input must end
         // where it began, on forwardInput.
         g.RaceButtonPressed();
         g.ReverseActivePress(nullptr);
         g.DriveGearActivePress(nullptr);
       },
       1, 0, 0, false},
  };
  // The rows share one scene, so each begins by undoing the last. The pedals are released first
  // because the control remembers them, and a gear change would apply a held one again. Then the
  // bridge and the lamps are cleared, since a release may have written to them.
  for (const Case& c : cases) {
    Prefs::setInt(Keys::transmission, c.transmission);
    control->RaceButtonReleased();  // no pedal held from the case before
    control->ReverseButtonReleased();
    control->BreakButtonReleased();
    bridge->forwardInput = bridge->reverseInput = bridge->handbrakeInput = 0;
    backlights->setActive(false);
    // Tapping the drive face leaves the selector in reverse, and tapping the reverse face leaves
    // it in drive.
    if (c.reverseGear)
      control->DriveGearPress(nullptr);
    else
      control->ReverseGearPress(nullptr);
    c.action(*control);
    SCOPED_TRACE(testing::Message() << "transmission " << c.transmission << " reverse gear "
                                    << c.reverseGear);
    EXPECT_FLOAT_EQ(bridge->forwardInput, c.forward);
    EXPECT_FLOAT_EQ(bridge->reverseInput, c.reverse);
    EXPECT_FLOAT_EQ(bridge->handbrakeInput, c.handbrake);
    EXPECT_EQ(backlights->activeSelf(), c.brakeLights);
    EXPECT_NE(gearDrive->activeSelf(), gearReverse->activeSelf()) << "exactly one gear face shows";
  }
}

// With both pedals held the brake wins. Releasing either one hands over to whichever is still
// down, and does not simply clear both inputs.
TEST_F(ControlsTest, APedalLetGoLeavesTheOtherOneWorking) {
  Prefs::setInt(Keys::transmission, Keys::automatic);
  control->RaceButtonPressed();
  control->ReverseButtonPressed();
  EXPECT_FLOAT_EQ(bridge->reverseInput, 1);
  control->ReverseButtonReleased();
  EXPECT_FLOAT_EQ(bridge->forwardInput, 1) << "the accelerator still held drives again";
  EXPECT_FLOAT_EQ(bridge->reverseInput, 0);
  control->ReverseButtonPressed();
  control->RaceButtonReleased();
  EXPECT_FLOAT_EQ(bridge->reverseInput, 1) << "the brake still held keeps braking";
  control->ReverseButtonReleased();
  EXPECT_FLOAT_EQ(bridge->forwardInput, 0);
  EXPECT_FLOAT_EQ(bridge->reverseInput, 0);
}

TEST_F(ControlsTest, GearSelectorShowsOneFacePerSlotWhateverIsTapped) {
  Prefs::setInt(Keys::transmission, Keys::manual);
  struct Case {
    void (*tap)(GameControl&);
    bool drive;  // engaged afterwards
  };
  // Each tap starts from the gear the one before left engaged. The last repeats the drive tap
  // while drive is already in, which must change nothing.
  const Case taps[] = {{[](GameControl& g) { g.DriveGearPress(nullptr); }, false},
                       {[](GameControl& g) { g.ReverseGearPress(nullptr); }, true},
                       {[](GameControl& g) { g.ReverseActivePress(nullptr); }, false},
                       {[](GameControl& g) { g.DriveGearActivePress(nullptr); }, true},
                       {[](GameControl& g) { g.DriveGearActivePress(nullptr); }, true}};
  for (const Case& c : taps) {
    c.tap(*control);
    EXPECT_EQ(gearDrive->activeSelf(), c.drive);
    EXPECT_EQ(gearReverse->activeSelf(), !c.drive);
    EXPECT_NE(gearDrive->activeSelf(), gearDriveActive->activeSelf()) << "the drive slot shows one face";
    EXPECT_NE(gearReverse->activeSelf(), gearReverseActive->activeSelf()) << "the reverse slot shows one";
  }
}

// The layout shown is the transmission driven: missing or unknown values drive automatic.
TEST_F(ControlsTest, TransmissionPicksHandBrakeOrGearSelectorAtStart) {
  // A saved value of -1 stands for a key that was never written. 0 and 5 are written but match
  // neither transmission, and fall back to automatic.
  const std::pair<int, bool> cases[] = {
      {-1, false}, {0, false}, {Keys::automatic, false}, {Keys::manual, true}, {5, false}};
  for (auto [saved, manual] : cases) {
    // An empty store for each row keeps the value of the row before from answering for the missing
    // key.
    Prefs::useMemory();
    if (saved >= 0) Prefs::setInt(Keys::transmission, saved);
    control->start();
    SCOPED_TRACE(testing::Message() << "transmission " << saved);
    EXPECT_EQ(handBrake->activeSelf(), !manual);
    // The selector is the parent of all gear faces, so hiding it hides them whichever gear is
    // engaged.
    EXPECT_EQ(gearDrive->parent()->activeSelf(), manual);
  }
}

TEST_F(ControlsTest, SteeringStepIsPerFrame) {
  struct Case {
    float s, axis, expected;
  };
  // A step adds 0.1 towards the pressed side while the value is below full lock, so 0.95
  // overshoots to 1.05. With no button held it falls by 0.1, and a small rest such as 0.14 goes
  // straight to 0, so the wheel does not swing past the centre.
  for (Case c :
       {Case{0, 1, 0.1f}, Case{1, 1, 1}, Case{0.95f, 1, 1.05f}, Case{0, -1, -0.1f}, Case{0.5f, 0, 0.4f},
        Case{0.14f, 0, 0}, Case{-0.14f, 0, 0}, Case{-0.5f, 0, -0.4f}, Case{0, 0, 0}})
    EXPECT_NEAR(GameControl::steeringStep(c.s, c.axis), c.expected, 1e-5f) << c.s << " axis " << c.axis;
  frames(1);
  control->SteerBtn(1);
  frames(10);
  EXPECT_NEAR(bridge->steerInput, 1.0f, 1e-4f) << "full lock after ten frames";
  control->SteerBtn(0);
  // Nine steps down from 1.0 leave about 0.1, still above 0. The tenth lands on exactly 0, which
  // is why the last check compares without a tolerance.
  frames(9);
  EXPECT_GT(bridge->steerInput, 0.0f);
  frames(1);
  EXPECT_EQ(bridge->steerInput, 0.0f) << "back in the centre within ten frames";
}

TEST_F(ControlsTest, IndicatorsShareOneSwitchAndBlink) {
  frames(1);
  control->leftSignal(nullptr);
  EXPECT_TRUE(leftLamps->activeSelf());
  EXPECT_TRUE(leftLit->activeSelf());
  seconds(0.35);
  EXPECT_FALSE(leftLamps->activeSelf()) << "0.3 s on, then dark";
  // 0.85 s have now passed. The lamps went dark at 0.3 s and lit again at 0.8 s, so this falls in
  // the second lit phase.
  seconds(0.5);
  EXPECT_TRUE(leftLamps->activeSelf()) << "lit again after 0.5 s";
  control->rightSignal(nullptr);
  EXPECT_FALSE(leftLamps->activeSelf());
  EXPECT_FALSE(rightLamps->activeSelf()) << "a press while one blinks turns all off";
  seconds(1);
  EXPECT_FALSE(rightLamps->activeSelf());
  control->rightSignal(nullptr);
  EXPECT_TRUE(rightLamps->activeSelf());
  EXPECT_TRUE(rightLit->activeSelf());
  // The right indicator is still blinking, so the first press only turns it off. The second press
  // starts the hazard lights.
  control->ParkingSignal(nullptr);
  control->ParkingSignal(nullptr);
  EXPECT_TRUE(carsignals->activeSelf()) << "hazard lights the whole group";
  EXPECT_TRUE(rightLamps->activeSelf());
  EXPECT_TRUE(leftLamps->activeSelf());
  seconds(0.35);
  EXPECT_FALSE(carsignals->activeSelf());
  EXPECT_FALSE(hazardLit->activeSelf());
}

TEST_F(ControlsTest, DoorButtonFlipsThePassengersWayAndOpensTheDoors) {
  std::vector<bool> passengerSignals, doorSignals;
  // Both signals are static, and the listeners capture local vectors by reference. They must be
  // removed before the test returns, or a later door press would write to vectors that no longer
  // exist.
  GameControl::door.add(this, [&](bool in) { passengerSignals.push_back(in); });
  GameControl::BusDoorEvent.add(this, [&](bool open) { doorSignals.push_back(open); });
  for (int i = 0; i < 3; ++i) control->BusDoor();
  GameControl::door.remove(this);
  GameControl::BusDoorEvent.remove(this);
  EXPECT_EQ(passengerSignals, (std::vector<bool>{true, false, true}));
  // The passenger signal alternates between in and out, while the door signal says open at every
  // press.
  EXPECT_EQ(doorSignals, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(doorButton->activeSelf());
  // The door press leaves the game at double speed. The scale is global, and the fixture's
  // TearDown sets it back.
  EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);
}

TEST_F(ControlsTest, BackKeyPausesDuringPlayOnly) {
  frames(1);
  input.pressKey("Escape");
  frames(1);
  // The key is released so that the next pressKey counts as a new press.
  input.releaseKey("Escape");
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FLOAT_EQ(engine.listenerVolume, 0.0f);
  control->ResumeButtonClicked(nullptr);
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_FLOAT_EQ(engine.listenerVolume, 1.0f);
  Constants::LevelOver = true;
  input.pressKey("Escape");
  frames(1);
  EXPECT_FALSE(pause->activeSelf()) << "after the level ended the back key does nothing";
  // The flag is static. It has to be cleared here, or the loss of focus below would be ignored as
  // well.
  Constants::LevelOver = false;
  input.releaseKey("Escape");
  frames(1);
  input.loseFocus();
  frames(1);
  EXPECT_TRUE(pause->activeSelf()) << "the window going to the background pauses as the back key does";
  control->ResumeButtonClicked(nullptr);
  // The dialog is shown by hand with time stopped, as the offer leaves the game. A pause followed
  // by a resume here would start time again under the open dialog.
  fuelDialog->setActive(true);  // the low-fuel offer has frozen the game
  Time::setTimeScale(0);
  input.pressKey("Escape");
  frames(1);
  EXPECT_FALSE(pause->activeSelf()) << "the back key does nothing over the low-fuel dialog";
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(ControlsTest, SchemeChoiceStartsTheClockUnlessPaused) {
  frames(1);
  control->PauseButtonClicked(nullptr);
  control->ButtonControl();
  EXPECT_TRUE(Constants::starttime);
  EXPECT_FLOAT_EQ(timer->sec, 0.0f) << "no clock while the pause dialog is open";
  control->ResumeButtonClicked(nullptr);
  // The fixture gives each level 2 minutes, hence 120 s. The choice made during the pause has
  // already set starttime, and resuming acts on it.
  EXPECT_FLOAT_EQ(timer->sec, 120.0f) << "resuming starts the clock the choice could not";
  control->TiltControl();
  EXPECT_TRUE(Constants::tiltcontrol);
  EXPECT_FALSE(Constants::steercontrol);
  EXPECT_FLOAT_EQ(timer->sec, 120.0f);
}

}  // namespace
}  // namespace gs::test

namespace gs::test {
namespace {

// A key and a button are paired by their position in the two lists. The bindings name
// GameControl's handlers, so a key press travels through the button's pointer events to the bridge
// as a touch would.
TEST_F(ControlsTest, AHeldKeyIsAFingerOnItsButtonWheneverTheButtonShows) {
  Prefs::setInt(Keys::transmission, Keys::automatic);
  auto* hud = engine.createObject("Hud");
  auto* race = engine.createObject("Race", hud);
  auto* button = race->addComponent<Button>();
  button->onPointerDown = {Binding{&control->object(), "GameControl", "RaceButtonPressed", {}}};
  button->onPointerUp = {Binding{&control->object(), "GameControl", "RaceButtonReleased", {}}};
  auto* keys = engine.createObject("Keys")->addComponent<KeyboardControls>();
  keys->keys = {"Up"};
  keys->buttons = {race};
  frames(1);
  // Only the parent is hidden, so the button has to be judged by its whole chain of parents and
  // not by its own flag.
  hud->setActive(false);  // boarding: the controls are hidden
  input.pressKey("Up");
  frames(2);
  EXPECT_FLOAT_EQ(bridge->forwardInput, 0);
  hud->setActive(true);
  frames(1);
  EXPECT_FLOAT_EQ(bridge->forwardInput, 1) << "the key still held presses the pedal when it comes back";
  hud->setActive(false);
  frames(1);
  EXPECT_FLOAT_EQ(bridge->forwardInput, 0) << "a hidden pedal lets go, as under a finger";
  // Showing the controls again presses the pedal once more, as the key was never released. The
  // final release therefore ends a real press.
  hud->setActive(true);
  frames(1);
  input.releaseKey("Up");
  frames(1);
  EXPECT_FLOAT_EQ(bridge->forwardInput, 0);
}

}  // namespace
}  // namespace gs::test
