/*
 * Keeps the settings dialog, the saved preferences and the running game in step. start() first
 * fills in missing keys, then reads them to set the indicators, sliders, sound and graphics
 * quality. After that each handler flips or steps one setting, saves it and updates what depends
 * on it. On/off settings are shown by a pair of objects of which one is active, while the driver
 * aids are redrawn together by showAids() from the saved keys.
 */
#include "game/frontend/GameSettings.h"

#include <cmath>

#include "game/state/Keys.h"
#include "game/state/SoundManager.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/graphics.h"
#include "platform/ui/canvas.h"

GS_REGISTER(GameSettings)

using gs::Prefs;

namespace {
// Shadows are switched by choosing a whole quality level, so anything else tied to these levels
// changes with them.
constexpr int shadowsOnQuality = 4;
constexpr int shadowsOffQuality = 3;
// The render scale's steps after automatic (0).
constexpr float renderScaleSteps[] = {0.5f, 0.75f, 1.0f};
}  // namespace

void GameSettings::reflect(gs::Reflector<GameSettings>& r) {
  r.field("sound", &GameSettings::sound)
      .field("soundActive", &GameSettings::soundActive)
      .field("soundInActive", &GameSettings::soundInActive)
      .field("musicActive", &GameSettings::musicActive)
      .field("musicInActive", &GameSettings::musicInActive)
      .field("tiltslider", &GameSettings::tiltslider)
      .field("Manual", &GameSettings::Manual)
      .field("Automatic", &GameSettings::Automatic)
      .field("ShadowOn", &GameSettings::ShadowOn)
      .field("ShadowOff", &GameSettings::ShadowOff)
      .field("soundslider", &GameSettings::soundslider)
      .field("musicslider", &GameSettings::musicslider)
      .field("RenderScaleValue", &GameSettings::RenderScaleValue)
      .field("RouteArrowsOn", &GameSettings::RouteArrowsOn)
      .field("RouteArrowsOff", &GameSettings::RouteArrowsOff)
      .field("PaletteValue", &GameSettings::PaletteValue)
      .field("UiScaleValue", &GameSettings::UiScaleValue)
      .field("MirrorsOn", &GameSettings::MirrorsOn)
      .field("MirrorsOff", &GameSettings::MirrorsOff)
      .handler("soundNext", &GameSettings::soundNext)
      .handler("MusicNext", &GameSettings::MusicNext)
      .handler("TiltSensitivity", &GameSettings::TiltSensitivity)
      .handler("TransmissionControl", &GameSettings::TransmissionControl)
      .handler("ShadowNext", &GameSettings::ShadowNext)
      .handler("SoundVolume", &GameSettings::SoundVolume)
      .handler("MusicVolume", &GameSettings::MusicVolume)
      .handler("RenderScaleNext", &GameSettings::RenderScaleNext)
      .handler("RouteArrowsNext", &GameSettings::RouteArrowsNext)
      .handler("PaletteNext", &GameSettings::PaletteNext)
      .handler("UiScaleNext", &GameSettings::UiScaleNext)
      .handler("MirrorsNext", &GameSettings::MirrorsNext);
}

// Shows `on` and hides `off` when `first`, the other way round otherwise.
void GameSettings::showPair(const gs::Ref<gs::SceneObject>& on, const gs::Ref<gs::SceneObject>& off,
                            bool first) {
  // Either indicator may be unset; the other still follows the state.
  if (on) on->setActive(first);
  if (off) off->setActive(!first);
}

void GameSettings::applySound(bool on) {
  // The argument is the state of the switch: callers pass true when the sound is to be on.
  if (sound) sound->PauseSound(on);
}
void GameSettings::applyMusic(bool on) {
  if (sound) sound->PauseMusic(on);
}

// Tests each key on its own, so a store holding some of them keeps those choices and gains only
// the missing ones. It has to run before start() reads the keys.
void GameSettings::SetDefaultPrefs() {
  if (!Prefs::hasKey(Keys::sounds)) Prefs::setInt(Keys::sounds, Keys::switchOn);
  if (!Prefs::hasKey(Keys::music)) Prefs::setInt(Keys::music, Keys::switchOn);
  if (!Prefs::hasKey(Keys::tiltSens)) Prefs::setFloat(Keys::tiltSens, 1.0f);
  if (!Prefs::hasKey(Keys::transmission)) Prefs::setInt(Keys::transmission, Keys::automatic);
  if (!Prefs::hasKey(Keys::shadows)) {
    gs::Graphics::setQualityLevel(shadowsOnQuality);
    Prefs::setInt(Keys::shadows, Keys::switchOff);
  }
  if (!Prefs::hasKey(Keys::routeArrows)) Prefs::setInt(Keys::routeArrows, 1);
  if (!Prefs::hasKey(Keys::palette)) Prefs::setInt(Keys::palette, 0);
  if (!Prefs::hasKey(Keys::uiScale)) Prefs::setFloat(Keys::uiScale, 1.0f);
  if (!Prefs::hasKey(Keys::mirrors)) Prefs::setInt(Keys::mirrors, 1);
}

