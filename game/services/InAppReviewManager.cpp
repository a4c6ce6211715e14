/*
 * Runs the store's review flow from one manager that outlives scenes. InAppReview() gets or
 * creates that manager through instance(), and requestReview() then asks for the review
 * information and launches the flow from the callback.
 */
#include "game/services/InAppReviewManager.h"

#include "platform/core/log.h"
#include "platform/services/services.h"

GS_REGISTER(InAppReviewManager)

void InAppReviewManager::reflect(gs::Reflector<InAppReviewManager>& r) {
  r.field("isEnable", &InAppReviewManager::isEnable);
}

InAppReviewManager* InAppReviewManager::instance() {
  if (Instance) return Instance.get();
  if (!gs::Engine::hasCurrent()) return nullptr;
  auto& engine = gs::Engine::current();
  gs::SceneObject* obj = nullptr;
  if (engine.hasTemplate(templateName)) {
    obj = engine.instantiate(templateName);
  } else {  // a scene without the template: the start-up scene's configured value
    engine.beginBatch();
    obj = engine.createObject(templateName);
    obj->addComponent<InAppReviewManager>()->isEnable = true;
    engine.endBatch();
  }
  gs::logLine("instance created********");
  if (obj) engine.dontDestroyOnLoad(obj);
  // Instance was filled by onCreate() of the new component, so it is read back here.
  return Instance.get();
}

void InAppReviewManager::onCreate() {
  // A second manager removes its own object and leaves Instance pointing at the first.
  if (Instance && Instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  Instance = this;
  engine().dontDestroyOnLoad(&object());
}

void InAppReviewManager::InAppReview() {
  if (auto* m = instance()) m->requestReview();
}

void InAppReviewManager::requestReview() const {
  if (!isEnable) return;
  auto client = gs::Services::review().createClient();
  if (!client) return;
  // The callback holds its own copy of client, because this method may have returned before the
  // answer arrives.
  client->requestReviewInfo([client](const gs::ReviewError& err, const gs::ReviewInfo& info) {
    if (!err.ok()) return;  // the review may show nothing; the game goes on either way
    client->launchReviewFlow(info, [](const gs::ReviewError&) {});
  });
}
