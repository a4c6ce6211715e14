/*
 * Simulates an advert provider as a state machine driven by a timer queue. A successful run goes
 * from initialising through Idle, Loading, Ready and Showing back to Idle. Listener notices are
 * raised from queued calls, so a request returns before its outcome is reported, and nothing
 * happens until advance() moves the clock.
 */
#include "platform/services/local_ad_network.h"

#include <algorithm>

namespace gs {

LocalAdNetwork::LocalAdNetwork(LocalAdOptions options)
    : options_(std::move(options)), random_(options_.seed) {}

void LocalAdNetwork::initializeSdk() {
  if (state_ != State::Uninitialized) return;
  state_ = State::Initializing;
  timers_.after(options_.initSeconds, [this] {
    initialized_ = true;
    // Set before the notice, so that a listener can request its first load from inside the
    // callback.
    state_ = State::Idle;
    onSdkInitialized.raise({options_.consentDialogState});
  });
}

void LocalAdNetwork::showConsentDialog() {
  ++consentDialogs_;
  consent_ = options_.consentAnswer;
}

void LocalAdNetwork::failNextLoads(int count, int code) {
  failLoads_ = count;
  failLoadCode_ = code;
}

// A load while one is under way, ready or on screen is already answered by that one.
void LocalAdNetwork::loadRewardedAd(const std::string& adUnitId) {
  ++loadsRequested_;
  if (!initialized_) {
    timers_.after(0, [this, adUnitId] {
      onRewardedAdLoadFailed.raise(adUnitId, {AdErrorCode::notInitialized, "SDK not initialised"});
    });
    return;
  }
  // The earlier request keeps its unit id, and this one gets no notice of its own.
  if (state_ != State::Idle) return;
  state_ = State::Loading;
  unit_ = adUnitId;
  double delay =
      std::uniform_real_distribution<double>(options_.loadSecondsMin, options_.loadSecondsMax)(random_);
  timers_.after(delay, [this] { finishLoad(); });
}

void LocalAdNetwork::finishLoad() {
  // A forced failure skips the random draw. Otherwise a draw from [0, 1) is compared with the
  // rate, so 0 never fails and 0.25 fails about one load in four.
  bool fails =
      failLoads_ > 0 || std::uniform_real_distribution<double>(0, 1)(random_) < options_.loadFailureRate;
  int code = failLoads_ > 0 ? failLoadCode_ : AdErrorCode::noFill;
  failLoads_ = std::max(0, failLoads_ - 1);
  // The state changes before the notice, so a listener may retry after a failure or show the
  // advert at once.
  state_ = fails ? State::Idle : State::Ready;
  if (fails)
    onRewardedAdLoadFailed.raise(unit_, {code, "no advert available"});
  else
    onRewardedAdLoaded.raise(unit_, info());
}

bool LocalAdNetwork::isRewardedAdReady(const std::string& adUnitId) const {
  return state_ == State::Ready && adUnitId == unit_;
}

void LocalAdNetwork::showRewardedAd(const std::string& adUnitId) {
  if (!isRewardedAdReady(adUnitId)) {
    timers_.after(0, [this, adUnitId] {
      onRewardedAdFailedToDisplay.raise(adUnitId, {AdErrorCode::notReady, "no advert loaded"},
                                        {adUnitId, "local", 0});
    });
    return;
  }
  if (failShows_ > 0) {
    --failShows_;
    state_ = State::Idle;
    // The info is captured now because the state is already Idle, and a new load could change
    // unit_ before the notice goes out.
    timers_.after(0, [this, i = info()] {
      onRewardedAdFailedToDisplay.raise(i.adUnitId, {AdErrorCode::displayFailed, "advert could not be shown"},
                                        i);
    });
    return;
  }
  startAdvert();
}

void LocalAdNetwork::startAdvert() {
  state_ = State::Showing;
  countdownOver_ = false;
  advertEnds_ = timers_.now() + options_.advertSeconds;
  uint64_t id = ++advertId_;
  // Queued ahead of the countdown, so even an advert of zero seconds reports its display and
  // revenue before its reward.
  timers_.after(0, [this, i = info()] {
    onRewardedAdDisplayed.raise(i.adUnitId, i);
    onRewardedAdRevenuePaid.raise(i.adUnitId, i);
  });
  timers_.after(options_.advertSeconds, [this, id] { endCountdown(id); });
}

void LocalAdNetwork::endCountdown(uint64_t advert) {
  // The number ties a timer to its own advert, so a stale one cannot reward a later advert.
  if (state_ != State::Showing || advert != advertId_) return;
  countdownOver_ = true;
  onRewardedAdReceivedReward.raise(unit_, options_.reward, info());
  if (options_.autoClose) closeAdvert();
}

AdvertView LocalAdNetwork::advert() const {
  if (state_ != State::Showing) return {};
  return {true, std::max(0.0, advertEnds_ - timers_.now()), countdownOver_};
}

bool LocalAdNetwork::closeAdvert() {
  // Refusing to close during the countdown guarantees that the reward notice precedes the hidden
  // notice.
  if (state_ != State::Showing || !countdownOver_) return false;
  state_ = State::Idle;
  timers_.after(0, [this, i = info()] { onRewardedAdHidden.raise(i.adUnitId, i); });
  return true;
}

void LocalAdNetwork::clickAdvert() {
  if (state_ != State::Showing) return;
  timers_.after(0, [this, i = info()] { onRewardedAdClicked.raise(i.adUnitId, i); });
}

}  // namespace gs
