#include "engine/render/GLContext.h"

// The browser's context: WebGL 2 on the page's canvas (#canvas), through emscripten's HTML5 API.
#ifdef __EMSCRIPTEN__

#include <emscripten/html5.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's drawing buffer follows its CSS box times the device pixel ratio, so the game draws
// at the phone's full resolution; checked at each size question, i.e. every frame.
glm::ivec2 FitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int curW = 0, curH = 0;
    emscripten_get_canvas_element_size(kCanvas, &curW, &curH);
    if (cssW > 0 && cssH > 0 && (curW != w || curH != h)) emscripten_set_canvas_element_size(kCanvas, w, h);
    emscripten_get_canvas_element_size(kCanvas, &curW, &curH);
    return {curW, curH};
}

class BrowserGLContext final : public GLContext {
public:
    explicit BrowserGLContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) : m_context(context) {}
    ~BrowserGLContext() override { emscripten_webgl_destroy_context(m_context); }
    bool HasWindow() const override { return true; }
    glm::ivec2 DrawableSize() const override { return FitCanvas(); }
    glm::ivec2 WindowSize() const override {
        double w = 0, h = 0;
        emscripten_get_element_css_size(kCanvas, &w, &h);
        return {static_cast<int>(w), static_cast<int>(h)};
    }
    // The browser shows the frame when the animation-frame callback returns.
    void Swap() override {}
    const char* Kind() const override { return "WebGL 2"; }

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context;
};

}  // namespace

std::unique_ptr<GLContext> CreateBrowserGLContext(const RendererSettings& s, std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.stencil = false;
    attrs.antialias = false;  // the engine resolves its own multisampled frame buffer
    // Screenshots read the drawing buffer back after the frame.
    attrs.preserveDrawingBuffer = s.offscreen;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    FitCanvas();
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context <= 0) {
        error = fmt::format("this browser offers no WebGL 2 on the page's canvas (error {})", static_cast<int>(context));
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(context);
        error = "the WebGL 2 context could not be made current";
        return nullptr;
    }
    return std::make_unique<BrowserGLContext>(context);
}

// The page owns its canvas and the browser its GL: nothing outlives the context here.
void ReleaseGraphics() {}

}  // namespace engine

#endif  // __EMSCRIPTEN__
