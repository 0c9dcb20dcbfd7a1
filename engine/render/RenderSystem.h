#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderQueue.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;

// Plugs rendering into the frame: simulates particles in the animate phase; in the render
// phase gathers every enabled renderer on an active object and draws it through each camera.
class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    const char* SystemName() const override { return "render"; }
    void Animate(float dt) override;
    void Render() override;
    void OnSceneUnloading(Scene& scene) override;

    RenderBackend& backend() { return *backend_; }
    // Counters of the last rendered frame: draw calls, batches, culled objects, ...
    const FrameStats& stats() const { return backend_->Stats(); }
    // Frames rendered so far.
    int frameCount() const { return frame_; }

    // Writes the frame with this number (1 = the first rendered) to a PNG.
    void RequestScreenshot(std::filesystem::path file, int atFrame);
    bool screenshotTaken() const { return screenshotTaken_; }
    // Offscreen pictures only: frames are counted and their UI built, but drawn only when captured.
    // A picture of a moment late in a run then costs one drawn frame, not hundreds.
    bool drawOnlyScreenshots = false;
    // Why the screenshot failed, or "".
    const std::string& screenshotError() const { return screenshotError_; }

    // Why rendering cannot go on (a shader that failed to compile), or "".
    const std::string& fatalError() const { return backend_->FatalError(); }

    // The installed system, or null.
    static RenderSystem* Instance();

private:
    void Capture();

    std::unique_ptr<RenderBackend> backend_;
    RenderQueue queue_;
    std::vector<Camera*> cameras_;
    int frame_ = 0;
    std::filesystem::path screenshotFile_;
    int screenshotFrame_ = -1;
    bool screenshotTaken_ = false;
    std::string screenshotError_;
    bool warnedNoCamera_ = false;
};

} // namespace engine
