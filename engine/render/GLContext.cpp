#include "engine/render/GLContext.h"

// The desktop's contexts; the browser's is in WebGLContext.cpp.
#ifndef __EMSCRIPTEN__

#include <SDL.h>
#include <epoxy/gl.h>

#ifdef ROOKMARCH_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <fmt/format.h>

namespace engine {

namespace {

// What the contexts share and leave behind for the next one. Terminating the display unloads the
// driver, which the next renderer (tests make many) would load again, so it stays up between
// contexts and ReleaseGraphics ends it, at the latest at exit.
struct SharedGraphics {
    int liveContexts = 0;
    bool sdlVideo = false;   // this file's hold on SDL's video subsystem
    bool atExit = false;     // ReleaseGraphics is registered with std::atexit
#ifdef ROOKMARCH_HAVE_EGL
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;  // initialised, shared by every EGL context
#endif
};

SharedGraphics& Shared() {
    static SharedGraphics shared;
    return shared;
}

// Registered after the driver has started, so it runs before the driver's own exit handlers
// (they run in the reverse order of registration) and before the leak checker's.
void ReleaseAtExit() {
    SharedGraphics& g = Shared();
    if (g.atExit) return;
    g.atExit = true;
    std::atexit([] { ReleaseGraphics(); });
}

class SdlGLContext final : public GLContext {
public:
    SdlGLContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {
        ++Shared().liveContexts;
    }
    ~SdlGLContext() override {
        SDL_GL_DeleteContext(m_context);
        SDL_DestroyWindow(m_window);
        --Shared().liveContexts;
        // Video stays initialised so the GL library stays loaded for the next window.
    }
    bool HasWindow() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN) == 0; }
    glm::ivec2 DrawableSize() const override {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        return {w, h};
    }
    glm::ivec2 WindowSize() const override {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        return {w, h};
    }
    void Swap() override { SDL_GL_SwapWindow(m_window); }
    const char* Kind() const override { return "SDL window"; }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

} // namespace

std::unique_ptr<GLContext> CreateSdlGLContext(const RendererSettings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = fmt::format("no display: SDL could not start video ({}). "
                            "Run with --headless, or under xvfb-run.", SDL_GetError());
        return nullptr;
    }
    // SDL falls back to its offscreen driver when there is no display; a player asked for a window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!s.offscreen && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display found (DISPLAY and WAYLAND_DISPLAY lead nowhere). "
                "Run with --headless, or under xvfb-run.";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | (s.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (s.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (s.highDpi) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    SDL_Window* window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                          s.height, flags);
    if (window == nullptr) {
        error = fmt::format("could not open a {}x{} window: {}", s.width, s.height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = fmt::format("this display offers no OpenGL 3.3 core context ({})", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    // One hold on video for all windows: each start above took one more.
    if (Shared().sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Shared().sdlVideo = true;
    ReleaseAtExit();
    return std::make_unique<SdlGLContext>(window, context);
}

#ifdef ROOKMARCH_HAVE_EGL

namespace {

class EglGLContext final : public GLContext {
public:
    EglGLContext(EGLDisplay display, EGLContext context, glm::ivec2 size)
        : m_display(display), m_context(context), m_size(size) {
        ++Shared().liveContexts;
    }
    ~EglGLContext() override {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
        --Shared().liveContexts;
        // The display stays initialised for the next context; ReleaseGraphics terminates it.
    }
    bool HasWindow() const override { return false; }
    glm::ivec2 DrawableSize() const override { return m_size; }
    glm::ivec2 WindowSize() const override { return m_size; }
    void Swap() override {}
    const char* Kind() const override { return "EGL surfaceless"; }

private:
    EGLDisplay m_display;
    EGLContext m_context;
    glm::ivec2 m_size;
};

} // namespace

std::unique_ptr<GLContext> CreateEglGLContext(const RendererSettings& s, std::string& error) {
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExt == nullptr || std::strstr(clientExt, "EGL_MESA_platform_surfaceless") == nullptr) {
        error = "EGL has no surfaceless platform";
        return nullptr;
    }
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) {
        error = "EGL lacks eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = fmt::format("EGL surfaceless display did not start (0x{:x})", eglGetError());
        return nullptr;
    }
    Shared().eglDisplay = display;
    ReleaseAtExit();
    const char* ext = eglQueryString(display, EGL_EXTENSIONS);
    if (ext == nullptr || std::strstr(ext, "EGL_KHR_surfaceless_context") == nullptr ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = "EGL cannot make a desktop GL context without a surface";
        ReleaseGraphics();
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error = fmt::format("EGL offers no OpenGL 3.3 core context (0x{:x})", eglGetError());
        ReleaseGraphics();
        return nullptr;
    }
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        error = fmt::format("EGL context could not be made current (0x{:x})", eglGetError());
        eglDestroyContext(display, context);
        ReleaseGraphics();
        return nullptr;
    }
    return std::make_unique<EglGLContext>(display, context, glm::ivec2(s.width, s.height));
}

#else

// Same signature as the EGL version, so callers build unchanged and take their ordinary failure
// path.
std::unique_ptr<GLContext> CreateEglGLContext(const RendererSettings&, std::string& error) {
    error = "this build has no EGL";
    return nullptr;
}

#endif

namespace {
// Takes one more reference on every shared library now loaded, so ending the display and SDL's
// video does not unload the driver: unloading gains nothing this late, and the leak checker could
// then no longer name the driver's own allocations, which its suppressions list by library.
void KeepLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}
} // namespace

void ReleaseGraphics() {
    SharedGraphics& g = Shared();
    if (g.liveContexts > 0) return;
    bool held = g.sdlVideo;
#ifdef ROOKMARCH_HAVE_EGL
    held = held || g.eglDisplay != EGL_NO_DISPLAY;
#endif
    if (held) KeepLoadedLibraries();
#ifdef ROOKMARCH_HAVE_EGL
    if (g.eglDisplay != EGL_NO_DISPLAY) {
        // Terminating joins the software driver's threads; releasing the thread drops the last
        // context it had current, which the driver would otherwise keep.
        eglMakeCurrent(g.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(g.eglDisplay);
        eglReleaseThread();
        g.eglDisplay = EGL_NO_DISPLAY;
    }
#endif
    if (g.sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g.sdlVideo = false;
    }
}

} // namespace engine

#endif  // !__EMSCRIPTEN__
