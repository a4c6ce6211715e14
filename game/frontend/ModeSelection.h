#pragma once
// The mode screen's choice, kept across scene loads: true after "free drive" was picked.
#include "platform/scene/scene.h"

class ModeSelection : public gs::Component {
  GS_COMPONENT(ModeSelection)
 public:
  static inline bool FreeMoode = false;
  static void reflect(gs::Reflector<ModeSelection>& r) { r.global("FreeMoode", &FreeMoode); }
};
