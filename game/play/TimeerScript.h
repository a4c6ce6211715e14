#pragma once
// The level clock, shown as the bus's fuel: counts down one second of game time at a time, warns
// at 15 %, offers a refill video, refills at fuel stops and fails the level when it runs dry.
#include <vector>

#include "game/state/TimeStop.h"
#include "platform/scene/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

class GameCompleteScript;

class TimeerScript : public gs::Component {
  GS_COMPONENT(TimeerScript)
 public:
  // The fuel left, in per cent, at which the gauge turns red and the refill video is offered.
  static constexpr int kFuelWarningPercent = 15;
  static void reflect(gs::Reflector<TimeerScript>& r);
  float min = 0;
  float sec = 0;
  gs::Ref<GameCompleteScript> gamecond;
  std::vector<float> levelsMin;
  gs::Ref<gs::Slider> timebar;
  gs::Ref<gs::Text> percentgText;
  gs::Ref<gs::SceneObject> FuelShortDialoge;
  gs::Ref<gs::Text> seconds;
  // The low-fuel offer's freeze; the dialog's buttons end it.
  TimeStop lowFuelStop;

  void settime();
  void StartTimeAgain();
  void ResetTime();
  void StartFuelAgain();
  int percentage() const { return fuelPercentage; }
  bool warned() const { return fuelOnceDone; }
  // Truncated toward zero: bar value / full time × 100.
  static int percentOf(float barValue, float fullMinutes);
  static constexpr float kFreeModeMinutes = 29;

 private:
  gs::Routine TimeRun();
  gs::Routine FuelBarFill();
  float levelMinutes() const;
  void showPercent(const char* suffix);
  int fuelPercentage = 100;
  bool fuelOnceDone = false;
};
