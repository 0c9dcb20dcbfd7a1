/*
 * Runs the steps of a frame that do not depend on the device and leaves the drawing to virtual
 * hooks. BeginFrame resets the counters, DrawView and DrawUi add to them while building batches,
 * and EndFrame publishes them.
 */
#include "engine/render/RenderBackend.h"

#include "engine/render/UiFont.h"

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

void RenderBackend::DrawUi(const UiDrawList& list) {
    if (list.Empty()) {
        return;
    }
    // The default font is opened only once some UI asks for it (headless tests without text never read it).
    UiFont* font = m_uiFont;
    UiFont* bold = m_uiBoldFont;
    if (font == nullptr && (!list.texts.empty() || !list.labels.empty())) {
        font = &UiFont::Default();
    }
    if (bold == nullptr) {
        bool anyBold = false;
        for (const UiTextRun& t : list.texts) {
            anyBold = anyBold || t.bold;
        }
        // The default bold face is opened only when a run is bold and no UI font was set;
        // otherwise bold falls back to the regular font.
        bold = anyBold && m_uiFont == nullptr ? &UiFont::DefaultBold() : font;
    }
    m_ui.Build(list, font, bold);
    m_stats.uiQuads += m_ui.QuadCount();
    m_stats.uiGlyphs += m_ui.GlyphCount();
    for (const UiBatch& b : m_ui.Batches()) {
        m_stats.uiDrawCalls += b.vertexCount > 0 ? 1 : 0;
    }
    if (!m_ui.Vertices().empty()) {
        SubmitUi(m_ui);
    }
}

void RenderBackend::EndFrame() {
    OnEndFrame();
    // Copied after the hook, so counts it adds are included.
    m_lastStats = m_stats;
}

} // namespace engine
