#include "game/frontend/ModeSelection.h"

GS_REGISTER(ModeSelection)
