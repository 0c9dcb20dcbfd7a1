#pragma once

#include <filesystem>
#include <string>

namespace engine {

enum class RendererKind {
    OpenGL, // SDL2 window (or an offscreen context) with GL 3.3 core
    Null,   // no window, no GPU; the same culling and batching
};

struct RendererSettings {
    RendererKind kind = RendererKind::OpenGL;
    // Window size in screen points; also the frame size of an offscreen context. Portrait by default.
    int width = 540;
    int height = 960;
    std::string title = "Rookmarch";
    // No window on screen: an EGL surfaceless context when the build has EGL, else a hidden SDL window.
    bool offscreen = false;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    // Multisampling of the frame buffer; 0 or 1 turns it off.
    int msaaSamples = 4;
    // Asset root holding shaders/; the built-in shaders are compiled at creation, so a broken
    // one fails here rather than as a black window later.
    std::filesystem::path assetsDir;
};

} // namespace engine
