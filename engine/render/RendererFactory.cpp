/*
 * Turns settings into a ready backend or an error message. The size is checked first, then a
 * context is made for OpenGL, the backend initialised and the built-in shaders compiled. The
 * backend is moved into the result only after the last step succeeds, so an early return leaves it
 * null.
 */
#include "engine/render/RendererFactory.h"

#include "engine/render/GLBackend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderAssets.h"

#include <fmt/format.h>

namespace engine {

namespace {

std::string CompileBuiltins(RenderBackend& backend, const RendererSettings& settings) {
    RenderAssets& assets = RenderAssets::Instance();
    // An empty directory keeps whatever root the shared assets already have. The root must be set
    // before the first GetShader() below.
    if (!settings.assetsDir.empty()) {
        assets.SetRoot(settings.assetsDir);
    }
    for (const std::string& name : RenderAssets::BuiltinShaders()) {
        try {
            std::string err = backend.PrepareShader(*assets.GetShader(name));
            if (!err.empty()) {
                return err;
            }
        } catch (const DataError& e) {
            // Only DataError becomes a message; other exceptions pass through to the caller.
            return fmt::format("built-in shader \"{}\" is missing: {}", name, e.what());
        }
    }
    return {};
}

} // namespace

RendererResult CreateRenderer(const RendererSettings& settings) {
    RendererResult result;
    // Applies to the null backend too. Both ends are allowed: 1 and 16384 pass, 0 and 16385 do
    // not.
    if (settings.width < 1 || settings.height < 1 || settings.width > 16384 || settings.height > 16384) {
        result.error = fmt::format("window size {}x{} is out of range", settings.width, settings.height);
        return result;
    }
    if (settings.kind == RendererKind::Null) {
        auto backend = std::make_unique<NullBackend>(glm::ivec2(settings.width, settings.height));
        result.error = CompileBuiltins(*backend, settings);
        if (result.error.empty()) {
            result.backend = std::move(backend);
        }
        return result;
    }

    std::unique_ptr<GLContext> context;
#ifdef __EMSCRIPTEN__
    context = CreateBrowserGLContext(settings, result.error);
    if (!context) return result;
#else
    std::string eglError;
    if (settings.offscreen) {
        context = CreateEglGLContext(settings, eglError);
    }
    std::string sdlError;
    // Reached directly for a window, or as the fallback when EGL gave no context; if SDL then
    // succeeds, the EGL error is dropped.
    if (!context) {
        context = CreateSdlGLContext(settings, sdlError);
    }
    if (!context) {
        // With both tried, the SDL error leads: "A" from SDL and "B" from EGL give "A (offscreen:
        // B)".
        result.error = eglError.empty() ? sdlError : fmt::format("{} (offscreen: {})", sdlError, eglError);
        return result;
    }
#endif
    auto backend = std::make_unique<GLBackend>(std::move(context), settings);
    std::string error;
    if (!backend->Init(error)) {
        result.error = error;
        return result;
    }
    result.error = CompileBuiltins(*backend, settings);
    if (result.error.empty()) {
        result.backend = std::move(backend);
    }
    return result;
}

} // namespace engine
