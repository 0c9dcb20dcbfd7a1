#pragma once

#include "engine/render/RenderBackend.h"

namespace engine {

// No window, no GPU: culls and batches like the GL backend and counts one draw call per batch.
class NullBackend final : public RenderBackend {
public:
    explicit NullBackend(glm::ivec2 size = {540, 960}) : m_size(size) {}

    const char* Name() const override { return "null"; }
    bool HasWindow() const override { return false; }
    glm::ivec2 DrawableSize() const override { return m_size; }
    bool ReadPixels(Image& out, std::string& error) override;
    std::string PrepareShader(const Shader&) override { return {}; }

protected:
    void SubmitView(const Batcher& batches, const CameraView& camera, const SceneLighting& lighting) override;
    void SubmitUi(const UiRenderer&) override {} // counted by the base, like the GL backend

private:
    glm::ivec2 m_size;
};

} // namespace engine
