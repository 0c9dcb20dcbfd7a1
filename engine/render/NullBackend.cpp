/*
 * Draws nothing: it adds the number of batches to the draw call count and answers every pixel read
 * with an error.
 */
#include "engine/render/NullBackend.h"

namespace engine {

bool NullBackend::ReadPixels(Image& out, std::string& error) {
    out = Image{};
    error = "the null renderer draws no pixels; run without --headless to take screenshots";
    return false;
}

void NullBackend::SubmitView(const Batcher& batches, const CameraView&, const SceneLighting&) {
    m_stats.drawCalls += static_cast<uint32_t>(batches.Batches().size());
}

} // namespace engine
