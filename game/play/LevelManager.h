#pragma once
// Sets the gameplay scene up for the saved level: activates that level's content (none in free
// drive), shows the cash and the objective dialog, and publishes the level number and bay count.
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

class LevelManager : public gs::Component {
  GS_COMPONENT(LevelManager)
 public:
  static void reflect(gs::Reflector<LevelManager>& r);
  static inline int LevelNumber = 0;
  static inline int TotalsParking = 0;
  static inline int passenger = 0;
  static inline gs::Ref<gs::SceneObject> lastparking;

  gs::Ref<gs::SceneObject> objectivedialoge;
  gs::Ref<gs::SceneObject> parkingpos;
  gs::Ref<gs::Text> cashtext;

  void onCreate() override;
  void start() override;
  void SetParking(int num);
  // The HUD's cash counter shows the saved balance.
  void showCash();
  static constexpr const char* kFreeModeObjective =
      "Practice your driving skills and get ready for army challenges.";

 private:
  int rand = 0;
};
