#pragma once

#include "engine/core/ListenerList.h"

// A parameterless event of the touch field, with the listener rules of engine::ListenerList.
using TouchFieldEvent = engine::ListenerList<>;
