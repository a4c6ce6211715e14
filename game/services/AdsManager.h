#pragma once
// What the gameplay asks of adverts, analytics, the store and the review flow, in one place:
// rewarded videos (ready check and show), the rating page, and the level reports. Everything goes
// through the platform's service providers; a request that cannot be served does nothing.
#include <functional>
#include <string>

class AdsManager {
 public:
  static bool CheckRewardedVideoIsAvailable();
  // Shows the rewarded video; onReward runs when the player earns it.
  static void ShowRewardedVideo();
  static void RateUs();
  static void Analytics_levelStart(int level);
  static void Analytics_levelComplete(int level);
  static void Analytics_levelFailed(int level);
  static void OpenUrl(const std::string& url);
  static inline std::string rewardedAdUnit = "rewarded-fuel";
  static inline std::string rateUsUrl = "https://play.example.org/store/apps/garrison-shuttle";
};

class InAppReviewManager {
 public:
  static void InAppReview();
};
