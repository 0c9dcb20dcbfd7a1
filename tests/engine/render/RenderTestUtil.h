#pragma once

#include "engine/render/RendererFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace engine::test {

inline std::filesystem::path AssetsDir() {
    return std::filesystem::path(ROOKMARCH_SOURCE_DIR) / "assets";
}

// An offscreen GL renderer (EGL surfaceless, else a hidden window under Xvfb), or null with the reason.
inline std::unique_ptr<RenderBackend> OffscreenGL(int width, int height, std::string& why) {
    RendererSettings s;
    s.width = width;
    s.height = height;
    s.offscreen = true;
    s.msaaSamples = 0;
    s.assetsDir = AssetsDir();
    RendererResult r = CreateRenderer(s);
    why = r.error;
    return std::move(r.backend);
}

} // namespace engine::test

// Skips the test when no GL context can be had (no display and no EGL).
#define ROOKMARCH_REQUIRE_GL(var, w, h)                                   \
    std::string var##_why;                                                \
    auto var = ::engine::test::OffscreenGL((w), (h), var##_why);          \
    if (!var) {                                                           \
        GTEST_SKIP() << "no GL context: " << var##_why;                   \
    }
