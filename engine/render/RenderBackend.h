#pragma once

#include "engine/render/Batcher.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Image.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Shader.h"
#include "engine/render/UiRenderer.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {

// The device the render system draws through: the OpenGL backend or the null backend.
// Both run the same culling and batching, so headless runs count the same draw calls.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual const char* Name() const = 0;
    // True when there is a window on screen.
    virtual bool HasWindow() const = 0;
    // Size of the frame in pixels (the drawable, which differs from window points on high-DPI screens).
    virtual glm::ivec2 DrawableSize() const = 0;
    // Window size in screen points (equals DrawableSize without a window).
    virtual glm::ivec2 WindowSize() const { return DrawableSize(); }

    // Starts a frame: clears the counters and follows window resizes.
    void BeginFrame();
    // Culls, batches and draws one camera's view of the queue.
    void DrawView(const RenderQueue& queue, const CameraView& camera, const SceneLighting& lighting);
    // Draws the screen-space UI over the views drawn so far (call after the last DrawView).
    void DrawUi(const UiDrawList& list);
    // Finishes the frame and shows it in the window, if any.
    void EndFrame();

    // The font UI text is drawn with; UiFont::Default() unless set (tests). Not owned.
    void SetUiFont(UiFont* font) { m_uiFont = font; }
    // The bold face; UiFont::DefaultBold() unless set, or the UI font when only that was set (tests).
    void SetUiBoldFont(UiFont* font) { m_uiBoldFont = font; }

    // Copies the last finished frame into `out` (top row first). False with a reason when there are no pixels.
    virtual bool ReadPixels(Image& out, std::string& error) = 0;

    // Compiles and links a shader now. Returns an empty string, or the error with the driver's log.
    virtual std::string PrepareShader(const Shader& shader) = 0;

    // Set when something failed mid-run that the program cannot go on from (a shader that
    // does not compile). The app reports it and exits non-zero.
    const std::string& FatalError() const { return m_fatalError; }

    // Counters of the last finished frame.
    const FrameStats& Stats() const { return m_lastStats; }
    // Counters of the frame being built.
    const FrameStats& CurrentStats() const { return m_stats; }

protected:
    virtual void OnBeginFrame() {}
    virtual void SubmitView(const Batcher& batches, const CameraView& camera, const SceneLighting& lighting) = 0;
    virtual void OnEndFrame() {}
    // Draws the UI triangles; the null backend only counts.
    virtual void SubmitUi(const UiRenderer& ui) = 0;
    void SetFatalError(std::string error) {
        if (m_fatalError.empty()) {
            m_fatalError = std::move(error);
        }
    }
    FrameStats m_stats;

private:
    Batcher m_batcher;
    UiRenderer m_ui;
    UiFont* m_uiFont = nullptr;
    UiFont* m_uiBoldFont = nullptr;
    FrameStats m_lastStats;
    std::string m_fatalError;
};

} // namespace engine
