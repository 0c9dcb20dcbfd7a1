/*
 * Registers RectMask under its name, with no fields to load.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/Reflect.h"

ENGINE_REGISTER_COMPONENT(engine::RectMask, "engine.RectMask", engine::Component) {}
