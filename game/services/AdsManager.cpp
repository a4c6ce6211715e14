/*
 * Keeps one manager alive across scenes and sends the game's advert, analytics and link calls to
 * the platform services. instance() creates the manager on demand, and onCreate() records it in
 * Instance or destroys it as a duplicate. start() then initialises the advert service, whose
 * answer is handled by the AdNetworkEvents component on the same object, and leaves the first
 * scene after a delay. A link that fails to open brings up a notice, which update() hides again by
 * unscaled time.
 */
#include "game/services/AdsManager.h"

#include "game/services/AdNetworkEvents.h"
#include "game/state/Keys.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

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
  // This component must sit beside the manager: it settles consent and requests the first rewarded
  // video when the service reports that it is ready.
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
  // The new object is not returned directly. Its manager enters itself in Instance from
  // onCreate(), and that reference is what callers get.
  auto* obj = engine.hasTemplate(templateName) ? engine.instantiate(templateName) : buildBuiltIn(engine);
  gs::logLine("instance created********");
  // Without this the object would go away with the scene that happened to ask first.
  if (obj) engine.dontDestroyOnLoad(obj);
  return Instance.get();
}

void AdsManager::onCreate() {
  // The first manager wins. A later one, such as a start-up scene loaded again would bring, is
  // destroyed with its whole object, so its other components go too.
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
  // A duplicate waiting to be destroyed must not initialise the service a second time.
  if (Instance.get() != this) return;
  InitAds();
  // Scene 0 is the start-up scene, so the routine goes on to scene 1.
  if (engine().activeSceneIndex() == 0) startRoutine(loadNextSceneLater());
}

gs::Routine AdsManager::loadNextSceneLater() {
  co_await gs::waitSeconds(sceneLoadDelayTime);
  LoadNextScene();
}

void AdsManager::InitAds() {
  Logs("ads: initialising the advert service");
  // The key is set before initializeSdk(), so that it is in place when initialisation begins.
  gs::Services::ads().setSdkKey(sdkKey);
  gs::Services::ads().initializeSdk();
}

void AdsManager::LoadNextScene() { engine().loadScene(engine().activeSceneIndex() + 1); }

// Only starts a load; the result arrives later in AdNetworkEvents, as a loaded or a failed notice.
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

// Does nothing when no video is ready, and requests none; the next load comes from the closed or
// failed-to-show handlers.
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

void AdsManager::OpenUrl(const std::string& url) {
  // Returns quietly on success. The notice needs a manager to live on, so without a running engine
  // a failed link shows nothing.
  if (gs::Services::urls().open(url)) return;
  if (auto* m = instance()) m->showLinkNotice();
}

// A small panel at the bottom of the screen, over every canvas, on the persistent manager so it
// outlives the scene whose button asked.
void AdsManager::showLinkNotice() {
  // Built on the first failed link only; later failures show the same panel again.
  if (!linkNotice) {
    auto& e = engine();
    e.beginBatch();
    // Created as a child of the manager's object, which is what carries it across scene loads.
    auto* root = e.createObject(linkNoticeName, &object());
    root->addComponent<gs::Canvas>()->sortOrder = 900;
    auto* panel = e.createObject("Panel", root);
    gs::rectOf(*panel).place({0.5f, 0}, {0, 58}, {620, 60});
    auto* img = panel->addComponent<gs::Image>();
    img->color = {0.08f, 0.1f, 0.07f, 0.92f};
    img->sprite = "rounded";
    // The panel does not take pointer input, so buttons beneath it still work.
    img->raycastTarget = false;
    auto* label = e.createObject("Text", panel);
    gs::rectOf(*label).stretch();
    auto* t = label->addComponent<gs::Text>();
    t->text = "This link could not be opened.";
    t->fontSize = 26;
    t->color = {0.93f, 0.88f, 0.7f, 1};
    e.endBatch();
    linkNotice = root;
  }
  linkNotice->setActive(true);
  // Another failure while the notice is up extends it: shown at 10 s it would end at 13 s, but a
  // failure at 12 s moves that to 15 s.
  linkNoticeUntil = engine().clock().unscaledTime + linkNoticeSeconds;
}

void AdsManager::update() {
  // The active check stops the work once the notice is hidden, until showLinkNotice() activates it
  // again.
  if (linkNotice && linkNotice->activeSelf() && engine().clock().unscaledTime >= linkNoticeUntil)
    linkNotice->setActive(false);
}

void AdsManager::Analytics_levelStart(int level) {
  gs::Services::analytics().levelStart("level_start", level);
}
void AdsManager::Analytics_levelComplete(int level) {
  gs::Services::analytics().levelComplete("level_complete", level);
}
void AdsManager::Analytics_levelFailed(int level) {
  gs::Services::analytics().levelFailed("level_failed", level);
}
