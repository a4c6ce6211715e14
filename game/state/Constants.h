#pragma once
// The gameplay scene's four game-wide flags, cleared once before the scene's first frame.
#include "platform/scene/scene.h"

class Constants : public gs::Component {
  GS_COMPONENT(Constants)
 public:
  static inline bool LevelOver = false;
  static inline bool starttime = false;
  static inline bool tiltcontrol = false;
  static inline bool steercontrol = false;
  static void reflect(gs::Reflector<Constants>& r);
  void start() override;
};
