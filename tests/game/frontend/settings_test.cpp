/*
 * Tests the settings dialog against the preference store, the objects it shows and the graphics,
 * canvas and audio state it drives. A test saves any keys it needs, calls build() to create and
 * wire the dialog and run its first frame, then presses the dialog's methods or moves a slider and
 * reads the results. Further widgets are wired through the beforeStart hook, which the volume
 * tests use to add a sound manager and two sliders. Saved keys outlast a rebuild within a test, so
 * building again acts as the next visit to the menu. Render scale, UI scale and the log sink live
 * outside the fixture, so tests that change them put them back.
 */
#include <functional>

#include "game/frontend/GameSettings.h"
#include "game/state/Keys.h"
#include "game/state/SoundManager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/render/graphics.h"
#include "platform/ui/canvas.h"
#include "tests/game/frontend/menu_fixture.h"

namespace gs::test {
namespace {

struct SettingsTest : MenuFixture {
  GameSettings* settings = nullptr;
  // These get their values in build() and are replaced by each further call, so read them only
  // after the latest one.
  SceneObject *soundOn, *soundOff, *musicOn, *musicOff, *manual, *automatic, *shadowOn, *shadowOff;
  Slider* slider = nullptr;
  std::function<void()> beforeStart;  // more wiring before the dialog's first frame

  void build() {
    openScene(1);
    engine.beginBatch();
    soundOn = make("SoundOn"), soundOff = make("SoundOff"), musicOn = make("MusicOn"),
    musicOff = make("MusicOff");
    manual = make("Manual"), automatic = make("Automatic"), shadowOn = make("ShadowOn"),
    shadowOff = make("ShadowOff");
    slider = make("Tilt")->addComponent<Slider>();
    // The range decides what the tilt tests can show: a saved 1.7 fits, while 5 can only be shown
    // as 2.
    slider->minValue = 0.5f;
    slider->maxValue = 2;
    settings = make("Menu")->addComponent<GameSettings>();
    settings->soundActive = soundOn, settings->soundInActive = soundOff;
    settings->musicActive = musicOn, settings->musicInActive = musicOff;
    settings->Manual = manual, settings->Automatic = automatic;
    settings->ShadowOn = shadowOn, settings->ShadowOff = shadowOff;
    settings->tiltslider = slider;
    // With the slider wired to the saving method, a value merely shown on opening could be written
    // back as if the player had chosen it. The clamping test depends on this binding to catch
    // that.
    slider->onValueChanged = {Binding{&settings->object(), "GameSettings", "TiltSensitivity", {}}};
    // Runs once settings exists, so a hook may assign its fields, and before the batch ends, so
    // the dialog finds the extra widgets on its first frame. The hook stays set and runs again on
    // each later build().
    if (beforeStart) beforeStart();
    engine.endBatch();
    // After this frame the defaults are written and the saved values shown, which is why tests can
    // check straight after build().
    frames(1);
  }
};

TEST_F(SettingsTest, FirstRunWritesEveryDefaultAndShowsIt) {
  build();
  // For sounds, music and shadows 0 means on and 1 means off. Transmission uses 1 for automatic
  // and 2 for manual.
  EXPECT_EQ(Prefs::getInt(Keys::sounds), 0);
  EXPECT_EQ(Prefs::getInt(Keys::music), 0);
  // The fallback of -1 makes a missing key fail instead of passing for a default.
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::tiltSens, -1), 1.0f) << "stored as a float";
  EXPECT_EQ(Prefs::getInt(Keys::transmission), 1);
  EXPECT_EQ(Prefs::getInt(Keys::shadows), 1);
  EXPECT_TRUE(soundOn->activeSelf());
  EXPECT_FALSE(soundOff->activeSelf());
  EXPECT_TRUE(musicOn->activeSelf());
  EXPECT_TRUE(automatic->activeSelf());
  EXPECT_FALSE(manual->activeSelf());
  EXPECT_TRUE(shadowOff->activeSelf());
  EXPECT_FALSE(shadowOn->activeSelf());
  EXPECT_EQ(Graphics::qualityLevel(), 3) << "a first run starts with shadows off";
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
}

