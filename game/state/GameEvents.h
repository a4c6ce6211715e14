#pragma once
// The game-wide events that folders below game/play listen to. GameControl raises them and gives
// them their names in the gameplay scene (GameControl::BusDoorEvent is busDoorEvent).
#include "platform/core/event.h"

// true = the doors open, false = they close.
inline gs::Event<bool> busDoorEvent;
