#pragma once
// The rewarded-video advert service the game talks to: SDK start-up, consent, load / ready / show,
// and the nine notices it answers with. Notices are raised on the game thread during a frame.
#include <string>

#include "platform/core/event.h"

namespace gs {

enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

struct SdkConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  double revenue = 0;  // currency units for this impression, e.g. 0.012
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// Error codes the notices carry.
namespace AdErrorCode {
inline constexpr int noFill = 204;
inline constexpr int notInitialized = -5601;
inline constexpr int notReady = -24;
inline constexpr int displayFailed = -23;
}  // namespace AdErrorCode

// What a full-screen advert overlay needs to draw: nothing while no advert is on screen.
struct AdvertView {
  bool showing = false;
  double secondsLeft = 0;  // countdown to the reward, unscaled seconds
  bool canClose = false;   // the close button is offered once the countdown is over
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  virtual void setSdkKey(const std::string& key) = 0;
  // Starts initialisation; onSdkInitialized follows later.
  virtual void initializeSdk() = 0;
  virtual bool isInitialized() const = 0;

  virtual bool hasUserConsent() const = 0;
  virtual void setHasUserConsent(bool consent) = 0;
  // Asks the user; the answer lands in hasUserConsent().
  virtual void showConsentDialog() = 0;
  virtual bool isAgeRestrictedUser() const = 0;
  virtual void setIsAgeRestrictedUser(bool restricted) = 0;

  // Fire and forget: the outcome arrives as onRewardedAdLoaded or onRewardedAdLoadFailed.
  virtual void loadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool isRewardedAdReady(const std::string& adUnitId) const = 0;
  // Fire and forget: onRewardedAdDisplayed / ...ReceivedReward / ...Hidden or ...FailedToDisplay follow.
  virtual void showRewardedAd(const std::string& adUnitId) = 0;

  // The full-screen advert, for the overlay that draws it and takes its button presses.
  virtual AdvertView advert() const { return {}; }
  // The player pressed close; refused (false) while the countdown runs.
  virtual bool closeAdvert() { return false; }
  virtual void clickAdvert() {}

  Event<const SdkConfiguration&> onSdkInitialized;
  Event<const std::string&, const AdInfo&> onRewardedAdLoaded;
  Event<const std::string&, const AdError&> onRewardedAdLoadFailed;
  Event<const std::string&, const AdInfo&> onRewardedAdDisplayed;
  Event<const std::string&, const AdInfo&> onRewardedAdClicked;
  Event<const std::string&, const AdInfo&> onRewardedAdRevenuePaid;
  Event<const std::string&, const AdInfo&> onRewardedAdHidden;
  Event<const std::string&, const AdError&, const AdInfo&> onRewardedAdFailedToDisplay;
  Event<const std::string&, const AdReward&, const AdInfo&> onRewardedAdReceivedReward;
};

}  // namespace gs
