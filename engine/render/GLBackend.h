#pragma once

#include "engine/render/GLContext.h"
#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

// OpenGL 3.3 core backend. Every view renders into an offscreen frame buffer (multisampled when
// asked), which is then shown in the window and kept for ReadPixels, so screenshots and the window
// see the same image.
class GLBackend final : public RenderBackend {
public:
    GLBackend(std::unique_ptr<GLContext> context, const RendererSettings& settings);
    ~GLBackend() override;

    // Checks the GL version and makes the frame buffers. False with a reason.
    bool Init(std::string& error);

    const char* Name() const override { return "opengl"; }
    bool HasWindow() const override { return m_context->HasWindow(); }
    glm::ivec2 DrawableSize() const override { return m_size; }
    glm::ivec2 WindowSize() const override { return m_context->WindowSize(); }
    bool ReadPixels(Image& out, std::string& error) override;
    std::string PrepareShader(const Shader& shader) override;

    // "330 core" on desktop; the same sources compile as "300 es" where the driver allows (tests).
    // A skinned program also gets "#define SKINNED 1": the vertex stage then moves each vertex with
    // its bone from the frame's palette.
    static std::string VersionedSource(const std::string& body, bool es, bool fragment, bool skinned = false);
    // Compiles a shader as GLSL ES 3.00 when the driver accepts that (ARB_ES3_compatibility);
    // returns "" on success, "unsupported" when the driver cannot, else the log.
    std::string CheckEsCompatibility(const Shader& shader, bool skinned = false);

protected:
    void OnBeginFrame() override;
    void SubmitView(const Batcher& batches, const CameraView& camera, const SceneLighting& lighting) override;
    void SubmitUi(const UiRenderer& ui) override;
    void OnEndFrame() override;

private:
    struct GpuMesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ibo = 0;
        unsigned boneVbo = 0; // skinned meshes: each vertex's bone slot
        int indexCount = 0;
        uint32_t revision = 0; // the mesh's vertices as last uploaded
        uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        uint64_t lastUsed = 0;
    };
    struct GpuProgram {
        unsigned program = 0;
        bool failed = false;
        std::string error;
        int viewProjection = -1;
        int cameraPosition = -1;
        int sunDirection = -1;
        int sunColor = -1;
        int ambient = -1;
        int fogColor = -1;
        int fogDensity = -1;
        int bones = -1;
        std::unordered_map<int, int> properties; // property id -> uniform location (-1 when absent)
    };

    GpuMesh& MeshFor(const Mesh& mesh);
    unsigned TextureFor(const Texture& texture);
    GpuProgram& ProgramFor(const Shader& shader, bool skinned = false);
    std::string LoadProgram(const Shader& shader, bool skinned, GpuProgram& program);
    std::string Build(const Shader& shader, bool es, bool skinned, unsigned& program);
    void UploadBones(const RenderQueue& queue);
    void UploadBoneRows(const glm::mat4* bones, int first, int count);
    void ApplyMaterial(GpuProgram& program, const Material& material);
    void CreateTargets(glm::ivec2 size);
    void DestroyTargets();
    void EvictUnused();

    std::unique_ptr<GLContext> m_context;
    RendererSettings m_settings;
    glm::ivec2 m_size{0};
    int m_samples = 0;
    unsigned m_msFbo = 0;
    unsigned m_msColor = 0;
    unsigned m_msDepth = 0;
    unsigned m_fbo = 0; // resolved frame
    unsigned m_color = 0;
    unsigned m_depth = 0;
    unsigned m_instanceVbo = 0;
    size_t m_instanceCapacity = 0;
    unsigned m_whiteTexture = 0;
    // The frame's bone palette: four RGBA32F texels (matrix columns) per bone, kBonesPerRow a row.
    unsigned m_boneTexture = 0;
    int m_boneRows = 0;
    uint64_t m_bonesFrame = 0;
    uint64_t m_frame = 0;
    // Screen-space UI: one stream buffer, the "ui" shader loaded on first use.
    unsigned m_uiVao = 0;
    unsigned m_uiVbo = 0;
    size_t m_uiCapacity = 0;
    ShaderPtr m_uiShader;
    bool m_uiShaderTried = false;
    bool m_frameDrawn = false;
    std::unordered_map<uint32_t, GpuMesh> m_meshes;
    std::unordered_map<uint32_t, GpuTexture> m_textures;
    std::unordered_map<uint64_t, GpuProgram> m_programs; // shader id x 2 + skinned
};

} // namespace engine
