/*
 * Translates desktop SDL events into calls on Input, which queues them until its next NewFrame.
 * FeedSdlEvent picks the case by event type, and the small helpers flip coordinates to a
 * bottom-left origin and map buttons and keys. Nothing is stored here, but positions depend on the
 * Screen size at the moment of the call.
 */
#include "engine/ui/SdlInput.h"

// The desktop's; the browser's input is BrowserInput.cpp.
#ifndef __EMSCRIPTEN__

#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"

#include <SDL.h>

namespace engine {

namespace {

// SDL gives window coordinates from the top-left; the game uses pixels from the bottom-left.
Vec2 FromWindow(int x, int y) { return {static_cast<float>(x), static_cast<float>(Screen::height() - y)}; }
// SDL finger coordinates are fractions of the window with y down: on a 1080 x 1920 screen (0.25,
// 0.25) becomes (270, 1440).
Vec2 FromNormalised(float x, float y) {
    return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
}

// SDL numbers middle 2 and right 3, so subtracting one would swap them; other buttons give -1.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

const char* ButtonForKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE: return "Jump";
    default: return nullptr;
    }
}

}  // namespace

bool FeedSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_FINGERDOWN:
        Input::FeedTouchDown(static_cast<int>(e.tfinger.fingerId), FromNormalised(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERMOTION:
        Input::FeedTouchMove(static_cast<int>(e.tfinger.fingerId), FromNormalised(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERUP:
        Input::FeedTouchUp(static_cast<int>(e.tfinger.fingerId), FromNormalised(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        Input::FeedMouseMove(FromWindow(e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        const int b = MouseButtonIndex(e.button.button);
        if (b < 0) return true;
        // Position goes first, so the button change is applied where the click happened.
        Input::FeedMouseMove(FromWindow(e.button.x, e.button.y));
        Input::FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const char* name = ButtonForKey(e.key.keysym.sym)) {
            // Auto-repeat sends further key-downs while held; only the first counts.
            if (e.key.repeat) return true;
            Input::FeedButton(name, e.type == SDL_KEYDOWN);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace engine

#endif  // !__EMSCRIPTEN__
