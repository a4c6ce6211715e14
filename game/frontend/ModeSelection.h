#pragma once
// The mode screen: free drive (straight to the garage) or career (the level list). The choice
// stays in FreeMoode for the rest of the run; it is never saved.
#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/image.h"

class SoundManager;

class ModeSelection : public gs::Component {
  GS_COMPONENT(ModeSelection)
 public:
  static void reflect(gs::Reflector<ModeSelection>& r);
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> loading;
  gs::Ref<gs::Image> loadingbar;
  static inline bool FreeMoode = false;

  void update() override;
  void FreeMOde();
  void CareerMode();
  void Play();
  void Back();
  void OpenOtherUrl(const std::string& url);
};
