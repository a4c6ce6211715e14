#pragma once
// Every saved key the game reads or writes, and the stored values that carry a meaning.
#include <string>

namespace Keys {

inline constexpr const char* levelNo = "levelno";  // int, career level 1..15 to play
inline constexpr const char* cash = "cash";        // int, the player's balance
inline constexpr const char* vehicle = "vehicle";  // int, the chosen bus's index
inline constexpr const char* sounds = "sounds";    // int, switchOn / switchOff
inline constexpr const char* music = "music";      // int, switchOn / switchOff
// float 0..1, the loudness of effects and music while they are on; 1 when never set.
inline constexpr const char* soundVolume = "soundvolume";
inline constexpr const char* musicVolume = "musicvolume";
inline constexpr const char* tiltSens = "tiltsens";  // float, tilt steering multiplier, 1.0 by default
inline constexpr const char* transmission = "transmission";  // int, automatic / manual
inline constexpr const char* shadows = "shadows";            // int, switchOn / switchOff
// float, the 3D view's resolution: 0 (or missing) automatic, else 0.25..1 of the window's.
inline constexpr const char* renderScale = "renderscale";
// Driver aids and accessibility.
inline constexpr const char* routeArrows =
    "routearrows";  // int, 1 (default) shows the turns on the road, 0 not
// int, the route line's and bay markers' colours: 0 the game's own, 1..3 safe for protan, deutan, tritan.
inline constexpr const char* palette = "palette";
inline constexpr const char* uiScale =
    "uiscale";  // float, the HUD's, dialogs' and menus' size: 1, 1.25 or 1.5
inline constexpr const char* mirrors = "mirrors";  // int, 1 (default) the mirrors are shown, 0 not
inline constexpr const char* rateUsCounter = "rateuscounter";  // int, 0 or 1, rateUsNever stops counting
inline constexpr const char* gdpr = "GDPR";                    // int, written 0 once, read by nobody
inline constexpr const char* unlockLevelPrefix = "unlocklevelno";
inline constexpr const char* starsPrefix = "stars";        // int 0..3 per level, 0 = never completed
inline constexpr const char* bestTimePrefix = "besttime";  // float seconds per level, the fastest completion

// The unlock key of career level n (1..15): "unlocklevelno" + n in plain decimal, e.g. "unlocklevelno2".
std::string unlockLevel(int n);
// The best stars and time keys of career level n: "stars2", "besttime2".
std::string stars(int n);
std::string bestTime(int n);
// Level n's saved best stars, 0..3 (0: never completed). A saved value out of that range is
// reported once a run in a log line naming the key and read as 0.
int savedStars(int n);
// Level n's saved best time in seconds, 0 when none. A saved time that is not a positive finite
// number is reported once a run in a log line naming the key and read as none.
float savedBestTime(int n);
// The saved render scale, also when it was written as a whole number ("--set-pref renderscale=1").
float savedRenderScale();
// The saved tilt multiplier, also when written as a whole number ("--set-pref tiltsens=2"); 0 when
// never set (the settings screen writes its 1 on first showing).
float savedTiltSens();
// The saved transmission: manual only when "transmission" says so, automatic otherwise (missing
// or unknown), as the settings screen shows it.
int savedTransmission();
// The saved aids: a value out of range is reported (a warning naming the key and its value) and
// read as the default, and stays saved as it is.
bool savedRouteArrows();
int savedPalette();
float savedUiScale();
bool savedMirrors();
inline constexpr int palettes = 4;  // 0 the game's own, then protan, deutan, tritan
inline constexpr float uiScales[] = {1.0f, 1.25f, 1.5f};
// The saved career level, 1..15: any other value plays, reports and advances level 1.
int savedLevel();

inline constexpr int careerLevels = 15;
inline constexpr int maxStars = 3;
inline constexpr int unlocked = 1;  // any other value of an unlock key means locked
// "sounds", "music" and "shadows" are inverted switches: 1 means off.
inline constexpr int switchOn = 0;
inline constexpr int switchOff = 1;
inline constexpr int automatic = 1;
inline constexpr int manual = 2;
inline constexpr int rateUsNever = -1;

}  // namespace Keys
