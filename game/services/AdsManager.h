#pragma once
// The game's gateway to adverts, analytics and the store links: one persistent manager made from
// the stored "Adsmanager" template on first use. Its first start initialises the advert service
// and, in the start-up scene, moves on to the main menu after sceneLoadDelayTime seconds.
// The static calls are what the rest of the game uses; each reaches the live manager.
#include <string>

#include "game/services/InAppReviewManager.h"
#include "platform/core/event.h"
#include "platform/scene/scene.h"

class AdsManager : public gs::Component {
  GS_COMPONENT(AdsManager)
 public:
  static void reflect(gs::Reflector<AdsManager>& r);
  bool debugLogEnable = false;
  bool ForceUseGDPRDialoge = false;
  std::string sdkKey;
  std::string rewardedAdUnitId;
  float sceneLoadDelayTime = 2;  // seconds of game time before the start-up scene moves on
  std::string rateUsLink;
  std::string moreAppsLink;
  std::string PrivacyPloicyURL;
  // Raised with true when a rewarded video earned its reward (nobody in the game listens).
  static inline gs::Event<bool> RewardedVideoComplete;

  // The live manager, made from the template (or built-in values) when none exists; nullptr
  // only without a running engine.
  static AdsManager* instance();
  // The live manager if one exists; never creates one.
  static AdsManager* existing() { return Instance.get(); }

  void onCreate() override;
  void start() override;
  // Hides the link notice once its time on screen is over (unscaled: it shows over paused games).
  void update() override;
  void RequestRewardedVideo();
  // Writes to the debug log only while debugLogEnable is set.
  void Logs(const std::string& text) const;

  // The game-wide calls.
  static bool CheckRewardedVideoIsAvailable();
  static void ShowRewardedVideo();
  static void RateUs();
  static void MoreApps();
  static void PrivacyPolicy();
  static void OpenUrl(const std::string& url);
  static void Analytics_levelStart(int level);
  static void Analytics_levelComplete(int level);
  static void Analytics_levelFailed(int level);

  static constexpr const char* templateName = "Adsmanager";
  static constexpr const char* linkNoticeName = "LinkNotice";
  static constexpr double linkNoticeSeconds = 3;

 private:
  void InitAds();
  void LoadNextScene();
  gs::Routine loadNextSceneLater();
  static gs::SceneObject* buildBuiltIn(gs::Engine& engine);
  // Tells the player on screen that a link did not open, instead of nothing happening.
  void showLinkNotice();
  gs::Ref<gs::SceneObject> linkNotice;
  double linkNoticeUntil = 0;
  static inline gs::Ref<AdsManager> Instance;
};