TEST_F(SettingsTest, SavedKeysAreNeverOverwrittenEvenOutOfRange) {
  Prefs::setInt(Keys::sounds, 1);
  // The music value 7 and the transmission value 5 below are not choices the dialog writes. They
  // must be shown as something sensible and still be in the store afterwards.
  Prefs::setInt(Keys::music, 7);
  Prefs::setFloat(Keys::tiltSens, 1.7f);
  Prefs::setInt(Keys::transmission, 5);
  Prefs::setInt(Keys::shadows, 0);
  build();
  EXPECT_EQ(Prefs::getInt(Keys::sounds), 1);
  EXPECT_EQ(Prefs::getInt(Keys::music), 7);
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::tiltSens), 1.7f);
  EXPECT_EQ(Prefs::getInt(Keys::transmission), 5);
  EXPECT_TRUE(soundOff->activeSelf()) << "1 means off";
  EXPECT_TRUE(musicOn->activeSelf()) << "anything but 1 is on";
  EXPECT_FALSE(manual->activeSelf()) << "a transmission other than 2 shows automatic, as the bus drives";
  EXPECT_TRUE(shadowOn->activeSelf());
  // Quality level 4 goes with shadows on and level 3 with shadows off.
  EXPECT_EQ(Graphics::qualityLevel(), 4);
  EXPECT_FLOAT_EQ(slider->value, 1.7f);
}

// Opening the menu only shows a saved value the slider cannot reach; a real change is saved.
TEST_F(SettingsTest, ASensitivityOutsideTheSliderIsShownClampedAndKept) {
  Prefs::setFloat(Keys::tiltSens, 5.0f);
  build();
  EXPECT_FLOAT_EQ(slider->value, 2.0f);
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::tiltSens), 5.0f);
  // 1.2 lies inside the slider's range, so it replaces the saved 5 that opening the menu left
  // alone.
  slider->setValue(1.2f);
  settings->TiltSensitivity();
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::tiltSens), 1.2f);
}

TEST_F(SettingsTest, TogglesSaveAtOnceAndTwiceComeBack) {
  build();
  settings->soundNext();
  EXPECT_EQ(Prefs::getInt(Keys::sounds), 1);
  EXPECT_TRUE(soundOff->activeSelf());
  EXPECT_FALSE(soundOn->activeSelf());
  settings->soundNext();
  EXPECT_EQ(Prefs::getInt(Keys::sounds), 0);
  EXPECT_TRUE(soundOn->activeSelf());
  EXPECT_FALSE(soundOff->activeSelf());

  settings->MusicNext();
  EXPECT_EQ(Prefs::getInt(Keys::music), 1);
  EXPECT_TRUE(musicOff->activeSelf());

  // Switches between 1 and 2, starting from the first-run default of 1, so the first press selects
  // manual.
  settings->TransmissionControl();
  EXPECT_EQ(Prefs::getInt(Keys::transmission), 2);
  EXPECT_TRUE(manual->activeSelf());
  settings->TransmissionControl();
  EXPECT_EQ(Prefs::getInt(Keys::transmission), 1);
  EXPECT_TRUE(automatic->activeSelf());

  // Shadows start off with the key at 1, so the first press turns them on: the key drops to 0
  // while the quality level rises to 4.
  settings->ShadowNext();
  EXPECT_EQ(Prefs::getInt(Keys::shadows), 0);
  EXPECT_EQ(Graphics::qualityLevel(), 4);
  EXPECT_TRUE(shadowOn->activeSelf());
  settings->ShadowNext();
  EXPECT_EQ(Prefs::getInt(Keys::shadows), 1);
  EXPECT_EQ(Graphics::qualityLevel(), 3);

  slider->setValue(1.4f);
  settings->TiltSensitivity();
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::tiltSens), 1.4f);
}

// The render scale steps automatic, 50, 75, 100 % and round again; a value set off the steps
// (a hand-edited key) shows as it is and goes on to the next step above it.
TEST_F(SettingsTest, RenderScaleStepsFromWhereItIsAndSavesEachStep) {
  // A scale of 0 stands for automatic. From 0.7 the next step is 0.75, the first one above it, and
  // from 1 the cycle wraps to 0.
  struct Case {
    float start, next;
    const char *shownFirst, *shownNext;
  } cases[] = {{0, 0.5f, "AUTOMATIC", "50 %"},
               {0.5f, 0.75f, "50 %", "75 %"},
               {0.7f, 0.75f, "70 %", "75 %"},
               {0.75f, 1, "75 %", "100 %"},
               {1, 0, "100 %", "AUTOMATIC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Text* value = nullptr;
    // The label must follow the renderer, not the key: in the third pass the key still holds 0.75
    // from the pass before, yet 0.7 set here has to show as 70 %.
    Graphics::setRenderScale(c.start);  // as the host reads it from the saved key
    // The hook captures this pass's value by reference, so it has to be assigned anew in each pass
    // before build() calls it.
    beforeStart = [&] { settings->RenderScaleValue = value = make("Value")->addComponent<Text>(); };
    build();
    EXPECT_EQ(value->text, c.shownFirst);
    settings->RenderScaleNext();
    EXPECT_EQ(value->text, c.shownNext);
    EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::renderScale, -1), c.next);
    EXPECT_FLOAT_EQ(Graphics::renderScale(), c.next) << "the renderer follows it from the next frame";
  }
  // The render scale is shared by later tests, so it goes back to automatic even if the last step
  // did not get there.
  Graphics::setRenderScale(0);
}

