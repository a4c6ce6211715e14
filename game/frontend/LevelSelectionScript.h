#pragma once
// The level list: one button per career level, locked ones under their lock icon and deaf to
// presses; an unlocked level's button saves its number and moves on to the garage.
#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/image.h"

class SoundManager;

class LevelSelectionScript : public gs::Component {
  GS_COMPONENT(LevelSelectionScript)
 public:
  static void reflect(gs::Reflector<LevelSelectionScript>& r);
  gs::Ref<gs::SceneObject> levelsLock;  // child n: the lock icon of level n + 1
  gs::Ref<gs::SceneObject> Levels;      // child n: the button of level n + 1
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> lockDialog;
  gs::Ref<gs::SceneObject> loading;
  gs::Ref<gs::Image> loadingbar;
  gs::Ref<gs::SceneObject> videoWarningText;

  void start() override;
  void update() override;
  void LevelSelect(int level);
  void LockClicked();
  void LockDialogeOkBtn(gs::SceneObject* button);
  void StartClicked(gs::SceneObject* button);
  void BackClicked(gs::SceneObject* button);
  void ButtonReleased(gs::SceneObject* button);
  void OpenOtherUrl(const std::string& url);
  // Unlocking by video is not offered.
  void WatchVideoToUnlock(int level);

 private:
  void SetLock();
};
