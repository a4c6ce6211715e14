/*
 * Drives the advert and store-review managers frame by frame against local services whose timing
 * and failures the tests set. The fixtures add their service to the engine and hand it to Services
 * before a test body runs. A test then registers a template where it needs one, opens a scene,
 * calls the manager's static methods and reads the outcome from the service's state and counters.
 * A template has to be registered before the manager is made, or its values are not used.
 */
#include "game/services/AdNetworkEvents.h"
#include "game/services/AdsManager.h"
#include "game/state/Keys.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_store_review.h"
#include "tests/game/frontend/menu_fixture.h"

namespace gs::test {
namespace {

struct AdsManagerTest : MenuFixture {
  LocalAdNetwork ads{options()};
  static LocalAdOptions options() {
    LocalAdOptions o;
    // Half a second of initialising leaves frames in which that state can be observed; with no
    // load time, the gaps between loads are retry delays alone.
    o.initSeconds = 0.5;
    o.loadSecondsMin = o.loadSecondsMax = 0;
    return o;
  }
  void SetUp() override {
    MenuFixture::SetUp();
    engine.addSubsystem(&ads);
    Services::setAds(&ads);
  }
  void TearDown() override {
    // Objects go first, while the service their handlers are subscribed to is still in the engine.
    engine.clear();
    engine.removeSubsystem(&ads);
    MenuFixture::TearDown();
  }
  // The start-up scene's template: a manager with its notice handlers.
  void registerTemplate(float delay = 2) {
    // The delay is captured by value because the factory runs after this call has returned.
    engine.registerTemplate(AdsManager::templateName, [delay](Engine& e, SceneObject* parent) {
      auto* o = e.createObject(AdsManager::templateName, parent);
      o->addComponent<AdNetworkEvents>();
      auto* m = o->addComponent<AdsManager>();
      m->rewardedAdUnitId = "unit-from-template";
      m->sceneLoadDelayTime = delay;
      return o;
    });
  }
  // Adding 0.5 makes the cast round to the nearest frame at 60 a second: 1.9 s becomes 114.5 and
  // so 114 frames.
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(AdsManagerTest, StartUpMovesToTheMainMenuAfterTheDelay) {
  for (float delay : {2.0f, 0.5f}) {
    SCOPED_TRACE(delay);
    // Without this the manager kept from the first pass would still be there, with the old delay.
    engine.clear();
    registerTemplate(delay);
    openScene(0);
    ASSERT_NE(AdsManager::instance(), nullptr);
    // For 2 s this stops at frame 114 of 120, and the next step ends at frame 126, just past the
    // move.
    seconds(delay - 0.1);
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    seconds(0.2);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    seconds(3);
    EXPECT_EQ(engine.activeSceneIndex(), 1) << "moves on once";
  }
}

TEST_F(AdsManagerTest, MadeOnceFromTheTemplateAndKeptAcrossLoads) {
  registerTemplate();
  openScene(3);
  EXPECT_FALSE(Prefs::hasKey(Keys::gdpr));
  AdsManager* m = AdsManager::instance();
  ASSERT_NE(m, nullptr) << "registered during its creation, returned by the same call";
  EXPECT_EQ(m->rewardedAdUnitId, "unit-from-template");
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(Prefs::getInt(Keys::gdpr, -1), 0);
  EXPECT_EQ(AdsManager::instance(), m);
  engine.loadScene(4);
  frames(2);
  EXPECT_EQ(AdsManager::instance(), m) << "survives the load";
  EXPECT_EQ(engine.activeSceneIndex(), 4) << "only the start-up scene moves on by itself";
  EXPECT_EQ(engine.findObjectsOfType<AdsManager>().size(), 1u);

  // A second manager placed in a scene goes, and its handlers with it.
  engine.beginBatch();
  auto* dup = engine.createObject("Duplicate");
  dup->addComponent<AdNetworkEvents>();
  dup->addComponent<AdsManager>();
  engine.endBatch();
  frames(1);
  EXPECT_EQ(AdsManager::instance(), m);
  EXPECT_EQ(engine.findObjectsOfType<AdsManager>().size(), 1u);
  // A second entry would mean the duplicate's handlers outlived it and each failure would be
  // handled twice.
  EXPECT_EQ(ads.onRewardedAdLoadFailed.size(), 1u);
}

TEST_F(AdsManagerTest, StartsTheServiceAndKeepsAVideoLoaded) {
  registerTemplate();
  openScene(0);
  AdsManager::instance();
  EXPECT_FALSE(AdsManager::CheckRewardedVideoIsAvailable());
  AdsManager::ShowRewardedVideo();  // nothing loaded yet: nothing happens
  EXPECT_EQ(ads.state(), LocalAdNetwork::State::Uninitialized);
  frames(1);
  EXPECT_EQ(ads.state(), LocalAdNetwork::State::Initializing) << "started before the manager's first frame";
  seconds(1);
  EXPECT_TRUE(ads.hasUserConsent()) << "consent rules do not apply here";
  EXPECT_TRUE(AdsManager::CheckRewardedVideoIsAvailable());
  AdsManager::ShowRewardedVideo();
  EXPECT_EQ(ads.state(), LocalAdNetwork::State::Showing);
  // Counted after the show, so the comparison below sees just the load that closing causes.
  int loads = ads.loadsRequested();
  ads.closeAdvert();  // refused during the countdown
  // Long enough for the countdown to end, so the second close is accepted.
  seconds(16);
  ads.closeAdvert();
  frames(1);
  EXPECT_EQ(ads.loadsRequested(), loads + 1) << "the closed notice loads the next one at once";
}

TEST_F(AdsManagerTest, FailedLoadsRetryAfterGrowingDelaysInGameTime) {
  registerTemplate();
  openScene(1);
  // Far more failures than this test requests, so no success resets the delays.
  ads.failNextLoads(1000);
  AdsManager::instance();
  // 30 frames of initialising and one more for the load, 31 in all.
  seconds(0.5 + 1.0 / 60);  // initialised: the first load fails at once
  ASSERT_EQ(ads.loadsRequested(), 1);
  // Times of the next loads after the first failure: +2, +4, +8, +16, +32, then every 64 s.
  for (double gap : {2, 4, 8, 16, 32, 64, 64}) {
    SCOPED_TRACE(gap);
    int before = ads.loadsRequested();
    // For a gap of 2 s this runs 114 frames and the step below 6, exactly 120, so the next gap
    // starts on the frame of the failure and no error builds up.
    seconds(gap - 0.1);
    EXPECT_EQ(ads.loadsRequested(), before);
    seconds(0.1);
    EXPECT_EQ(ads.loadsRequested(), before + 1);
  }
  // Paused time holds the next retry.
  Time::setTimeScale(0);
  int before = ads.loadsRequested();
  seconds(100);
  EXPECT_EQ(ads.loadsRequested(), before);
  Time::setTimeScale(1);
  // The loop ended on a failure, so the full 64 s wait was still to run when time stopped.
  seconds(64);
  EXPECT_EQ(ads.loadsRequested(), before + 1);
}

TEST_F(AdsManagerTest, ASuccessfulLoadStartsTheDelaysAgain) {
  // The delay doubles from 2 s and stops at 64 s, which attempt 6 reaches; attempt 40 gets the
  // same 64 s.
  EXPECT_FLOAT_EQ(AdNetworkEvents::retryDelay(1), 2);
  EXPECT_FLOAT_EQ(AdNetworkEvents::retryDelay(6), 64);
  EXPECT_FLOAT_EQ(AdNetworkEvents::retryDelay(40), 64);
  registerTemplate();
  openScene(1);
  ads.failNextLoads(3);
  AdsManager::instance();
  // Three failures wait 2, 4 and 8 s, which puts the fourth load about 14.5 s in, with 0.2 s to
  // spare.
  seconds(0.5 + 2 + 4 + 8 + 0.2);
  auto* events = engine.findObjectOfType<AdNetworkEvents>();
  EXPECT_EQ(events->retryAttempt(), 0) << "the fourth load succeeded";
  EXPECT_TRUE(AdsManager::CheckRewardedVideoIsAvailable());
}

TEST_F(AdsManagerTest, ARewardIsPassedOnOnlyToListeners) {
  registerTemplate();
  openScene(1);
  AdsManager::instance();
  int raised = 0;
  // Raised with nobody listening: it must do no harm, and it must not be held back for the
  // listener added next.
  ads.onRewardedAdReceivedReward.raise("unit-from-template", {"reward", 1}, {});
  AdsManager::RewardedVideoComplete.add(this, [&](bool ok) { raised += ok; });
  ads.onRewardedAdReceivedReward.raise("unit-from-template", {"reward", 1}, {});
  // The event is static and the handler refers to a local variable, so it has to be removed before
  // the test returns.
  AdsManager::RewardedVideoComplete.remove(this);
  EXPECT_EQ(raised, 1);
}

TEST_F(AdsManagerTest, WithoutATemplateTheBuiltInValuesServe) {
  openScene(5);
  AdsManager* m = AdsManager::instance();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->rewardedAdUnitId.empty());
  EXPECT_NE(m->getComponent<AdNetworkEvents>(), nullptr);
  seconds(3);
  EXPECT_EQ(engine.activeSceneIndex(), 5);
}

struct ReviewTest : MenuFixture {
  LocalStoreReview review;
  void SetUp() override {
    MenuFixture::SetUp();
    engine.addSubsystem(&review);
    Services::setReview(&review);
  }
  void TearDown() override {
    engine.clear();
    engine.removeSubsystem(&review);
    MenuFixture::TearDown();
  }
  void registerTemplate(bool enabled) {
    engine.registerTemplate(InAppReviewManager::templateName, [enabled](Engine& e, SceneObject* parent) {
      auto* o = e.createObject(InAppReviewManager::templateName, parent);
      o->addComponent<InAppReviewManager>()->isEnable = enabled;
      return o;
    });
  }
};

TEST_F(ReviewTest, DisabledAsksTheStoreNothing) {
  registerTemplate(false);
  openScene(5);
  InAppReviewManager::InAppReview();
  frames(60);
  EXPECT_EQ(review.clientsCreated(), 0);
}

TEST_F(ReviewTest, EachRequestHasItsOwnClientAndOutlivesASceneLoad) {
  registerTemplate(true);
  openScene(5);
  auto* m = InAppReviewManager::instance();
  InAppReviewManager::InAppReview();
  // Set between the two requests, so that a refusal of one can be seen to leave the other alone.
  review.failNextInfo(1);
  InAppReviewManager::InAppReview();
  EXPECT_EQ(review.clientsCreated(), 2);
  // No frame has run since the requests were made, so the load arrives while they are pending.
  engine.loadScene(1);
  frames(60);
  EXPECT_EQ(InAppReviewManager::instance(), m);
  EXPECT_EQ(review.sheetsShown(), 1) << "the first still launched; the refused one ended quietly";
}

}  // namespace
}  // namespace gs::test
