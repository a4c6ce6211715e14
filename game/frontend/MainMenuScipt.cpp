/*
 * Routes the main menu's buttons to dialogs, scene loads and outside links, and gives the back key
 * one effect per press. Dialogs and screens are scene objects switched active or inactive, and
 * that active state is the record of what is open; no separate flag has to be kept in step.
 * update() reads it from the topmost screen down to decide what the back key closes.
 */
#include "game/frontend/MainMenuScipt.h"

#include "game/frontend/ControlsMenu.h"
#include "game/frontend/MenuButtons.h"
#include "game/services/AdsManager.h"
#include "platform/input/input.h"

GS_REGISTER(MainMenuScipt)

void MainMenuScipt::reflect(gs::Reflector<MainMenuScipt>& r) {
  r.field("sound", &MainMenuScipt::sound)
      .field("splash", &MainMenuScipt::splash)
      .field("exitDialogue", &MainMenuScipt::exitDialogue)
      .field("SettingDialoge", &MainMenuScipt::SettingDialoge)
      .field("controlsScreen", &MainMenuScipt::controlsScreen)
      .field("aboutScreen", &MainMenuScipt::aboutScreen)
      .handler("OpenControls", &MainMenuScipt::OpenControls)
      .handler("OpenAbout", &MainMenuScipt::OpenAbout)
      .handler("PlayClicked", &MainMenuScipt::PlayClicked)
      .handler("buttonUnPress", &MainMenuScipt::buttonUnPress)
      .handler("MoreApps", &MainMenuScipt::MoreApps)
      .handler("feedBack", &MainMenuScipt::feedBack)
      .handler("exitButton", &MainMenuScipt::exitButton)
      .handler("yesButton", &MainMenuScipt::yesButton)
      .handler("noButton", &MainMenuScipt::noButton)
      .handler("SettngBtn", &MainMenuScipt::SettngBtn)
      .handler("SettingDialoge_Cancle", &MainMenuScipt::SettingDialoge_Cancle)
      .handler("OpenOtherUrl", &MainMenuScipt::OpenOtherUrl)
      .handler("Privacypolicy", &MainMenuScipt::Privacypolicy);
}

// With the settings open the back key closes them: an exit dialog opened underneath could be
// neither seen nor answered.
void MainMenuScipt::update() {
  if (!gs::Input::get().backKeyDown()) return;
  // The order follows the stacking, and each branch returns so that one press undoes one layer.
  // With the controls open over the settings and no key awaited, the first press leaves the
  // controls, the second the settings, and the third opens the exit dialog.
  if (controlsScreen && controlsScreen->activeSelf()) {
    // The controls screen decides for itself: while it listens for a new binding, back() only
    // cancels that and the screen stays open.
    if (auto* menu = controlsScreen->getComponent<ControlsMenu>()) menu->back();
    return;
  }
  if (aboutScreen && aboutScreen->activeSelf()) {
    aboutScreen->setActive(false);
    return;
  }
  if (SettingDialoge && SettingDialoge->activeSelf()) {
    // Goes through the cancel handler, so the back key gives the same click sound as the button.
    SettingDialoge_Cancle();
    return;
  }
  if (exitDialogue) exitDialogue->setActive(!exitDialogue->activeSelf());
}

void MainMenuScipt::PlayClicked(gs::SceneObject* button) {
  menu::pressLook(button);
  menu::click(sound);
  // The target is the next scene by index, so a scene inserted after the menu would change where
  // play leads.
  menu::loadRelative(*this, 1);
}

void MainMenuScipt::buttonUnPress(gs::SceneObject* button) { menu::releaseLook(button); }

void MainMenuScipt::MoreApps(gs::SceneObject* button) {
  menu::pressLook(button);
  menu::click(sound);
  AdsManager::MoreApps();
}

void MainMenuScipt::feedBack(gs::SceneObject* button) {
  menu::pressLook(button);
  menu::click(sound);
  AdsManager::RateUs();
}

void MainMenuScipt::exitButton() { menu::setActive(exitDialogue, true); }
// Only raises a flag on the engine; the handler returns normally and leaves the dialog open.
void MainMenuScipt::yesButton() { engine().quitRequested = true; }
void MainMenuScipt::noButton() { menu::setActive(exitDialogue, false); }

void MainMenuScipt::SettngBtn() {
  menu::click(sound);
  menu::setActive(SettingDialoge, true);
}

void MainMenuScipt::SettingDialoge_Cancle() {
  menu::click(sound);
  menu::setActive(SettingDialoge, false);
}

void MainMenuScipt::OpenOtherUrl(const std::string& url) {
  menu::click(sound);
  AdsManager::OpenUrl(url);
}

void MainMenuScipt::Privacypolicy() { AdsManager::PrivacyPolicy(); }

void MainMenuScipt::OpenControls() {
  // The settings dialog is left as it is, so if it was open it is there again once the controls
  // close.
  if (controlsScreen) controlsScreen->setActive(true);
}

void MainMenuScipt::OpenAbout() {
  if (aboutScreen) aboutScreen->setActive(true);
}
