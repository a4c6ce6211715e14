/*
 * Turns the mode screen's buttons into scene changes. The two mode buttons only record a choice in
 * the static FreeMoode, and Play reads it later to decide how many scenes to move forward. Back
 * and the device's back key both move one scene back.
 */
#include "game/frontend/ModeSelection.h"

#include "game/frontend/MenuButtons.h"
#include "game/services/AdsManager.h"
#include "game/state/Keys.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(ModeSelection)

void ModeSelection::reflect(gs::Reflector<ModeSelection>& r) {
  r.global("FreeMoode", &FreeMoode)
      .field("sound", &ModeSelection::sound)
      .field("loading", &ModeSelection::loading)
      .field("loadingbar", &ModeSelection::loadingbar)
      .handler("FreeMOde", &ModeSelection::FreeMOde)
      .handler("CareerMode", &ModeSelection::CareerMode)
      .handler("Play", &ModeSelection::Play)
      .handler("Back", &ModeSelection::Back)
      .handler("OpenOtherUrl", &ModeSelection::OpenOtherUrl);
}

void ModeSelection::update() {
  if (gs::Input::get().backKeyDown()) menu::loadRelative(*this, -1);
}

void ModeSelection::FreeMOde() {
  menu::click(sound);
  // Free drive also resets the stored level number to 1, while career mode leaves the stored
  // number as it is.
  FreeMoode = true;
  gs::Prefs::setInt(Keys::levelNo, 1);
}

void ModeSelection::CareerMode() {
  menu::click(sound);
  FreeMoode = false;
}

// Free drive skips the level list.
void ModeSelection::Play() {
  menu::click(sound);
  if (!FreeMoode) {
    menu::loadRelative(*this, 1);
    return;
  }
  // The loading object is switched on before the scene change is requested.
  menu::setActive(loading, true);
  menu::loadRelative(*this, 2);
}

void ModeSelection::Back() {
  menu::click(sound);
  menu::loadRelative(*this, -1);
}

void ModeSelection::OpenOtherUrl(const std::string& url) {
  menu::click(sound);
  AdsManager::OpenUrl(url);
}
