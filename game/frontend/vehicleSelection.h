#pragma once
// The garage: browse the buses one at a time (wrapping at both ends) with their four stat bars
// filling 0.02 a frame, earn 500 cash from a rewarded video, and start the level with the bus on
// show. The displayed bus's index is saved in "vehicle" at once.
#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class SoundManager;

class vehicleSelection : public gs::Component {
  GS_COMPONENT(vehicleSelection)
 public:
  static void reflect(gs::Reflector<vehicleSelection>& r);
  gs::Ref<gs::SceneObject> vehicle;  // child i: the display model of bus i
  gs::Ref<gs::Text> cashtext;
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::Image> SpeedBar, engineBar, SteerBar, Powerbar;
  std::vector<float> SpeedBarValue, EngineBarValue, SteerBarValue, PowerBarValue;
  std::vector<gs::Ref<gs::SceneObject>> rewardedVideoBtn;
  // The name of the bus on show, per bus index (a player browses by name, not by model alone).
  gs::Ref<gs::Text> nametext;
  std::vector<std::string> busnames;
  static constexpr int videoReward = 500;
  static constexpr float rewardBlockSeconds = 12;

  void start() override;
  void update() override;
  void NextVehicle(gs::SceneObject* button);
  void PrevVehicle(gs::SceneObject* button);
  void Play(gs::SceneObject* button);
  void Back(gs::SceneObject* button);
  void ButtonReleased(gs::SceneObject* button);
  void WatchVideo();
  void resetVeriable();
  int shown() const { return vehiclecount; }

 private:
  void show(int index);
  void setcash();
  void setname();
  void SetProperties(int vehicleno);
  void resetBars();
  void RecieveReward();
  gs::Routine barFill(gs::Ref<gs::Image> bar, float target);
  int vehiclecount = 0;
  bool watchvideorun = false;
};
