#pragma once
// Everything a component needs from the engine core.
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflect.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"
