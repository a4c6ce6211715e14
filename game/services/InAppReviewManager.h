#pragma once
// Asks the store's review service to let the player rate the game in place: a persistent manager
// made from the stored "InAppReviewManager" template on first use. The store decides whether a
// sheet shows; every failure is ignored.
#include "platform/scene/scene.h"

class InAppReviewManager : public gs::Component {
  GS_COMPONENT(InAppReviewManager)
 public:
  static void reflect(gs::Reflector<InAppReviewManager>& r);
  bool isEnable = false;

  // The live manager, made when none exists; nullptr only without a running engine.
  static InAppReviewManager* instance();
  static InAppReviewManager* existing() { return Instance.get(); }
  void onCreate() override;
  // One review flow on the live manager (information first, then the launch); returns at once.
  static void InAppReview();
  void requestReview() const;

  static constexpr const char* templateName = "InAppReviewManager";

 private:
  static inline gs::Ref<InAppReviewManager> Instance;
};