void GameSettings::start() {
  SetDefaultPrefs();
  // Anything but switchOff counts as on, here and for music and shadows below. The Next handlers
  // test the same constant, so an unexpected stored value shows as on and the first press turns it
  // off.
  bool soundOn = Prefs::getInt(Keys::sounds) != Keys::switchOff;
  showPair(soundActive, soundInActive, soundOn);
  applySound(soundOn);
  bool musicOn = Prefs::getInt(Keys::music) != Keys::switchOff;
  showPair(musicActive, musicInActive, musicOn);
  applyMusic(musicOn);
  bool shadowsOn = Prefs::getInt(Keys::shadows) != Keys::switchOff;
  showPair(ShadowOn, ShadowOff, shadowsOn);
  // Reapplied on every start, so the quality level follows the saved switch: 4 with shadows on, 3
  // with them off.
  gs::Graphics::setQualityLevel(shadowsOn ? shadowsOnQuality : shadowsOffQuality);
  // Shown without the value-changed notice: a saved value outside the slider's range is only
  // displayed clamped, never rewritten by merely opening the menu.
  // The renderer already follows the saved scale; a value off the steps shows as it is.
  showRenderScale(gs::Graphics::renderScale());
  if (tiltslider) tiltslider->setValueWithoutNotify(Keys::savedTiltSens());
  showPair(Automatic, Manual, Keys::savedTransmission() == Keys::automatic);
  showAids();
  // Setting the sliders can notify their handlers, which save the same values back.
  if (soundslider) soundslider->setValue(SoundManager::savedVolume(Keys::soundVolume));
  if (musicslider) musicslider->setValue(SoundManager::savedVolume(Keys::musicVolume));
}

void GameSettings::saveVolume(const gs::Ref<gs::Slider>& slider, const char* key) {
  if (!slider) return;
  // The key is written before applyVolumes() because that call is given no volume of its own.
  Prefs::setFloat(key, slider->value);
  if (sound) sound->applyVolumes();
}

void GameSettings::SoundVolume() { saveVolume(soundslider, Keys::soundVolume); }
void GameSettings::MusicVolume() { saveVolume(musicslider, Keys::musicVolume); }

void GameSettings::soundNext() {
  gs::logLine("sound pref in fun: " + std::to_string(Prefs::getInt(Keys::sounds)));
  // The saved key decides, not the indicator on show. From switchOff, turnOn is true: soundActive
  // appears, switchOn is stored and the sound starts; the line logged above holds the value before
  // the press.
  bool turnOn = Prefs::getInt(Keys::sounds) == Keys::switchOff;
  showPair(soundActive, soundInActive, turnOn);
  Prefs::setInt(Keys::sounds, turnOn ? Keys::switchOn : Keys::switchOff);
  applySound(turnOn);
}

void GameSettings::MusicNext() {
  gs::logLine("music pref in fun: " + std::to_string(Prefs::getInt(Keys::music)));
  bool turnOn = Prefs::getInt(Keys::music) == Keys::switchOff;
  showPair(musicActive, musicInActive, turnOn);
  Prefs::setInt(Keys::music, turnOn ? Keys::switchOn : Keys::switchOff);
  applyMusic(turnOn);
}

// Only a real change is written: the notice also comes for values the store already holds.
void GameSettings::TiltSensitivity() {
  if (!tiltslider) return;
  float value = tiltslider->value;
  // The hasKey test matters when nothing is stored: without it, a slider value equal to what
  // getFloat returns for a missing key would never be saved.
  if (Prefs::hasKey(Keys::tiltSens) && Prefs::getFloat(Keys::tiltSens) == value) return;
  Prefs::setFloat(Keys::tiltSens, value);
}

