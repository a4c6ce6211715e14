#pragma once
// Listens to the advert service beside the persistent AdsManager: finishes the start-up (consent,
// first rewarded video), keeps a rewarded video loaded, retries failed loads after 2, 4, ... 64 s
// of game time, and passes the reward notice on as AdsManager::RewardedVideoComplete.
#include <string>

#include "platform/scene/scene.h"
#include "platform/services/ad_network.h"

class AdNetworkEvents : public gs::Component {
  GS_COMPONENT(AdNetworkEvents)
 public:
  static void reflect(gs::Reflector<AdNetworkEvents>& r);
  void onEnable() override;
  void onDisable() override;
  int retryAttempt() const { return rewardedRetryAttempt; }
  // Seconds before the next load after `failures` failures in a row: 2^min(6, failures).
  static float retryDelay(int failures);

 private:
  void OnSdkInitializedEvent(const gs::SdkConfiguration& config);
  void OnRewardedAdLoadedEvent(const std::string& unit);
  void OnRewardedAdLoadFailedEvent(const std::string& unit, const gs::AdError& error);
  void OnRewardedAdReceivedRewardEvent(const std::string& unit);
  void log(const std::string& text) const;
  void requestRewardedVideo();
  gs::Routine retryLater(float seconds);
  gs::AdNetwork* network = nullptr;  // the provider subscribed to
  int rewardedRetryAttempt = 0;
};