// The driver aids: route arrows on and off, the palette and the UI scale stepping round; each step
// saved at once, the UI scale taken by the menu at once.
TEST_F(SettingsTest, DriverAidsStartAtTheirDefaultsAndStepRound) {
  SceneObject *arrowsOn = nullptr, *arrowsOff = nullptr;
  Text *palette = nullptr, *scale = nullptr;
  beforeStart = [&] {
    settings->RouteArrowsOn = arrowsOn = make("ArrowsOn");
    settings->RouteArrowsOff = arrowsOff = make("ArrowsOff");
    settings->PaletteValue = palette = make("Palette")->addComponent<Text>();
    settings->UiScaleValue = scale = make("UiScale")->addComponent<Text>();
  };
  build();
  // The -1 fallbacks tell a written default from a missing key, which matters most for the
  // palette, whose default is 0.
  EXPECT_EQ(Prefs::getInt(Keys::routeArrows, -1), 1);
  EXPECT_EQ(Prefs::getInt(Keys::palette, -1), 0);
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::uiScale, -1), 1.0f) << "stored as a float";
  EXPECT_TRUE(arrowsOn->activeSelf());
  EXPECT_FALSE(arrowsOff->activeSelf());
  EXPECT_EQ(palette->text, "STANDARD");
  EXPECT_EQ(scale->text, "100 %");

  settings->RouteArrowsNext();
  EXPECT_EQ(Prefs::getInt(Keys::routeArrows), 0);
  EXPECT_TRUE(arrowsOff->activeSelf());
  settings->RouteArrowsNext();
  EXPECT_EQ(Prefs::getInt(Keys::routeArrows), 1);

  // The palette key goes 1, 2, 3 and back to 0, so four presses end on the default again.
  for (const char* name : {"PROTAN", "DEUTAN", "TRITAN", "STANDARD"}) {
    settings->PaletteNext();
    EXPECT_EQ(palette->text, name);
  }
  EXPECT_EQ(Prefs::getInt(Keys::palette), 0);

  // Only the first entry names std::pair, and the others take their type from it. The round ends
  // at 1.0, which also leaves the shared canvas scale as later tests expect it.
  for (auto [shown, value] : {std::pair{"125 %", 1.25f}, {"150 %", 1.5f}, {"100 %", 1.0f}}) {
    settings->UiScaleNext();
    EXPECT_EQ(scale->text, shown);
    EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::uiScale), value);
    EXPECT_FLOAT_EQ(Canvas::userScale(), value) << "the menu grows at once";
  }
}

// A value out of range plays and shows the default, with a warning naming it, and stays saved;
// the next step starts from the default.
TEST_F(SettingsTest, AidsSavedOutOfRangeShowTheDefaultAndAreKeptUntilChanged) {
  Prefs::setInt(Keys::routeArrows, 7);
  Prefs::setInt(Keys::palette, 9);
  Prefs::setFloat(Keys::uiScale, 3);
  std::vector<std::string> warnings;
  // The sink is in place before build() because the warnings come while the dialog first reads the
  // keys.
  setLogSink([&](const std::string& line) { warnings.push_back(line); });
  Text *palette = nullptr, *scale = nullptr;
  beforeStart = [&] {
    settings->PaletteValue = palette = make("Palette")->addComponent<Text>();
    settings->UiScaleValue = scale = make("UiScale")->addComponent<Text>();
  };
  build();
  // The sink refers to the local warnings vector, so it must be removed before the test returns.
  // The presses further down are therefore not recorded.
  setLogSink(nullptr);
  EXPECT_EQ(palette->text, "STANDARD");
  EXPECT_EQ(scale->text, "100 %");
  EXPECT_EQ(Prefs::getInt(Keys::palette), 9) << "nothing saved is lost by looking";
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::uiScale), 3);
  EXPECT_EQ(Prefs::getInt(Keys::routeArrows), 7);
  // Looks for the text anywhere in a line, so whatever the log puts around a message does not
  // matter.
  auto warned = [&](const std::string& what) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(warned("palette 9 is not a choice of this game (0 to 3); using 0"));
  EXPECT_TRUE(warned("uiscale 3 is not a UI scale of this game (1, 1.25 or 1.5); using 1"));
  EXPECT_TRUE(warned("routearrows 7 is not a choice of this game (0 to 1); using 1"));
  // Steps on from the 0 that was shown, not from the saved 9, so the key becomes 1. The UI scale
  // likewise goes from the shown 1 to 1.25 and not on from 3.
  settings->PaletteNext();
  EXPECT_EQ(Prefs::getInt(Keys::palette), 1);
  settings->UiScaleNext();
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::uiScale), 1.25f);
  // The step above left the shared canvas scale at 1.25, and the fixture's TearDown does not reset
  // it.
  Canvas::setUserScale(1);
}

