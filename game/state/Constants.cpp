/*
 * Clears the shared flags and the driving score when the scene starts, because static values would
 * otherwise carry over from the previous run.
 */
#include "game/state/Constants.h"

#include "game/state/DrivingScore.h"

GS_REGISTER(Constants)

void Constants::reflect(gs::Reflector<Constants>& r) {
  r.global("LevelOver", &LevelOver)
      .global("starttime", &starttime)
      .global("tiltcontrol", &tiltcontrol)
      .global("steercontrol", &steercontrol);
}

void Constants::start() {
  LevelOver = false;
  starttime = false;
  tiltcontrol = false;
  steercontrol = false;
  DrivingScore::reset();
}
