#include "platform/services/advert_overlay.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace gs {
namespace {

// A window run's advert: nobody closes it but the player (the network's auto-close is off).
struct AdvertRig {
  Engine engine;
  Input input{engine};
  LocalAdNetwork ads{options()};
  AdvertOverlay overlay{engine, addedAds()};
  UiSystem ui{engine};

  static LocalAdOptions options() {
    LocalAdOptions o;
    o.initSeconds = 0.1, o.loadSecondsMin = o.loadSecondsMax = 0.1, o.advertSeconds = 3;
    return o;
  }
  LocalAdNetwork& addedAds() {
    engine.addSubsystem(&ads);
    return ads;
  }
  ~AdvertRig() { engine.removeSubsystem(&ads); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.1f);
  }
  // Ready, loaded and on screen, its 3 s countdown just begun.
  void show() {
    ads.initializeSdk();
    frames(3);
    ads.loadRewardedAd("unit");
    frames(3);
    ads.showRewardedAd("unit");
    frames(1);
  }
};

// A window run: nobody closes the advert but the player, through the overlay's close button.
TEST(AdvertOverlay, CountsDownOffersCloseAndGoesWhenThePlayerClosesIt) {
  AdvertRig rig;
  auto& [engine, input, ads, overlay, ui] = rig;
  int hidden = 0;
  ads.onRewardedAdHidden.add(&hidden, [&hidden](const std::string&, const AdInfo&) { ++hidden; });
  rig.show();
  ASSERT_NE(overlay.root(), nullptr);
  SceneObject* close = overlay.root()->findChild("Close");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->activeSelf()) << "no close button while the countdown runs";
  EXPECT_EQ(overlay.root()->findChild("Countdown/Label")->getComponent<Text>()->text, "Reward in 3 s");
  // A press anywhere lands on the advert, not on the game under it.
  EXPECT_EQ(ui.hitTest({640, 700}), overlay.root()->findChild("Backdrop"));
  rig.frames(31);
  ASSERT_TRUE(close->activeSelf());
  input.pointerDown(0, *ui.screenCenterOf(close));
  rig.frames(1);
  input.pointerUp(0, *ui.screenCenterOf(close));
  rig.frames(2);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(overlay.root(), nullptr);
  EXPECT_EQ(engine.find(AdvertOverlay::rootName, true), nullptr);
}

// What the screen under the advert would see of the keys.
struct AdvertKeyProbe : Component {
  GS_COMPONENT(AdvertKeyProbe)
 public:
  static void reflect(Reflector<AdvertKeyProbe>&) {}
  int backKeys = 0, returns = 0;
  void update() override {
    backKeys += Input::get().backKeyDown() ? 1 : 0;
    returns += Input::get().keyDown("Return") ? 1 : 0;
  }
};
GS_REGISTER(AdvertKeyProbe)

// The advert owns every key: during the countdown they do nothing, not even for the screen
// under it; once it can close, focus is on the close button and Return, Escape, A or B close it.
TEST(AdvertOverlay, OwnsTheKeysAndClosesOnReturnOrBackOnceItCan) {
  struct Case {
    const char* press;  // a key, or "pad:" and a gamepad button
  };
  for (Case c : {Case{"Return"}, Case{"Escape"}, Case{"pad:a"}, Case{"pad:b"}}) {
    SCOPED_TRACE(c.press);
    AdvertRig rig;
    auto& [engine, input, ads, overlay, ui] = rig;
    auto* probe = engine.createObject("Screen")->addComponent<AdvertKeyProbe>();
    std::string key = c.press;
    bool pad = key.rfind("pad:", 0) == 0;
    auto tap = [&] {
      if (pad)
        input.pressPad(key.substr(4));
      else
        input.pressKey(key);
      engine.frame(0.1f);
      if (pad)
        input.releasePad(key.substr(4));
      else
        input.releaseKey(key);
      engine.frame(0.1f);
    };
    rig.show();
    ASSERT_NE(overlay.root(), nullptr);
    tap();
    EXPECT_NE(overlay.root(), nullptr) << "the countdown is not cut short";
    EXPECT_EQ(probe->backKeys + probe->returns, 0) << "the screen under the advert saw the key";
    rig.frames(31);
    SceneObject* close = overlay.root()->findChild("Close");
    ASSERT_TRUE(close->activeSelf());
    EXPECT_EQ(ui.focused(), close);
    tap();
    EXPECT_EQ(overlay.root(), nullptr) << "closed";
    EXPECT_EQ(probe->backKeys + probe->returns, 0);
  }
}

}  // namespace
}  // namespace gs
