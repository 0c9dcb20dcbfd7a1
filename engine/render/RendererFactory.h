#pragma once

#include "engine/render/RenderBackend.h"
#include "engine/render/RendererSettings.h"

#include <memory>
#include <string>

namespace engine {

struct RendererResult {
    std::unique_ptr<RenderBackend> backend;
    std::string error; // set when backend is null: one clear sentence, with the driver's log for shaders
    explicit operator bool() const { return backend != nullptr; }
};

// Makes the backend the settings ask for and compiles the built-in shaders from
// settings.assetsDir/shaders. OpenGL with offscreen tries EGL surfaceless first (no display
// needed), then a hidden SDL window. Never exits or throws for a missing display or driver.
RendererResult CreateRenderer(const RendererSettings& settings);

} // namespace engine
