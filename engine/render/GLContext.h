#pragma once

#include "engine/render/RendererSettings.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

// A current GL 3.3 core context, with or without a window.
class GLContext {
public:
    virtual ~GLContext() = default;
    virtual bool HasWindow() const = 0;
    virtual glm::ivec2 DrawableSize() const = 0;
    virtual glm::ivec2 WindowSize() const = 0;
    virtual void Swap() = 0;
    virtual const char* Kind() const = 0;
};

// An SDL2 window with a GL context; hidden when settings.offscreen. Null with a reason on failure.
std::unique_ptr<GLContext> CreateSdlGLContext(const RendererSettings& settings, std::string& error);

// A windowless EGL context (Mesa's surfaceless platform): renders to frame buffers only,
// so screenshots work with no display at all. Null with a reason when unavailable.
std::unique_ptr<GLContext> CreateEglGLContext(const RendererSettings& settings, std::string& error);

// Ends what the desktop contexts keep alive from one to the next: the offscreen EGL display (and
// with it the software driver's threads) and SDL's video. Does nothing while a context lives; a
// later context starts them again. The first context registers it to run at exit as well, so a
// process that never calls it (a test) still ends with the display terminated.
void ReleaseGraphics();

// The web build's: a WebGL 2 (OpenGL ES 3.0) context on the page's canvas, sized to the canvas's
// CSS size times the device pixel ratio. Null with a reason when the browser offers no WebGL 2.
std::unique_ptr<GLContext> CreateBrowserGLContext(const RendererSettings& settings, std::string& error);

} // namespace engine
