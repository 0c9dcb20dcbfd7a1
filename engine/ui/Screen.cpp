/*
 * Keeps the reported screen size and the resolution the game asked for as separate static state,
 * so a request never changes width() or height() by itself.
 */
#include "engine/ui/Screen.h"

#include "engine/core/Log.h"

namespace engine {

int Screen::width_ = 1080;
int Screen::height_ = 1920;
float Screen::dpi_ = 440.0f;
Screen::Resolution Screen::requested_;

void Screen::Set(int width, int height, float dpi) {
    if (width < 1 || height < 1) {
        Log::Warn("screen size {}x{} ignored: both sides must be at least one pixel", width, height);
        return;
    }
    width_ = width;
    height_ = height;
    // A dpi of zero or less keeps the previous value, while the new size still applies.
    if (dpi > 0) dpi_ = dpi;
}

void Screen::ResetToDefaults() {
    width_ = 1080;
    height_ = 1920;
    dpi_ = 440.0f;
    requested_ = Resolution{};
}

void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
    if (width < 1 || height < 1) {
        Log::Warn("resolution {}x{} ignored: both sides must be at least one pixel", width, height);
        return;
    }
    // Each accepted request replaces the whole previous one.
    requested_ = Resolution{width, height, fullScreen, preferredRefreshRate};
    Log::Debug("resolution {}x{} at {} Hz asked for", width, height, preferredRefreshRate);
}

}  // namespace engine