// The volume sliders beside the sound and music switches, heard through the audio service.
struct VolumeTest : SettingsTest {
  // Uses the engine of the base fixture, which is constructed before this member and destroyed
  // after it.
  AudioSystem audio{engine, true, std::string(GS_CONTENT_DIR) + "/sounds.json"};
  Slider *effects = nullptr, *music = nullptr;
  AudioSource* musicChannel = nullptr;

  // May be called twice in one test: the second call makes new sliders and channels while the
  // saved keys stay.
  void buildWithSound() {
    beforeStart = [this] { wireSound(); };
    build();
  }
  void wireSound() {
    auto* sm = make("SoundManager")->addComponent<SoundManager>();
    musicChannel = make("Music")->addComponent<AudioSource>();
    sm->source1 = musicChannel;
    sm->source2 = make("Effects")->addComponent<AudioSource>();
    effects = make("SoundVolume")->addComponent<Slider>();
    music = make("MusicVolume")->addComponent<Slider>();
    // Written to the field before the callbacks are attached, so this starting value cannot be
    // saved as a choice of the player.
    effects->value = music->value = 1;
    settings->sound = sm;
    settings->soundslider = effects;
    settings->musicslider = music;
    // The method is found by its name in a string, so renaming it in GameSettings means changing
    // the string here as well.
    effects->onValueChanged.push_back({&settings->object(), "GameSettings", "SoundVolume", {}});
    music->onValueChanged.push_back({&settings->object(), "GameSettings", "MusicVolume", {}});
  }
  // Reads the mixer instead of the slider or the key, so a test sees the volume that applies to
  // the group.
  float volume(Mixer::Group g) { return audio.mixer().groupVolume(g); }
};

TEST_F(VolumeTest, NeverSetMeansFullVolumeAndNothingIsWritten) {
  buildWithSound();
  // Unlike the switches and the tilt, whose defaults are written on a first run, an untouched
  // volume leaves no key behind.
  EXPECT_FALSE(Prefs::hasKey(Keys::soundVolume));
  EXPECT_FALSE(Prefs::hasKey(Keys::musicVolume));
  EXPECT_FLOAT_EQ(effects->value, 1);
  EXPECT_FLOAT_EQ(volume(Mixer::Group::effects), 1);
  EXPECT_TRUE(musicChannel->music) << "the music channel plays through the music volume";
}

TEST_F(VolumeTest, SlidersSaveAtOnceAreHeardAtOnceAndComeBackNextTime) {
  Prefs::setInt(Keys::music, Keys::switchOff);  // the switch and the slider are independent
  buildWithSound();
  // No dialog method is called after setValue, so saving and the change in the mixer both have to
  // come through the slider's callback.
  effects->setValue(0.4f);
  music->setValue(0.7f);
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::soundVolume), 0.4f);
  EXPECT_FLOAT_EQ(Prefs::getFloat(Keys::musicVolume), 0.7f);
  EXPECT_FLOAT_EQ(volume(Mixer::Group::effects), 0.4f);
  EXPECT_FLOAT_EQ(volume(Mixer::Group::music), 0.7f);
  EXPECT_EQ(Prefs::getInt(Keys::music), Keys::switchOff);
  // A saved value out of range (an edited store) is heard clamped.
  Prefs::setFloat(Keys::musicVolume, 3);
  // The new sliders start at 1 in wireSound(), so the 0.4 expected below can only come from the
  // saved key. The music volume of 3 is held at 1.
  buildWithSound();
  EXPECT_FLOAT_EQ(effects->value, 0.4f);
  EXPECT_FLOAT_EQ(volume(Mixer::Group::music), 1);
}

}  // namespace
}  // namespace gs::test
