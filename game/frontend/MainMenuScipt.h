#pragma once
// The main menu: play (towards mode selection), links, settings, and the exit dialog that the
// back key toggles; the game quits only through the dialog's yes.
#include <string>

#include "platform/scene/scene.h"

class SoundManager;

class MainMenuScipt : public gs::Component {
  GS_COMPONENT(MainMenuScipt)
 public:
  static void reflect(gs::Reflector<MainMenuScipt>& r);
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> splash;
  gs::Ref<gs::SceneObject> exitDialogue;
  gs::Ref<gs::SceneObject> SettingDialoge;
  gs::Ref<gs::SceneObject> controlsScreen;  // over the settings; the back key leaves it first
  gs::Ref<gs::SceneObject> aboutScreen;

  void update() override;
  void PlayClicked(gs::SceneObject* button);
  void buttonUnPress(gs::SceneObject* button);
  void MoreApps(gs::SceneObject* button);
  void feedBack(gs::SceneObject* button);
  void exitButton();
  void yesButton();
  void noButton();
  void SettngBtn();
  void SettingDialoge_Cancle();
  void OpenOtherUrl(const std::string& url);
  void Privacypolicy();
  void OpenControls();
  void OpenAbout();
};
