/*
 * Exercises the garage screen: browsing the buses, the rising speed and engine bars, the ways out,
 * and the rewarded video that pays cash. The fixture wires the screen in scene 4 in one batch and
 * runs a frame, after which bus 0 is on show. Saved values and the ad service are put in place
 * before that build, and the tests then call the button handlers and count frames to reach a given
 * moment.
 */
#include "game/frontend/vehicleSelection.h"
#include "game/state/Keys.h"
#include "platform/services/local_ad_network.h"
#include "tests/game/frontend/menu_fixture.h"

namespace gs::test {
namespace {

struct VehicleSelectionTest : MenuFixture {
  SceneObject* models = nullptr;
  vehicleSelection* garage = nullptr;
  Image *speed = nullptr, *engineBar = nullptr;
  Text* cash = nullptr;
  SceneObject* videoButton = nullptr;

  void build(int buses = 3) {
    openScene(4);
    engine.beginBatch();
    models = make("Vehicles");
    for (int i = 0; i < buses; ++i) make("Bus" + std::to_string(i), i == 0, models);
    speed = make("Speed")->addComponent<Image>();
    engineBar = make("Engine")->addComponent<Image>();
    cash = make("Cash")->addComponent<Text>();
    videoButton = make("Video");
    garage = make("Garage")->addComponent<vehicleSelection>();
    garage->vehicle = models;
    garage->SpeedBar = speed;
    garage->engineBar = engineBar;
    garage->cashtext = cash;
    // One speed value for each of the three default buses: 0.51 falls between two steps of the
    // bar, 1.0 is a full bar and -0.2 lies below an empty one.
    garage->SpeedBarValue = {0.51f, 1.0f, -0.2f};
    garage->EngineBarValue = {0.11f, 0.11f, 0.11f};
    garage->rewardedVideoBtn = {videoButton};
    engine.endBatch();
    frames(1);
  }
  // Returns the index of the active bus, or -1 if there is none. With several active it fails the
  // test and returns the last.
  int shownChild() const {
    int shown = -1;
    for (size_t i = 0; i < models->childCount(); ++i)
      if (models->child(i)->activeSelf()) {
        EXPECT_EQ(shown, -1) << "one bus on show";
        shown = static_cast<int>(i);
      }
    return shown;
  }
};

TEST_F(VehicleSelectionTest, BrowsingWrapsBothWaysAndSavesTheBusAtOnce) {
  Prefs::setInt(Keys::vehicle, 2);
  build();
  EXPECT_EQ(Prefs::getInt(Keys::vehicle), 0) << "the garage opens on bus 0";
  const std::pair<bool, int> steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}};
  for (auto [next, expected] : steps) {
    next ? garage->NextVehicle(nullptr) : garage->PrevVehicle(nullptr);
    EXPECT_EQ(shownChild(), expected);
    EXPECT_EQ(Prefs::getInt(Keys::vehicle), expected);
  }
  // From bus 0 this wraps to bus 2, and Play must leave that saved choice alone.
  garage->PrevVehicle(nullptr);
  garage->Play(nullptr);
  frames(1);
  EXPECT_EQ(engine.activeSceneIndex(), 5);
  EXPECT_EQ(Prefs::getInt(Keys::vehicle), 2);
}

TEST_F(VehicleSelectionTest, BarsRiseByStepsAndStopJustPastTheirValue) {
  build();
  // Steps of 0.02 reach 0.52 after 26 frames and 0.12 after 6, so 60 frames are enough for both
  // bars to stop.
  frames(60);
  EXPECT_NEAR(speed->fillAmount, 0.52f, 1e-4) << "first step past 0.51";
  EXPECT_NEAR(engineBar->fillAmount, 0.12f, 1e-4);
  garage->NextVehicle(nullptr);
  EXPECT_FLOAT_EQ(speed->fillAmount, 0) << "a bus change starts the bars again";
  frames(10);
  EXPECT_NEAR(speed->fillAmount, 0.2f, 1e-4) << "0.02 a frame";
  frames(60);
  EXPECT_FLOAT_EQ(speed->fillAmount, 1) << "a value of 1 leaves the bar full";
  garage->NextVehicle(nullptr);
  frames(10);
  EXPECT_FLOAT_EQ(speed->fillAmount, 0) << "a value below 0 leaves it empty";
}

TEST_F(VehicleSelectionTest, BackButtonAndBackKeyGoToTheLevelList) {
  build();
  garage->Back(nullptr);
  frames(1);
  EXPECT_EQ(engine.activeSceneIndex(), 3);
  build();
  pressBack();
  EXPECT_EQ(engine.activeSceneIndex(), 3);
}

TEST_F(VehicleSelectionTest, NoVideoReadyHidesTheVideoButtonsAndPaysNothing) {
  Prefs::setInt(Keys::cash, 100);
  build();
  EXPECT_FALSE(videoButton->activeSelf());
  garage->WatchVideo();
  EXPECT_EQ(Prefs::getInt(Keys::cash), 100);
  EXPECT_EQ(cash->text, "100");
}

TEST_F(VehicleSelectionTest, AVideoPaysFiveHundredOnceIn12Seconds) {
  LocalAdOptions o;
  o.initSeconds = 0;
  // The short times let a video be ready within the 30 frames, half a second, that the test waits.
  o.loadSecondsMin = o.loadSecondsMax = 0.1;
  o.advertSeconds = 1;
  o.autoClose = true;
  LocalAdNetwork ads(o);
  // The engine runs the network each frame, while Services is where the game code finds it, so
  // both need it.
  engine.addSubsystem(&ads);
  Services::setAds(&ads);
  build();
  frames(30);  // the service starts and loads a video
  ASSERT_EQ(ads.state(), LocalAdNetwork::State::Ready);
  garage->WatchVideo();
  EXPECT_EQ(Prefs::getInt(Keys::cash), 500) << "paid at the request";
  EXPECT_EQ(cash->text, "500");
  frames(5 * 60);  // the video closes and the next one is ready
  garage->WatchVideo();
  EXPECT_EQ(Prefs::getInt(Keys::cash), 500) << "within 12 s";
  frames(8 * 60);
  // 13 s after the payment but only 8 s after the refused request, so a refusal does not start the
  // 12 s again.
  garage->WatchVideo();
  EXPECT_EQ(Prefs::getInt(Keys::cash), 1000);
  // The network is a local that ends with this test while the fixture's engine lives on, so the
  // engine has to let go of it first.
  engine.clear();
  engine.removeSubsystem(&ads);
}

}  // namespace
}  // namespace gs::test
