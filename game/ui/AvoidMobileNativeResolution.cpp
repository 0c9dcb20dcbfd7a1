/*
 * Runs once, at start: reads the screen size, scales both sides by the same factor and asks the
 * engine for the result.
 */
#include "game/ui/AvoidMobileNativeResolution.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Screen.h"

void AvoidMobileNativeResolution::Start() {
    originWidth = engine::Screen::width();
    originHeight = engine::Screen::height();
    // Floating point, truncated toward zero.
    targetWidth = static_cast<int>(overideScale * static_cast<float>(originWidth));
    // With a factor of 0.75, a height of 1081 gives 810.75 and is asked for as 810.
    targetHeight = static_cast<int>(overideScale * static_cast<float>(originHeight));
    engine::Screen::SetResolution(targetWidth, targetHeight, fullScreen, perfectFps);
}

ENGINE_REGISTER_COMPONENT(AvoidMobileNativeResolution, "AvoidMobileNativeResolution", engine::Behaviour) {
    t.Field("overideScale", &AvoidMobileNativeResolution::overideScale);
    t.Field("perfectFps", &AvoidMobileNativeResolution::perfectFps);
    t.Field("fullScreen", &AvoidMobileNativeResolution::fullScreen);
}
