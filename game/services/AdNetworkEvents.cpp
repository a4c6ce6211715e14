/*
 * Subscribes to the advert service's notices while enabled and reacts to them. Once the service
 * reports that it is initialised, consent is settled and the first rewarded video is requested. A
 * closed video, or one that failed to show, is replaced at once through AdsManager, while a failed
 * load is retried by a routine whose wait grows with the count of failures. A successful load sets
 * that count back to zero. Each handler is registered under this component, which is how
 * onDisable() removes them again.
 */
#include "game/services/AdNetworkEvents.h"

#include <algorithm>
#include <cmath>

#include "game/services/AdsManager.h"
#include "platform/core/log.h"
#include "platform/services/services.h"

GS_REGISTER(AdNetworkEvents)

void AdNetworkEvents::reflect(gs::Reflector<AdNetworkEvents>& r) {
  r.field("rewardedRetryAttempt", &AdNetworkEvents::rewardedRetryAttempt);
}

float AdNetworkEvents::retryDelay(int failures) {
  // Capping the exponent stops the growth at the sixth failure: 3 failures give 8 s, 6 give 64 s
  // and 9 still give 64 s.
  return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(6, failures))));
}

void AdNetworkEvents::log(const std::string& text) const {
  // Uses existing() rather than instance(), so writing a log line never creates a manager.
  if (auto* m = AdsManager::existing()) m->Logs(text);
}

void AdNetworkEvents::onEnable() {
  // Kept so that onDisable() unsubscribes from the very provider used here, even if the service
  // were to hand out another one later.
  network = &gs::Services::ads();
  auto* n = network;
  n->onSdkInitialized.add(this, [this](const gs::SdkConfiguration& c) { OnSdkInitializedEvent(c); });
  n->onRewardedAdLoaded.add(this,
                            [this](const std::string& u, const gs::AdInfo&) { OnRewardedAdLoadedEvent(u); });
  n->onRewardedAdLoadFailed.add(
      this, [this](const std::string& u, const gs::AdError& e) { OnRewardedAdLoadFailedEvent(u, e); });
  n->onRewardedAdDisplayed.add(
      this, [this](const std::string& u, const gs::AdInfo&) { log("rewarded shown " + u); });
  n->onRewardedAdClicked.add(
      this, [this](const std::string& u, const gs::AdInfo&) { log("rewarded clicked " + u); });
  n->onRewardedAdRevenuePaid.add(
      this, [this](const std::string& u, const gs::AdInfo&) { log("rewarded revenue " + u); });
  n->onRewardedAdHidden.add(this, [this](const std::string& u, const gs::AdInfo&) {
    log("rewarded closed " + u);
    // The shown video is used up, so the next one is requested as soon as this one closes.
    if (auto* m = AdsManager::instance()) m->RequestRewardedVideo();
  });
  n->onRewardedAdFailedToDisplay.add(this,
                                     [this](const std::string& u, const gs::AdError&, const gs::AdInfo&) {
                                       log("rewarded failed to show " + u);
                                       // A failed display reloads without delay and leaves the
                                       // retry count alone; only failed loads are counted.
                                       if (auto* m = AdsManager::instance()) m->RequestRewardedVideo();
                                     });
  n->onRewardedAdReceivedReward.add(this, [this](const std::string& u, const gs::AdReward&,
                                                 const gs::AdInfo&) { OnRewardedAdReceivedRewardEvent(u); });
  gs::logLine("ad network handlers registered");
}

void AdNetworkEvents::onDisable() {
  // Null means there is no subscription to remove, which makes a second call harmless.
  if (!network) return;
  auto* n = network;
  n->onSdkInitialized.remove(this);
  n->onRewardedAdLoaded.remove(this);
  n->onRewardedAdLoadFailed.remove(this);
  n->onRewardedAdDisplayed.remove(this);
  n->onRewardedAdClicked.remove(this);
  n->onRewardedAdRevenuePaid.remove(this);
  n->onRewardedAdHidden.remove(this);
  n->onRewardedAdFailedToDisplay.remove(this);
  n->onRewardedAdReceivedReward.remove(this);
  network = nullptr;
}

void AdNetworkEvents::OnSdkInitializedEvent(const gs::SdkConfiguration& config) {
  log("ad service initialised");
  auto& ads = gs::Services::ads();
  auto* m = AdsManager::instance();
  bool force = m && m->ForceUseGDPRDialoge;
  // The dialog is skipped only when the state is something other than Applies and the manager does
  // not force it. With ForceUseGDPRDialoge set, the dialog shows in every state unless consent is
  // already stored.
  bool noDialog = config.consentDialogState != gs::ConsentDialogState::Applies && !force;
  if (noDialog || ads.hasUserConsent())
    ads.setHasUserConsent(true);
  else
    ads.showConsentDialog();
  ads.setIsAgeRestrictedUser(ads.isAgeRestrictedUser());
  // Asked for last, after the consent and age settings have been passed to the service.
  if (m) m->RequestRewardedVideo();
}

void AdNetworkEvents::OnRewardedAdLoadedEvent(const std::string& unit) {
  log("rewarded loaded " + unit);
  rewardedRetryAttempt = 0;
}

void AdNetworkEvents::OnRewardedAdLoadFailedEvent(const std::string& unit, const gs::AdError& error) {
  log("rewarded failed to load " + unit);
  // Raised before the delay is worked out, so the first failure waits 2 s and not 1 s.
  ++rewardedRetryAttempt;
  float delay = retryDelay(rewardedRetryAttempt);
  gs::logLine("Rewarded ad failed to load with error code: " + std::to_string(error.code));
  // The wait runs as a routine, so this handler returns to the service straight away.
  startRoutine(retryLater(delay));
}

gs::Routine AdNetworkEvents::retryLater(float seconds) {
  co_await gs::waitSeconds(seconds);
  requestRewardedVideo();
}

void AdNetworkEvents::requestRewardedVideo() {
  // The manager is looked up after the wait, not before it, so the unit id is the one in force
  // when the load starts.
  auto* m = AdsManager::instance();
  gs::Services::ads().loadRewardedAd(m ? m->rewardedAdUnitId : std::string());
}

void AdNetworkEvents::OnRewardedAdReceivedRewardEvent(const std::string& unit) {
  log("rewarded reward received " + unit);
  // With no listener there is nothing to raise, and the second log line is left out too.
  if (AdsManager::RewardedVideoComplete.size() == 0) return;
  log("raising the rewarded video completion");
  AdsManager::RewardedVideoComplete.raise(true);
}
