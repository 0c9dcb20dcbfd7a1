#include "engine/render/RenderBackend.h"

namespace engine {

void RenderBackend::BeginFrame() {
    m_stats = FrameStats{};
    OnBeginFrame();
}

void RenderBackend::DrawView(const RenderQueue& queue, const CameraView& camera, const SceneLighting& lighting) {
    m_batcher.Build(queue, camera, m_stats);
    ++m_stats.cameras;
    SubmitView(m_batcher, camera, lighting);
}

void RenderBackend::EndFrame() {
    OnEndFrame();
    m_lastStats = m_stats;
}

} // namespace engine
