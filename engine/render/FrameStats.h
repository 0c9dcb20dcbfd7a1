#pragma once

#include <cstdint>

namespace engine {

// Counters of the last finished frame (all cameras).
struct FrameStats {
    uint32_t drawCalls = 0;      // instanced draws issued (one per batch)
    uint32_t batches = 0;        // same as drawCalls on GL; counted the same way by the null backend
    uint32_t submitted = 0;      // draw items handed in
    uint32_t visible = 0;        // items left after frustum culling
    uint32_t culled = 0;         // items outside the view
    uint32_t instances = 0;      // instances drawn (equals visible)
    uint64_t triangles = 0;      // triangles drawn
    uint32_t cameras = 0;        // views rendered
    uint32_t uiQuads = 0;        // UI image quads drawn
    uint32_t uiGlyphs = 0;       // UI glyphs drawn
    uint32_t uiDrawCalls = 0;    // UI draws (one per run of commands sharing a texture)
};

} // namespace engine
