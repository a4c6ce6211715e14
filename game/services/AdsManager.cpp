#include "game/services/AdsManager.h"

#include "platform/core/log.h"
#include "platform/services/services.h"


bool AdsManager::CheckRewardedVideoIsAvailable() { return gs::Services::ads().isRewardedAdReady(rewardedAdUnit); }

void AdsManager::ShowRewardedVideo() {
  if (CheckRewardedVideoIsAvailable()) gs::Services::ads().showRewardedAd(rewardedAdUnit);
}

void AdsManager::RateUs() { OpenUrl(rateUsUrl); }

void AdsManager::OpenUrl(const std::string& url) { gs::Services::urls().open(url); }

void AdsManager::Analytics_levelStart(int level) { gs::Services::analytics().levelStart("level_start", level); }
void AdsManager::Analytics_levelComplete(int level) {
  gs::Services::analytics().levelComplete("level_complete", level);
}
void AdsManager::Analytics_levelFailed(int level) { gs::Services::analytics().levelFailed("level_failed", level); }

void InAppReviewManager::InAppReview() {
  auto client = gs::Services::review().createClient();
  if (!client) return;
  client->requestReviewInfo([client](const gs::ReviewError& err, const gs::ReviewInfo& info) {
    if (!err.ok()) return;  // the review may show nothing; the game goes on either way
    client->launchReviewFlow(info, [](const gs::ReviewError&) {});
  });
}