// Decides from the indicator on show, as the player sees it.
void GameSettings::TransmissionControl() {
  gs::logLine("trans pref in fun: " + std::to_string(Prefs::getInt(Keys::transmission)));
  // An unset Manual counts as not shown, so the press then stores manual.
  bool toAutomatic = Manual && Manual->activeSelf();
  showPair(Automatic, Manual, toAutomatic);
  Prefs::setInt(Keys::transmission, toAutomatic ? Keys::automatic : Keys::manual);
}

void GameSettings::ShadowNext() {
  gs::logLine("shadows pref in fun: " + std::to_string(Prefs::getInt(Keys::shadows)));
  bool turnOn = Prefs::getInt(Keys::shadows) == Keys::switchOff;
  showPair(ShadowOn, ShadowOff, turnOn);
  // Takes effect at once, with the same mapping to quality levels that start() uses.
  gs::Graphics::setQualityLevel(turnOn ? shadowsOnQuality : shadowsOffQuality);
  Prefs::setInt(Keys::shadows, turnOn ? Keys::switchOn : Keys::switchOff);
}

void GameSettings::showRenderScale(float scale) {
  if (!RenderScaleValue) return;
  // Zero or less means automatic. Rounding keeps a product just under a whole number from showing
  // one per cent too low; 0.75 gives "75 %".
  RenderScaleValue->text = scale > 0 ? std::to_string(std::lround(scale * 100)) + " %" : "AUTOMATIC";
}

// The next step above the current scale; past 100 % back to automatic.
void GameSettings::RenderScaleNext() {
  // next stays 0, which is automatic, unless a higher step is found, so the steps must be in
  // ascending order. From 0 it goes to 0.5, from 0.6 to 0.75 and from 1.0 back to 0. The 0.001
  // margin keeps a scale a hair below a step from choosing that same step again.
  float current = gs::Graphics::renderScale(), next = 0;
  for (float step : renderScaleSteps) {
    if (current <= 0 || step > current + 0.001f) {
      next = step;
      break;
    }
  }
  gs::Graphics::setRenderScale(next);
  Prefs::setFloat(Keys::renderScale, next);
  showRenderScale(next);
  gs::logLine("render scale pref in fun: " + std::to_string(next));
}

const char* GameSettings::paletteName(int palette) {
  // The table needs one name for each palette: if Keys::palettes grew past four, the entries
  // without a name would be null pointers. An index out of range gets the first name.
  static const char* const names[Keys::palettes] = {"STANDARD", "PROTAN", "DEUTAN", "TRITAN"};
  return names[palette >= 0 && palette < Keys::palettes ? palette : 0];
}

// From the saved keys as the game reads them: a value out of range shows (and plays) the default.
void GameSettings::showAids() {
  showPair(RouteArrowsOn, RouteArrowsOff, Keys::savedRouteArrows());
  showPair(MirrorsOn, MirrorsOff, Keys::savedMirrors());
  if (PaletteValue) PaletteValue->text = paletteName(Keys::savedPalette());
  // A saved scale of 1.25 reads "125 %".
  if (UiScaleValue) UiScaleValue->text = std::to_string(std::lround(Keys::savedUiScale() * 100)) + " %";
}

void GameSettings::RouteArrowsNext() {
  bool turnOn = !Keys::savedRouteArrows();
  Prefs::setInt(Keys::routeArrows, turnOn ? 1 : 0);
  showAids();
}

void GameSettings::PaletteNext() {
  // The remainder wraps the last palette to 0. Starting from savedPalette() means the step follows
  // the palette on show, even if the raw stored number is out of range.
  Prefs::setInt(Keys::palette, (Keys::savedPalette() + 1) % Keys::palettes);
  showAids();
}

void GameSettings::UiScaleNext() {
  // Starting at the first step makes the wrap: when no step is larger, as at 1.5, the scale
  // returns to 1.0. The steps must ascend, since the first larger one is taken.
  float current = Keys::savedUiScale(), next = Keys::uiScales[0];
  for (float step : Keys::uiScales) {
    if (step > current + 0.001f) {
      next = step;
      break;
    }
  }
  Prefs::setFloat(Keys::uiScale, next);
  // Resizes the interface now; saving the key alone would not do so here.
  gs::Canvas::setUserScale(next);
  showAids();
}

// From the saved key as the game reads it, so the first press on a value out of range switches
// the mirrors off, as the indicators showed them on.
void GameSettings::MirrorsNext() {
  const bool turnOn = !Keys::savedMirrors();
  Prefs::setInt(Keys::mirrors, turnOn ? 1 : 0);
  showAids();
}
