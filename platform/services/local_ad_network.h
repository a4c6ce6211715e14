#pragma once
// An offline advert service: initialises, asks for consent, fills rewarded videos after a realistic
// delay (or fails them on request), and runs a full-screen advert with a countdown and a close
// button. It keeps its own random stream so adverts never shift the game's seeded draws.
#include <random>

#include "platform/scene/engine.h"
#include "platform/services/ad_network.h"
#include "platform/services/timer_queue.h"

namespace gs {

struct LocalAdOptions {
  double initSeconds = 0.6;     // SDK start-up
  double loadSecondsMin = 0.8;  // fill time of a rewarded video, uniform in [min, max]
  double loadSecondsMax = 2.5;
  double advertSeconds = 15;   // countdown before the reward and the close button
  double loadFailureRate = 0;  // chance 0..1 that a load finds no advert
  ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
  bool consentAnswer = true;  // what the player answers in the consent dialog
  bool autoClose = false;     // close at the end of the countdown (headless runs have no player)
  AdReward reward{"reward", 1};
  uint64_t seed = 1;
};

class LocalAdNetwork : public AdNetwork, public Subsystem {
 public:
  enum class State { Uninitialized, Initializing, Idle, Loading, Ready, Showing };

  explicit LocalAdNetwork(LocalAdOptions options = {});

  void setSdkKey(const std::string& key) override { sdkKey_ = key; }
  void initializeSdk() override;
  bool isInitialized() const override { return initialized_; }
  bool hasUserConsent() const override { return consent_; }
  void setHasUserConsent(bool consent) override { consent_ = consent; }
  void showConsentDialog() override;
  bool isAgeRestrictedUser() const override { return ageRestricted_; }
  void setIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
  void loadRewardedAd(const std::string& adUnitId) override;
  bool isRewardedAdReady(const std::string& adUnitId) const override;
  void showRewardedAd(const std::string& adUnitId) override;
  AdvertView advert() const override;
  bool closeAdvert() override;
  void clickAdvert() override;

  // Failure injection: the next `count` loads find no advert (with `code`), the next shows fail.
  void failNextLoads(int count, int code = AdErrorCode::noFill);
  void failNextShows(int count) { failShows_ = count; }

  // Moves the provider's clock to `now` (unscaled seconds) and raises the notices due by then.
  void advance(double now) { timers_.advance(now); }
  // Each frame, on the engine's unscaled clock: adverts go on while the game is paused.
  void input() override { advance(Engine::current().clock().unscaledTime); }

  State state() const { return state_; }
  const std::string& sdkKey() const { return sdkKey_; }
  int consentDialogsShown() const { return consentDialogs_; }
  int loadsRequested() const { return loadsRequested_; }

 private:
  void finishLoad();
  void startAdvert();
  void endCountdown(uint64_t advert);
  AdInfo info() const { return {unit_, "local", 0.012}; }

  LocalAdOptions options_;
  TimerQueue timers_;
  std::mt19937_64 random_;
  State state_ = State::Uninitialized;
  std::string sdkKey_, unit_;
  bool initialized_ = false, consent_ = false, ageRestricted_ = false;
  int failLoads_ = 0, failLoadCode_ = AdErrorCode::noFill, failShows_ = 0;
  int consentDialogs_ = 0, loadsRequested_ = 0;
  uint64_t advertId_ = 0;
  double advertEnds_ = 0;
  bool countdownOver_ = false;
};

}  // namespace gs
