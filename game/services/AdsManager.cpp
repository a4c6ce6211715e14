#include "game/services/AdsManager.h"

#include "game/services/AdNetworkEvents.h"
#include "game/state/Keys.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/services/services.h"

GS_REGISTER(AdsManager)

void AdsManager::reflect(gs::Reflector<AdsManager>& r) {
  r.field("debugLogEnable", &AdsManager::debugLogEnable)
      .field("ForceUseGDPRDialoge", &AdsManager::ForceUseGDPRDialoge)
      .field("sdkKey", &AdsManager::sdkKey)
      .field("rewardedAdUnitId", &AdsManager::rewardedAdUnitId)
      .field("sceneLoadDelayTime", &AdsManager::sceneLoadDelayTime)
      .field("rateUsLink", &AdsManager::rateUsLink)
      .field("moreAppsLink", &AdsManager::moreAppsLink)
      .field("PrivacyPloicyURL", &AdsManager::PrivacyPloicyURL);
}

// Used when a scene that holds no template (a level opened straight from the command line) is the
// first to ask; the same values as the start-up scene's template.
gs::SceneObject* AdsManager::buildBuiltIn(gs::Engine& engine) {
  engine.beginBatch();
  auto* obj = engine.createObject(templateName);
  obj->addComponent<AdNetworkEvents>();
  auto* m = obj->addComponent<AdsManager>();
  m->rewardedAdUnitId = "rewarded-video";
  m->rateUsLink = "https://play.example.org/store/apps/garrison-shuttle";
  m->moreAppsLink = "https://play.example.org/store/apps/dev/garrison-games";
  m->PrivacyPloicyURL = "https://garrison-games.example.org/privacy";
  engine.endBatch();
  return obj;
}

AdsManager* AdsManager::instance() {
  if (Instance) return Instance.get();
  if (!gs::Engine::hasCurrent()) return nullptr;
  auto& engine = gs::Engine::current();
  auto* obj = engine.hasTemplate(templateName) ? engine.instantiate(templateName) : buildBuiltIn(engine);
  gs::logLine("instance created********");
  if (obj) engine.dontDestroyOnLoad(obj);
  return Instance.get();
}

void AdsManager::onCreate() {
  if (Instance && Instance.get() != this) {
    engine().destroy(&object());
  } else {
    Instance = this;
    engine().dontDestroyOnLoad(&object());
  }
  if (!gs::Prefs::hasKey(Keys::gdpr)) gs::Prefs::setInt(Keys::gdpr, 0);
}

// Only the first manager starts the service; only the start-up scene moves on by itself (a level
// opened straight from the command line stays where it is).
void AdsManager::start() {
  if (Instance.get() != this) return;
  InitAds();
  if (engine().activeSceneIndex() == 0) startRoutine(loadNextSceneLater());
}

gs::Routine AdsManager::loadNextSceneLater() {
  co_await gs::waitSeconds(sceneLoadDelayTime);
  LoadNextScene();
}

void AdsManager::InitAds() {
  Logs("ads: initialising the advert service");
  gs::Services::ads().setSdkKey(sdkKey);
  gs::Services::ads().initializeSdk();
}

void AdsManager::LoadNextScene() { engine().loadScene(engine().activeSceneIndex() + 1); }

void AdsManager::RequestRewardedVideo() {
  Logs("ads: loading a rewarded video");
  gs::Services::ads().loadRewardedAd(rewardedAdUnitId);
}

void AdsManager::Logs(const std::string& text) const {
  if (debugLogEnable) gs::logLine(text);
}

bool AdsManager::CheckRewardedVideoIsAvailable() {
  auto* m = instance();
  if (m) m->Logs("ads: is a rewarded video ready");
  return gs::Services::ads().isRewardedAdReady(m ? m->rewardedAdUnitId : std::string());
}

void AdsManager::ShowRewardedVideo() {
  auto* m = instance();
  std::string unit = m ? m->rewardedAdUnitId : std::string();
  if (!gs::Services::ads().isRewardedAdReady(unit)) return;
  if (m) m->Logs("ads: showing a rewarded video");
  gs::Services::ads().showRewardedAd(unit);
}

void AdsManager::RateUs() {
  if (auto* m = instance()) OpenUrl(m->rateUsLink);
}
void AdsManager::MoreApps() {
  if (auto* m = instance()) OpenUrl(m->moreAppsLink);
}
void AdsManager::PrivacyPolicy() {
  if (auto* m = instance()) OpenUrl(m->PrivacyPloicyURL);
}

void AdsManager::OpenUrl(const std::string& url) { gs::Services::urls().open(url); }

void AdsManager::Analytics_levelStart(int level) {
  gs::Services::analytics().levelStart("level_start", level);
}
void AdsManager::Analytics_levelComplete(int level) {
  gs::Services::analytics().levelComplete("level_complete", level);
}
void AdsManager::Analytics_levelFailed(int level) {
  gs::Services::analytics().levelFailed("level_failed", level);
}
