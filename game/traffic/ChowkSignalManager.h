#pragma once
// The lamp cycle of one intersection: its light groups (children 0..2, or 0..3) take the green in
// turn, with a yellow change-over shown on both the group losing it and the group getting it.
#include "platform/scene/scene.h"

class ChowkSignalManager : public gs::Component {
  GS_COMPONENT(ChowkSignalManager)
 public:
  static void reflect(gs::Reflector<ChowkSignalManager>& r);
  int signalChowkType = 3;     // 3: three approaches; any other value: four
  float greenLightDelay = 15;  // s, green of groups 0 and 2
  float YellowLightDelay = 3;  // s, every change-over
  float RedLightDelay = 12;    // s, green of groups 1 and 3

  enum class Aspect { Red, Yellow, Green };
  enum class Delay { Green, Yellow, Red };
  struct Phase {
    Aspect groups[4];
    Delay lasts;
  };
  // The phases of one cycle for this intersection type (6 for type 3, otherwise 8).
  static int phaseCount(int chowkType);
  static const Phase& phase(int chowkType, int index);
  static int groupCount(int chowkType) { return chowkType == 3 ? 3 : 4; }

  void start() override;

 private:
  gs::Routine StartSignal();
  void show(const Phase& p, int groups);
  float seconds(Delay d) const;
};
