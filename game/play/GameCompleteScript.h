#pragma once
// Ends a level exactly once: freezes and silences the game behind the complete or failed dialog,
// pays and advances on completion, reports to analytics and spaces out review requests.
#include "platform/scene/scene.h"

class SoundManager;

class GameCompleteScript : public gs::Component {
  GS_COMPONENT(GameCompleteScript)
 public:
  static void reflect(gs::Reflector<GameCompleteScript>& r);
  gs::Ref<gs::SceneObject> LevelCompDialog;
  gs::Ref<gs::SceneObject> LevelFailDialog;
  gs::Ref<SoundManager> sound;
  static constexpr int kReward = 3000;

  void start() override;
  void LevelComplete();
  void LevelFail();
  void TimeUp();
  // Fails the level 1.2 s of game time later (a crash shown before the dialog).
  void gameFail();
  bool isDone() const { return done; }

 private:
  void fail(const char* logLine);
  void silence();
  gs::Routine gameFailRoutine();
  bool done = false;
};
