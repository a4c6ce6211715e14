#pragma once
// The settings dialog: sound effects, music, tilt sensitivity, transmission, shadows and the
// render scale, and the driver aids (route arrows, colour palette, UI scale, mirrors), each saved at once.
// Writes each key's default once, when the store has none yet.
#include "platform/scene/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

class SoundManager;

class GameSettings : public gs::Component {
  GS_COMPONENT(GameSettings)
 public:
  static void reflect(gs::Reflector<GameSettings>& r);
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> soundActive, soundInActive;
  gs::Ref<gs::SceneObject> musicActive, musicInActive;
  gs::Ref<gs::Slider> tiltslider;
  gs::Ref<gs::SceneObject> Manual, Automatic;
  gs::Ref<gs::SceneObject> ShadowOn, ShadowOff;
  // Loudness of effects and music (0..1), beside their on/off switches.
  gs::Ref<gs::Slider> soundslider, musicslider;
  // Names the chosen render scale: "AUTOMATIC" or a percentage.
  gs::Ref<gs::Text> RenderScaleValue;
  // The driver aids: the route arrows' indicators, and the names of the palette and UI scale chosen.
  gs::Ref<gs::SceneObject> RouteArrowsOn, RouteArrowsOff;
  gs::Ref<gs::Text> PaletteValue, UiScaleValue;
  // Indicators of the mirrors setting ("mirrors": 1 shown, 0 not).
  gs::Ref<gs::SceneObject> MirrorsOn, MirrorsOff;

  void start() override;
  void soundNext();
  void MusicNext();
  // Bound to the slider's value-changed notice.
  void TiltSensitivity();
  void TransmissionControl();
  void ShadowNext();
  // Bound to the volume sliders' value-changed notices: saved at once and heard at once.
  void SoundVolume();
  void MusicVolume();
  // Steps the render scale: automatic, 50 %, 75 %, 100 %, then automatic again.
  void RenderScaleNext();
  void RouteArrowsNext();
  // Steps the palette: the game's own, then the ones safe for protan, deutan and tritan vision.
  void PaletteNext();
  // Steps the UI scale 100, 125, 150 %, then 100 % again; the menu takes it at once.
  void UiScaleNext();
  // The palette's name as the settings screen shows it ("STANDARD", "PROTAN", ...).
  static const char* paletteName(int palette);
  // Switches the mirrors on or off.
  void MirrorsNext();

 private:
  void SetDefaultPrefs();
  void showPair(const gs::Ref<gs::SceneObject>& on, const gs::Ref<gs::SceneObject>& off, bool first);
  void applySound(bool on);
  void applyMusic(bool on);
  void showRenderScale(float scale);
  void showAids();
  void saveVolume(const gs::Ref<gs::Slider>& slider, const char* key);
};
