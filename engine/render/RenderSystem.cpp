#include "engine/render/RenderSystem.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {

namespace {
RenderSystem* g_instance = nullptr;
// Frames between two debug lines of the frame's counters.
constexpr int kStatsLogFrames = 300;
}

RenderSystem* RenderSystem::Instance() {
    return g_instance;
}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
    g_instance = this;
    queue_.Reserve(4096);
    // A crowd's blob shadows and boost trails: about twenty thousand sprites at a thousand members.
    queue_.ReserveSprites(32768, 4096);
}

RenderSystem::~RenderSystem() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void RenderSystem::Animate(float dt) {
    // By index, skipping blanks: a system may deactivate objects while simulating, and one that
    // runs out of particles leaves the list. Idle systems are not in it.
    ParticleSystem::WalkAhead(ParticleSystem::Live(), [dt](ParticleSystem* p) { p->Simulate(dt); });
}

void RenderSystem::Render() {
    // The UI list first: building it lays the canvases out, which input needs whether or not
    // the frame is drawn. The UI system may have been installed after this one (its first canvas
    // came later): make sure this frame's list is built.
    if (UiSystem* ui = Engine::Get().FindSystem<UiSystem>()) {
        ui->BuildFrame();
    }
    const glm::ivec2 size = backend_->DrawableSize();
    const float screenAspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    Camera::SetScreenAspect(screenAspect);
    if (drawOnlyScreenshots && frame_ + 1 != screenshotFrame_) {
        ++frame_;
        return;
    }
    backend_->BeginFrame();

    cameras_.assign(Camera::All().begin(), Camera::All().end());
    // Insertion sort by depth: stable, allocation-free, and there are only a few cameras.
    for (size_t i = 1; i < cameras_.size(); ++i) {
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j) {
            std::swap(cameras_[j], cameras_[j - 1]);
        }
    }

    SceneLighting lighting;
    lighting.fog = RenderSettings::fog;
    lighting.fogColor = RenderSettings::fogColor.ToVec4();
    lighting.fogDensity = RenderSettings::fogDensity;
    lighting.ambient = glm::vec3(RenderSettings::ambientLight.ToVec4());
    if (Light* sun = Light::Sun()) {
        lighting.sunDirection = sun->transform()->forward();
        lighting.sunColor = glm::vec3(sun->color.ToVec4());
        lighting.sunIntensity = sun->intensity;
    } else {
        lighting.sunIntensity = 0.0f; // no light in the scene: ambient only
    }

    if (cameras_.empty()) {
        if (!warnedNoCamera_) {
            Log::Warn("render: the scene has no enabled camera; nothing is drawn");
            warnedNoCamera_ = true;
        }
        CameraView none;
        none.background = lighting.fogColor;
        backend_->DrawView(RenderQueue{}, none, lighting);
    } else {
        warnedNoCamera_ = false;
        Camera* mainCamera = Camera::main();
        queue_.Clear();
        queue_.SetBillboard(mainCamera->transform()->rotation());
        queue_.SetLodOrigin(mainCamera->transform()->position());
        // Bodies skin from the animators' palettes of this frame, uploaded as they are.
        const PosePaletteStore& palettes = AnimationSystem::Palettes();
        queue_.SetSharedBones(palettes.data(), static_cast<uint32_t>(palettes.matrixCount()));
        // By index, skipping blanks: a body taking its gear in (or letting it go) while it collects
        // blanks or adds entries of the list.
        // Each renderer's object asked for a few turns ahead, and its transform once the object
        // is in: a crowd's bodies are a thousand of each, scattered over the heap.
        const std::vector<Renderer*>& active = Renderer::Active();
        Renderer::HoldActive(true);
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < active.size(); ++i) {
            if (i + 2 * kAhead < active.size() && active[i + 2 * kAhead] != nullptr) {
                const char* next = reinterpret_cast<const char*>(active[i + 2 * kAhead]);
                for (int line = 0; line < 4; ++line) Prefetch(next + 64 * line);
            }
            if (i + kAhead < active.size() && active[i + kAhead] != nullptr) {
                const char* t = reinterpret_cast<const char*>(active[i + kAhead]->transform());
                for (int line = 0; line < 3; ++line) Prefetch(t + 64 * line);
            }
            if (Renderer* r = active[i]) {
                r->Collect(queue_);
            }
        }
        Renderer::HoldActive(false);
        // Particle systems are not in that list: only the ones with particles have anything to add.
        ParticleSystem::WalkAhead(ParticleSystem::Live(), [this](ParticleSystem* p) { p->ParticleSystem::Collect(queue_); });
        for (Camera* c : cameras_) {
            backend_->DrawView(queue_, c->View(screenAspect), lighting);
        }
    }
    // Screen-space UI over the 3D views, so it is in the window and in screenshots alike.
    backend_->DrawUi(UiDrawList::Current());
    backend_->EndFrame();
    ++frame_;
    if (frame_ % kStatsLogFrames == 0 && Log::Level() <= LogLevel::Debug) {
        // What a frame asks of the device, from the backend drawing it (--log-level debug).
        const FrameStats& s = backend_->Stats();
        Log::Debug("render: frame {} on {}: {} draw calls, {} triangles, {} instances ({} culled of {}), {} UI draws",
                   frame_, backend_->Name(), s.drawCalls, s.triangles, s.instances, s.culled, s.submitted, s.uiDrawCalls);
    }
    if (frame_ == screenshotFrame_) {
        Capture();
    }
}

void RenderSystem::OnSceneUnloading(Scene&) {
    RenderSettings::ResetToDefaults();
    // The UI list points at the leaving scene's sprites; never draw it again after they are gone.
    UiDrawList::Current().Clear();
}

void RenderSystem::RequestScreenshot(std::filesystem::path file, int atFrame) {
    screenshotFile_ = std::move(file);
    screenshotFrame_ = std::max(atFrame, 1);
    screenshotTaken_ = false;
    screenshotError_.clear();
    if (frame_ >= screenshotFrame_) {
        screenshotFrame_ = frame_ + 1; // already past: take the next one
    }
}

void RenderSystem::Capture() {
    Image img;
    std::string error;
    if (!backend_->ReadPixels(img, error) || !WritePng(screenshotFile_, img, error)) {
        screenshotError_ = "screenshot " + screenshotFile_.string() + ": " + error;
        Log::Error("{}", screenshotError_);
        return;
    }
    screenshotTaken_ = true;
    Log::Info("screenshot of frame {} written to {}", frame_, screenshotFile_.string());
}

} // namespace engine
