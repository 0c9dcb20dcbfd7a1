#include "engine/ui/BrowserInput.h"

#ifdef __EMSCRIPTEN__

#include "engine/core/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

// CSS pixels from the canvas's top-left to the game's pixels from the bottom-left.
Vec2 FromCanvas(double x, double y) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const float sx = cssW > 0 ? static_cast<float>(Screen::width() / cssW) : 1.0f;
    const float sy = cssH > 0 ? static_cast<float>(Screen::height() / cssH) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = FromCanvas(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        const int id = static_cast<int>(t.identifier);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: Input::FeedTouchDown(id, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: Input::FeedTouchMove(id, p); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: Input::FeedTouchUp(id, p); break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL: Input::FeedTouchUp(id, p, true); break;
            default: break;
        }
    }
    return EM_TRUE;  // no scrolling, zooming, nor the mouse events a browser makes of a touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Input::FeedMouseMove(FromCanvas(static_cast<double>(e->targetX), static_cast<double>(e->targetY)));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
        const int button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
        if (button >= 0) Input::FeedMouseButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    }
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat || std::string_view(e->code) != "Space") return EM_FALSE;
    Input::FeedButton("Jump", type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Engine::Get().SetApplicationPaused(e->hidden != 0);
    return EM_FALSE;
}

// Hands the page's events to the handlers above, or (off) back to the browser.
void Listen(bool on) {
    const em_touch_callback_func touch = on ? OnTouch : nullptr;
    const em_mouse_callback_func mouse = on ? OnMouse : nullptr;
    const em_key_callback_func key = on ? OnKey : nullptr;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, touch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, touch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, touch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, mouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on ? OnVisibility : nullptr);
}

}  // namespace

BrowserInput::BrowserInput() { Listen(true); }

BrowserInput::~BrowserInput() { Listen(false); }

void BrowserInput::Input() {
    // The game's screen is the canvas's CSS box times the pixel ratio, the size the renderer keeps
    // the canvas's drawing buffer at (WebGLContext.cpp).
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    const int w = static_cast<int>(std::lround(cssW * ratio));
    const int h = static_cast<int>(std::lround(cssH * ratio));
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::Set(w, h, Screen::dpi());
}

}  // namespace engine

#else

namespace engine {
// The desktop reads its window through SDL (SdlInput.h); nothing of this is built there.
BrowserInput::BrowserInput() = default;
BrowserInput::~BrowserInput() = default;
void BrowserInput::Input() {}
}  // namespace engine

#endif  // __EMSCRIPTEN__
