/*
 * Tests the simulated rewarded-advert network, mostly on a clock moved by hand: a test makes a
 * request, advances the time and compares the notices raised since the last look. Notices turns
 * each one into a short text, so that order, unit and detail are checked together. The fixture
 * uses fixed delays of 0.5 s to initialise, 1 s to load and 15 s for the advert. Two tests build
 * their own network instead, one to compare random outcomes and one to run on engine frames.
 */
#include "platform/services/local_ad_network.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/random.h"
#include "platform/time/time.h"

namespace gs {
namespace {

using State = LocalAdNetwork::State;

// Every notice as "name:unit[:detail]", in the order raised.
struct Notices {
  // Each handler captures this, so the object must stay where it was built for as long as the
  // network may raise notices.
  explicit Notices(AdNetwork& ads) {
    ads.onSdkInitialized.add(this, [this](const SdkConfiguration& c) {
      seen.push_back("initialized:" + std::to_string(static_cast<int>(c.consentDialogState)));
    });
    ads.onRewardedAdLoaded.add(this, [this](auto& u, auto&) { seen.push_back("loaded:" + u); });
    ads.onRewardedAdLoadFailed.add(this, [this](auto& u, const AdError& e) {
      seen.push_back("loadFailed:" + u + ":" + std::to_string(e.code));
    });
    ads.onRewardedAdDisplayed.add(this, [this](auto& u, auto&) { seen.push_back("displayed:" + u); });
    ads.onRewardedAdClicked.add(this, [this](auto& u, auto&) { seen.push_back("clicked:" + u); });
    ads.onRewardedAdRevenuePaid.add(this, [this](auto& u, auto&) { seen.push_back("revenue:" + u); });
    ads.onRewardedAdHidden.add(this, [this](auto& u, auto&) { seen.push_back("hidden:" + u); });
    ads.onRewardedAdFailedToDisplay.add(this, [this](auto& u, const AdError& e, auto&) {
      seen.push_back("showFailed:" + u + ":" + std::to_string(e.code));
    });
    ads.onRewardedAdReceivedReward.add(this, [this](auto& u, const AdReward& r, auto&) {
      seen.push_back("reward:" + u + ":" + r.label + std::to_string(r.amount));
    });
  }
  // Hands over the list and leaves an empty one, so the next check sees only newer notices.
  std::vector<std::string> take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

using Lines = std::vector<std::string>;

LocalAdOptions fixedTimes() {
  LocalAdOptions o;
  o.initSeconds = 0.5;
  // Equal bounds take the chance out of the load time, which lets tests look just before and
  // exactly at the due moment.
  o.loadSecondsMin = o.loadSecondsMax = 1.0;
  o.advertSeconds = 15;
  // Recorded by its number, this state gives the "initialized:1" that the tests expect.
  o.consentDialogState = ConsentDialogState::Applies;
  o.reward = {"cash", 500};
  return o;
}

class LocalAds : public ::testing::Test {
 protected:
  // Initialises and loads one rewarded video for "unit", 1.5 s on from `t`.
  void readyOne() {
    ads.initializeSdk();
    // Steps are relative because at() moves t: from 0 this goes to 0.5 and the next one to 1.5,
    // while a test already at 0.1 ends at 1.6.
    at(t + 0.5);
    ads.loadRewardedAd("unit");
    at(t + 1.0);
    ASSERT_TRUE(ads.isRewardedAdReady("unit"));
    // Drops the notices of the preparation, so a test starts with an empty list.
    notices.take();
  }
  void at(double now) {
    t = now;
    ads.advance(now);
  }
  LocalAdNetwork ads{fixedTimes()};
  // Declared after ads because members are built in order and this one registers on it.
  Notices notices{ads};
  double t = 0;
};

TEST_F(LocalAds, InitialisesAfterItsDelayAndReportsTheConsentState) {
  ads.setSdkKey("k-123");
  ads.initializeSdk();
  // One step just short of the 0.5 s delay and one exactly on it pin down the moment of the
  // notice.
  at(0.49);
  EXPECT_TRUE(notices.take().empty());
  EXPECT_FALSE(ads.isInitialized());
  at(0.5);
  EXPECT_EQ(notices.take(), Lines{"initialized:1"});
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_EQ(ads.sdkKey(), "k-123");
  ads.showConsentDialog();
  EXPECT_TRUE(ads.hasUserConsent());
  EXPECT_EQ(ads.consentDialogsShown(), 1);
}

TEST_F(LocalAds, LoadBeforeInitialisationFails) {
  ads.loadRewardedAd("unit");
  at(0.1);
  EXPECT_EQ(notices.take(), Lines{"loadFailed:unit:" + std::to_string(AdErrorCode::notInitialized)});
  EXPECT_FALSE(ads.isRewardedAdReady("unit"));
}

TEST_F(LocalAds, LoadsAfterTheFillDelayForThatUnitOnly) {
  ads.initializeSdk();
  at(0.5);
  notices.take();
  ads.loadRewardedAd("unit");
  ads.loadRewardedAd("unit");  // already loading: answered by the first
  // Loading began at 0.5, so it is due at 1.5; the repeated request neither delays it nor brings a
  // second notice.
  at(1.49);
  EXPECT_FALSE(ads.isRewardedAdReady("unit"));
  EXPECT_EQ(ads.state(), State::Loading);
  at(1.5);
  EXPECT_EQ(notices.take(), Lines{"loaded:unit"});
  EXPECT_TRUE(ads.isRewardedAdReady("unit"));
  EXPECT_FALSE(ads.isRewardedAdReady("other"));
}

// Injected failures, answered the way the game's handlers answer them: try again on each failure.
TEST_F(LocalAds, InjectedFailuresThenRecovery) {
  ads.initializeSdk();
  at(0.5);
  notices.take();
  ads.failNextLoads(2, 1001);
  // The new load is requested from inside the failure notice, so the network must accept requests
  // while it is raising one.
  ads.onRewardedAdLoadFailed.add(&ads, [this](auto& unit, auto&) { ads.loadRewardedAd(unit); });
  ads.loadRewardedAd("unit");
  // Steps to 1.5, 2.5, 3.5 and 4.5: two failures, then the load, then a step that must add
  // nothing. The first request and two retries make the three loads counted below.
  for (int i = 1; i <= 4; ++i) at(0.5 + i * 1.0);
  EXPECT_EQ(notices.take(), (Lines{"loadFailed:unit:1001", "loadFailed:unit:1001", "loaded:unit"}));
  EXPECT_EQ(ads.loadsRequested(), 3);
  EXPECT_TRUE(ads.isRewardedAdReady("unit"));
}

// Random failures repeat with the seed and leave the game's own random stream untouched.
TEST(LocalAdsRandom, FailureRateUsesItsOwnSeededStream) {
  auto outcomes = [](uint64_t seed) {
    LocalAdOptions o = fixedTimes();
    o.loadFailureRate = 0.5;
    o.seed = seed;
    LocalAdNetwork a(o);
    a.initializeSdk();
    double now = 1;
    a.advance(now);
    std::string out;
    for (int i = 0; i < 40; ++i) {
      a.loadRewardedAd("u");
      // Each load takes 1 s, so one step of 1 s settles it as ready or failed.
      a.advance(now += 1);
      bool ready = a.state() == State::Ready;
      out += ready ? 'L' : 'F';
      // Making the show fail uses up the loaded advert without sitting through its 15 s. After a
      // failed load the count is 0, so no show failure is left waiting for a later round.
      a.failNextShows(ready ? 1 : 0);
      if (ready) a.showRewardedAd("u");  // consumed, so the next load starts afresh
    }
    return out;
  };
  Random::seed(99);
  // A copy of the generator's state; had the network drawn even one number from it, the comparison
  // at the end would fail.
  auto before = Random::engine();
  std::string first = outcomes(7);
  EXPECT_EQ(first, outcomes(7));
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_TRUE(Random::engine() == before);
}

TEST_F(LocalAds, AdvertCountsDownPaysAndClosesOnRequest) {
  readyOne();
  ads.showRewardedAd("unit");
  EXPECT_FALSE(ads.isRewardedAdReady("unit"));
  // Shown at 1.5, so 0.1 s of the 15 has run and 14.9 is left, compared with a tolerance because
  // these decimals are not exact in binary.
  at(1.6);
  EXPECT_EQ(notices.take(), (Lines{"displayed:unit", "revenue:unit"}));
  AdvertView view = ads.advert();
  EXPECT_TRUE(view.showing);
  EXPECT_NEAR(view.secondsLeft, 14.9, 1e-9);
  EXPECT_FALSE(view.canClose);
  // Closing is refused while the countdown runs, and the advert stays up.
  EXPECT_FALSE(ads.closeAdvert());
  ads.clickAdvert();
  at(16.49);
  EXPECT_EQ(notices.take(), Lines{"clicked:unit"});
  at(16.5);
  // 1.5 + 15 = 16.5: the reward is paid when the countdown ends, without waiting for the advert to
  // be closed.
  EXPECT_EQ(notices.take(), Lines{"reward:unit:cash500"});
  EXPECT_TRUE(ads.advert().canClose);
  EXPECT_EQ(ads.advert().secondsLeft, 0);
  ads.loadRewardedAd("unit");  // on screen: nothing new loads yet
  EXPECT_TRUE(ads.closeAdvert());
  EXPECT_FALSE(ads.advert().showing);
  at(16.6);
  EXPECT_EQ(notices.take(), Lines{"hidden:unit"});
  // Idle and not Loading: the request made while the advert was on screen was not kept for later.
  EXPECT_EQ(ads.state(), State::Idle);
}

TEST_F(LocalAds, ShowFailuresAreNotices) {
  ads.showRewardedAd("unit");
  at(0.1);
  EXPECT_EQ(notices.take(), Lines{"showFailed:unit:" + std::to_string(AdErrorCode::notReady)});
  readyOne();
  ads.failNextShows(1);
  ads.showRewardedAd("unit");
  at(t + 0.1);
  EXPECT_EQ(notices.take(), Lines{"showFailed:unit:" + std::to_string(AdErrorCode::displayFailed)});
  EXPECT_FALSE(ads.advert().showing);
  // A failed show still uses up the loaded advert, so another needs a new load.
  EXPECT_FALSE(ads.isRewardedAdReady("unit"));
  EXPECT_EQ(ads.state(), State::Idle);
}

TEST(LocalAdsOnEngine, RunOnTheUnscaledClockWhileTheGameIsPaused) {
  Engine engine;
  LocalAdOptions o = fixedTimes();
  // Nobody calls closeAdvert here, so the hidden notice depends on this option.
  o.autoClose = true;
  LocalAdNetwork ads(o);
  Notices notices(ads);
  engine.addSubsystem(&ads);
  Time::setTimeScale(0);
  ads.initializeSdk();
  for (int i = 0; i < 10; ++i) engine.frame(0.1f);
  ads.loadRewardedAd("unit");
  for (int i = 0; i < 11; ++i) engine.frame(0.1f);
  ASSERT_TRUE(ads.isRewardedAdReady("unit"));
  ads.showRewardedAd("unit");
  // 15.2 s against an advert of 15; like the 1.0 s and 1.1 s above, the count leaves room beyond
  // the delay it waits for.
  for (int i = 0; i < 152; ++i) engine.frame(0.1f);
  EXPECT_EQ(notices.take(), (Lines{"initialized:1", "loaded:unit", "displayed:unit", "revenue:unit",
                                   "reward:unit:cash500", "hidden:unit"}));
  // With the time scale at 0 the game clock never moved, though the adverts ran their full course.
  EXPECT_EQ(engine.clock().time, 0.0);
  engine.removeSubsystem(&ads);
}

}  // namespace
}  // namespace gs
