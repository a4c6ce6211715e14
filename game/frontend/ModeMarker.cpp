/*
 * Each update shows careerMark or freeMark from the shared ModeSelection::FreeMoode flag.
 */
#include "game/frontend/ModeMarker.h"

#include "game/frontend/ModeSelection.h"

GS_REGISTER(ModeMarker)

void ModeMarker::update() {
  if (careerMark) careerMark->setActive(!ModeSelection::FreeMoode);
  if (freeMark) freeMark->setActive(ModeSelection::FreeMoode);
}
