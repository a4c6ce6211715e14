#include "game/services/AdsManager.h"

#include "platform/core/log.h"
#include "platform/services/services.h"

namespace {
void report(const std::string& event, int level) {
  gs::Services::analytics().logEvent(event, {{"level", std::to_string(level)}});
}
}  // namespace

bool AdsManager::CheckRewardedVideoIsAvailable() { return gs::Services::ads().isRewardedAdReady(rewardedAdUnit); }

void AdsManager::ShowRewardedVideo() {
  if (CheckRewardedVideoIsAvailable()) gs::Services::ads().showRewardedAd(rewardedAdUnit);
}

void AdsManager::RateUs() { OpenUrl(rateUsUrl); }

void AdsManager::OpenUrl(const std::string& url) { gs::Services::urls().open(url); }

void AdsManager::Analytics_levelStart(int level) { report("level_start", level); }
void AdsManager::Analytics_levelComplete(int level) { report("level_complete", level); }
void AdsManager::Analytics_levelFailed(int level) { report("level_failed", level); }

void InAppReviewManager::InAppReview() {
  auto client = gs::Services::review().createClient();
  if (!client) return;
  client->requestReviewInfo([client](bool ok, const gs::ReviewInfo& info) {
    if (!ok) return;  // the review may show nothing; the game goes on either way
    client->launchReviewFlow(info, [](bool) {});
  });
}
