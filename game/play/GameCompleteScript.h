#pragma once
// Ends a level exactly once: freezes and silences the game behind the complete or failed dialog,
// pays and advances on completion, reports to analytics and spaces out review requests.
#include <string>

#include "game/state/DrivingScore.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

class SoundManager;
class TimeerScript;

class GameCompleteScript : public gs::Component {
  GS_COMPONENT(GameCompleteScript)
 public:
  static void reflect(gs::Reflector<GameCompleteScript>& r);
  gs::Ref<gs::SceneObject> LevelCompDialog;
  gs::Ref<gs::SceneObject> LevelFailDialog;
  gs::Ref<SoundManager> sound;
  // What the player is told: the complete dialog's time, fuel and reward, the fail dialog's why.
  gs::Ref<gs::Text> LevelCompText;
  gs::Ref<gs::Text> LevelFailText;
  gs::Ref<TimeerScript> timersScript;
  // The complete dialog's score block: "Stars" (a star row), "Breakdown", "Detail" and "NewBest".
  gs::Ref<gs::SceneObject> LevelCompScore;
  static constexpr int kReward = 3000;

  void start() override;
  void LevelComplete();
  void LevelFail();
  void TimeUp();
  // LevelFail with the reason the fail dialog gives ("You drove into the water.").
  void failBecause(const std::string& why);
  void update() override;
  // Seconds driven with the clock running, for the complete dialog.
  float drivenSeconds() const { return driven; }
  // Fails the level 1.2 s of game time later (a crash shown before the dialog).
  void gameFail();
  bool isDone() const { return done; }
  // The completed attempt's score and what it improved of the saved bests (career levels only).
  const DriveScore& finalScore() const { return score; }
  const BestsUpdate& bests() const { return improved; }
  bool scored() const { return wasScored; }

 private:
  void fail(const char* logLine);
  void silence();
  gs::Routine gameFailRoutine();
  void showSummary();
  void scoreAttempt(int level);
  void showScore();
  DriveScore score;
  BestsUpdate improved;
  bool wasScored = false;
  bool done = false;
  float driven = 0;
  std::string failWhy;
};
