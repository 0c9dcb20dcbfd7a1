/*
 * Draws the engine's frames with OpenGL 3.3 core or OpenGL ES into an offscreen frame buffer, then
 * copies the result to the window if there is one. A frame runs from OnBeginFrame through
 * SubmitView for each camera and SubmitUi to OnEndFrame, and ReadPixels takes the finished picture
 * from the offscreen buffer. Meshes, textures and programs are created on first use and cached by
 * id; meshes and textures are stamped with the frame number so that idle ones can be released.
 * Init must succeed before the frame calls, and the GL calls need the context to be current.
 */
#include "engine/render/GLBackend.h"

#include "engine/render/RenderAssets.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Idle meshes and textures are looked for on each 120th frame, so one is released between 601 and
// 720 frames after its last use.
constexpr uint64_t kEvictAfterFrames = 600;

// Attribute slots shared by every shader.
constexpr GLuint kPosition = 0;
constexpr GLuint kNormal = 1;
constexpr GLuint kUV = 2;
constexpr GLuint kModel0 = 3; // 3..6: model matrix columns
constexpr GLuint kColor = 7;
constexpr GLuint kBone = 8;     // skinned meshes: the vertex's bone slot
constexpr GLuint kBoneBase = 9; // per instance: the body's first bone in the palette

// The bone palette texture: as the shaders' BoneMatrix reads it.
constexpr int kBonesPerRow = static_cast<int>(RenderQueue::kBoneRow);
// ApplyMaterial hands out texture units from 1 upwards, so the palette keeps this unit to itself
// only while a shader uses at most six material textures besides "_BaseMap".
constexpr GLint kBoneUnit = 7;

// Gives the two forms of a shader neighbouring keys: id 5 is 10 plain and 11 skinned.
uint64_t ProgramKey(const Shader& shader, bool skinned) {
    return static_cast<uint64_t>(shader.Id()) * 2 + (skinned ? 1 : 0);
}

std::string ShaderLog(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating zero and is 0 when there is no log. At least one
    // byte is kept so the string can be cut at its terminator below.
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(program, len, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns a shader the caller must delete, or 0 with the driver's message in log. On success log
// is left as it was.
GLuint Compile(GLenum stage, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = ShaderLog(s);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Makes no GL calls; the GL objects wait for Init, which can report a failure.
GLBackend::GLBackend(std::unique_ptr<GLContext> context, const RendererSettings& settings)
    : m_context(std::move(context)), m_settings(settings) {}

// The body runs before the members are destroyed, so m_context still exists while the GL objects
// are deleted.
GLBackend::~GLBackend() {
    for (auto& [id, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        if (m.boneVbo != 0) glDeleteBuffers(1, &m.boneVbo);
    }
    for (auto& [id, t] : m_textures) {
        glDeleteTextures(1, &t.id);
    }
    for (auto& [id, p] : m_programs) {
        if (p.program != 0) {
            glDeleteProgram(p.program);
        }
    }
    if (m_whiteTexture != 0) {
        glDeleteTextures(1, &m_whiteTexture);
    }
    if (m_instanceVbo != 0) {
        glDeleteBuffers(1, &m_instanceVbo);
    }
    if (m_boneTexture != 0) {
        glDeleteTextures(1, &m_boneTexture);
    }
    if (m_uiVao != 0) {
        glDeleteVertexArrays(1, &m_uiVao);
        glDeleteBuffers(1, &m_uiVbo);
    }
    DestroyTargets();
}

bool GLBackend::Init(std::string& error) {
    // epoxy packs the version as major * 10 + minor, so 3.1 arrives as 31 and is refused. An ES
    // context skips this check.
    const int version = epoxy_gl_version();
    if (epoxy_is_desktop_gl() && version < 33) {
        error = fmt::format("OpenGL 3.3 core is required; this driver offers {}.{} ({})", version / 10, version % 10,
                            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return false;
    }
    glGenBuffers(1, &m_instanceVbo);
    const uint32_t white = 0xffffffffu;
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // Needed as well as cheap: GL's default minifying filter expects mipmaps, and without them
    // this texture would count as incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Takes the smaller of the wanted and supported counts: 8 wanted where the driver allows 4
    // gives 4. A setting of 1 or less gives 0, and the rest of the code treats anything up to 1 as
    // no multisampling.
    m_samples = m_settings.msaaSamples > 1 ? std::min(m_settings.msaaSamples, static_cast<int>(maxSamples)) : 0;
    CreateTargets(m_context->DrawableSize());
    // Checks the frame buffer CreateTargets left bound: the multisampled one when there is one,
    // otherwise the plain one.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the driver refused the frame buffer";
        return false;
    }
    return true;
}

// Replaces the offscreen buffers with ones of the given size. Each side is raised to at least 1,
// because a minimised window can report 0 and a buffer without area cannot be drawn to.
void GLBackend::CreateTargets(glm::ivec2 size) {
    DestroyTargets();
    m_size = glm::max(size, glm::ivec2(1));
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glGenRenderbuffers(1, &m_color);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_size.x, m_size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_size.x, m_size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // With multisampling the scene is drawn into this second pair of buffers, and OnEndFrame
    // resolves it into m_fbo. Colour and depth need the same sample count for the frame buffer to
    // be complete.
    if (m_samples > 1) {
        glGenFramebuffers(1, &m_msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
        glGenRenderbuffers(1, &m_msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_RGBA8, m_size.x, m_size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msColor);
        glGenRenderbuffers(1, &m_msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH_COMPONENT24, m_size.x, m_size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msDepth);
    }
}

void GLBackend::DestroyTargets() {
    const GLuint fbos[] = {m_fbo, m_msFbo};
    const GLuint rbos[] = {m_color, m_depth, m_msColor, m_msDepth};
    for (GLuint f : fbos) {
        if (f != 0) {
            glDeleteFramebuffers(1, &f);
        }
    }
    for (GLuint r : rbos) {
        if (r != 0) {
            glDeleteRenderbuffers(1, &r);
        }
    }
    // Zeroed handles let CreateTargets call this on each resize, and the destructor once more,
    // without deleting a name twice.
    m_fbo = m_msFbo = m_color = m_depth = m_msColor = m_msDepth = 0;
}

namespace {
// The fog curve every fragment shader shares. The density is the scene's; the curve keeps the
// first 20 m clear (the crowd and the module ahead stay readable on a phone) and closes in
// exponential-squared beyond it.
constexpr const char* kFogCurve =
    "float FogVisibility(float distance, float density) {\n"
    "    float d = max(distance - 20.0, 0.0) * density;\n"
    "    return exp(-d * d);\n"
    "}\n";
} // namespace

// Puts the header in front of a shader's source so that one body serves desktop GL and ES, both
// stages and both forms. GLSL wants #version before anything else, so the body must not carry its
// own.
std::string GLBackend::VersionedSource(const std::string& body, bool es, bool fragment, bool skinned) {
    std::string head = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n#define ROOKMARCH_GLES 1\n"
                          : "#version 330 core\n";
    head += fragment ? "#define FRAGMENT 1\n" : "#define VERTEX 1\n";
    if (skinned) {
        head += "#define SKINNED 1\n";
    }
    // Fragment sources can call FogVisibility without declaring it. At 70 m with a density of
    // 0.02, d = (70 - 20) * 0.02 = 1, which leaves a visibility of about 0.37.
    if (fragment) {
        head += kFogCurve;
    }
    // Keep driver line numbers matching the file.
    head += "#line 1\n";
    return head + body;
}

// Compiles both stages and links them. An empty string means success, with the new program handed
// to the caller to delete; otherwise the text says which step failed and program is 0.
std::string GLBackend::Build(const Shader& shader, bool es, bool skinned, unsigned& program) {
    program = 0;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, VersionedSource(shader.VertexSource(), es, false, skinned), log);
    if (vs == 0) {
        return fmt::format("shader \"{}\"{}: the vertex stage does not compile:\n{}", shader.Name(),
                           skinned ? " (skinned)" : "", log);
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, VersionedSource(shader.FragmentSource(), es, true, skinned), log);
    if (fs == 0) {
        // The vertex stage has already compiled by now and would leak if only the error were
        // returned.
        glDeleteShader(vs);
        return fmt::format("shader \"{}\": the fragment stage does not compile:\n{}", shader.Name(), log);
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program, so nothing
    // else has to remember the two stages.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string err = fmt::format("shader \"{}\" does not link:\n{}", shader.Name(), ProgramLog(p));
        glDeleteProgram(p);
        return err;
    }
    program = p;
    return {};
}

// Builds the shader's ES form on a desktop driver as a trial and throws the program away, leaving
// the cache alone. The result is empty when it builds, "unsupported" when the driver cannot tell,
// and the build error otherwise.
std::string GLBackend::CheckEsCompatibility(const Shader& shader, bool skinned) {
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        return "unsupported";
    }
    unsigned program = 0;
    std::string err = Build(shader, true, skinned, program);
    if (program != 0) {
        glDeleteProgram(program);
    }
    return err;
}

// Fills p and also returns the error. The failure stays recorded in p, so later draws can see it
// without building again.
std::string GLBackend::LoadProgram(const Shader& shader, bool skinned, GpuProgram& p) {
    // An ES context (the browser's WebGL 2) takes the shaders' GLSL ES 3.00 form.
    std::string err = Build(shader, !epoxy_is_desktop_gl(), skinned, p.program);
    if (!err.empty()) {
        p.failed = true;
        p.error = err;
        return err;
    }
    // A uniform the shader lacks, or that its compiler dropped, gets location -1. GL ignores
    // uniform calls on -1, so shaders need not use the whole set.
    p.viewProjection = glGetUniformLocation(p.program, "u_ViewProjection");
    p.cameraPosition = glGetUniformLocation(p.program, "u_CameraPosition");
    p.sunDirection = glGetUniformLocation(p.program, "u_SunDirection");
    p.sunColor = glGetUniformLocation(p.program, "u_SunColor");
    p.ambient = glGetUniformLocation(p.program, "u_Ambient");
    p.fogColor = glGetUniformLocation(p.program, "u_FogColor");
    p.fogDensity = glGetUniformLocation(p.program, "u_FogDensity");
    p.bones = glGetUniformLocation(p.program, "u_Bones");
    if (skinned && p.bones < 0) {
        // A body drawn with a shader that does not skin would show every part at the body's feet.
        glDeleteProgram(p.program);
        // Set to zero so that the destructor and PrepareShader do not delete the program a second
        // time.
        p.program = 0;
        p.failed = true;
        p.error = fmt::format("shader \"{}\" draws a body but does not skin (no u_Bones under SKINNED)", shader.Name());
        return p.error;
    }
    return {};
}

// Builds a program on its first use. Failed builds are cached too, so a broken shader is compiled
// once and not for each batch; PrepareShader is what clears such an entry.
GLBackend::GpuProgram& GLBackend::ProgramFor(const Shader& shader, bool skinned) {
    const uint64_t key = ProgramKey(shader, skinned);
    auto it = m_programs.find(key);
    if (it != m_programs.end()) {
        return it->second;
    }
    GpuProgram& p = m_programs[key];
    LoadProgram(shader, skinned, p);
    return p;
}

// Drops both cached forms and rebuilds the plain one at once, so its errors come back to the
// caller. The skinned form is left for ProgramFor to build when a body first needs it, since a
// shader may have no such form.
std::string GLBackend::PrepareShader(const Shader& shader) {
    for (bool skinned : {false, true}) {
        auto it = m_programs.find(ProgramKey(shader, skinned));
        if (it != m_programs.end()) {
            if (it->second.program != 0) {
                glDeleteProgram(it->second.program);
            }
            m_programs.erase(it);
        }
    }
    return LoadProgram(shader, false, m_programs[ProgramKey(shader, false)]);
}

// Returns the GPU copy of a mesh, uploading it on first use, and stamps it as used this frame. On
// a miss the new vertex array is left bound, and the array buffer binding may change, so callers
// bind what they need afterwards.
GLBackend::GpuMesh& GLBackend::MeshFor(const Mesh& mesh) {
    auto it = m_meshes.find(mesh.Id());
    if (it != m_meshes.end()) {
        it->second.lastUsed = m_frame;
        // Only the vertex buffer is rewritten, and glBufferSubData cannot enlarge it. A new
        // revision therefore has to keep the number of vertices, the indices and the bone slots it
        // was uploaded with.
        if (it->second.revision != mesh.Revision()) {
            // Moved vertices (a decal ring painted since): the same buffer, new contents.
            glBindBuffer(GL_ARRAY_BUFFER, it->second.vbo);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(Vertex)),
                            mesh.Vertices().data());
            it->second.revision = mesh.Revision();
        }
        return it->second;
    }
    GpuMesh& g = m_meshes[mesh.Id()];
    g.lastUsed = m_frame;
    g.revision = mesh.Revision();
    g.indexCount = static_cast<int>(mesh.Indices().size());
    glGenVertexArrays(1, &g.vao);
    // Bound before the buffers because the vertex array records the attribute layout and the index
    // buffer. SubmitView can then draw without binding the index buffer again.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(Vertex)),
                 mesh.Vertices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(kUV);
    glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    // Slots 3 to 7, the four matrix columns and the colour, advance once per instance. Their
    // pointers are set at each draw, because the offset depends on where the batch starts in the
    // shared instance buffer.
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(kModel0 + i);
        glVertexAttribDivisor(kModel0 + i, 1);
    }
    // Adds a separate stream with one float per vertex, so Bones() must be as long as the vertex
    // list. A non-zero boneVbo later tells SubmitView to supply the per-instance bone base as
    // well.
    if (mesh.Skinned()) {
        glGenBuffers(1, &g.boneVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.boneVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Bones().size() * sizeof(float)), mesh.Bones().data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(kBone);
        glVertexAttribPointer(kBone, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
        glEnableVertexAttribArray(kBoneBase);
        glVertexAttribDivisor(kBoneBase, 1);
    }
    return g;
}

// Uploads a texture on first use and returns its GL name. A hit binds nothing and a miss binds to
// whichever unit is active, so callers select the unit first and bind the returned name
// themselves. Pixels are read at upload only; a cached entry is not compared with the texture
// again.
unsigned GLBackend::TextureFor(const Texture& texture) {
    auto it = m_textures.find(texture.Id());
    if (it != m_textures.end()) {
        it->second.lastUsed = m_frame;
        return it->second.id;
    }
    GpuTexture& t = m_textures[texture.Id()];
    t.lastUsed = m_frame;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Image rows run top-down; GL's t axis runs bottom-up, so v = 0 samples the top row. UVs follow that.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.Pixels().pixels.data());
    const bool nearest = texture.Filter() == TextureFilter::Nearest;
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture.Wrap() == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t.id;
}

// Sets the material's uniforms, textures, blending and culling. The program must already be in
// use, since glUniform calls act on the current program.
void GLBackend::ApplyMaterial(GpuProgram& program, const Material& material) {
    auto location = [&](int id) {
        auto it = program.properties.find(id);
        if (it != program.properties.end()) {
            return it->second;
        }
        // The answer is kept even when it is -1, so a property the shader does not have costs one
        // lookup per program.
        int loc = glGetUniformLocation(program.program, Shader::PropertyName(id).c_str());
        program.properties.emplace(id, loc);
        return loc;
    };
    // "_BaseMap" is always unit 0, white when the material has none; other textures follow.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    const int baseMap = location(ShaderProperties::BaseMap());
    if (baseMap >= 0) {
        glUniform1i(baseMap, 0);
    }
    int unit = 1;
    for (const Material::Property& p : material.Properties()) {
        if (p.id == ShaderProperties::BaseColor()) {
            continue; // arrives per instance
        }
        const int loc = location(p.id);
        // Skipped before a unit is taken, so textures the shader ignores do not use up units.
        if (loc < 0) {
            continue;
        }
        switch (p.type) {
        case Material::PropertyType::Float:
            glUniform1f(loc, p.value.x);
            break;
        case Material::PropertyType::Color:
            glUniform4fv(loc, 1, glm::value_ptr(p.value));
            break;
        case Material::PropertyType::Texture: {
            // The base map keeps unit 0 wherever it stands in the list: a base map and two more
            // textures take units 0, 1 and 2.
            const int u = p.id == ShaderProperties::BaseMap() ? 0 : unit++;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            glBindTexture(GL_TEXTURE_2D, p.texture ? TextureFor(*p.texture) : m_whiteTexture);
            glUniform1i(loc, u);
            break;
        }
        }
    }
    switch (material.Blend()) {
    // Each case sets both states in full, because the previous material may have left blending on
    // and depth writes off.
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        break;
    // Colour blends; the frame's alpha only ever grows, so a screenshot stays opaque where the
    // scene is (smoke over the ground must not punch see-through holes into the picture).
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Smoke of alpha 0.5 over an opaque pixel gives 0.5 + 1 * (1 - 0.5) = 1. Using the colour
        // factors for alpha as well would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still hidden by nearer solid ones, but writing no depth keeps them
        // from hiding each other.
        glDepthMask(GL_FALSE);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        // Adds the colour scaled by its own alpha and leaves the frame's alpha as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
    static const int doubleSided = Shader::PropertyToID("_DoubleSided");
    if (material.GetFloat(doubleSided) > 0.5f) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
}

// Copies the frame's bone matrices into a float texture, four RGBA texels to a matrix. Shared
// bones start at slot 0 and the queue's own bones at OwnBonesBase, which is the numbering the
// per-instance bone base relies on.
void GLBackend::UploadBones(const RenderQueue& queue) {
    // Once a frame: every camera's view reads the same palette.
    const uint32_t shared = queue.SharedBoneCount();
    const uint32_t own = static_cast<uint32_t>(queue.Bones().size());
    if (m_bonesFrame == m_frame || (shared == 0 && own == 0)) {
        return;
    }
    // Marked only once there is something to upload, so a first view without bones does not stop a
    // later one in the same frame from uploading.
    m_bonesFrame = m_frame;
    const int count = static_cast<int>(own > 0 ? queue.OwnBonesBase() + own : shared);
    // Rounds up to whole rows: if a row held 64 bones, 65 bones would need (65 + 63) / 64 = 2
    // rows.
    const int rows = (count + kBonesPerRow - 1) / kBonesPerRow;
    glActiveTexture(GL_TEXTURE0 + kBoneUnit);
    if (m_boneTexture == 0) {
        glGenTextures(1, &m_boneTexture);
        glBindTexture(GL_TEXTURE_2D, m_boneTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, m_boneTexture);
    }
    if (rows > m_boneRows) {
        // Grows by half again, so a swelling crowd reallocates a few times, not every frame.
        m_boneRows = std::max(rows, m_boneRows + m_boneRows / 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBonesPerRow * 4, m_boneRows, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    UploadBoneRows(queue.SharedBones(), 0, static_cast<int>(shared));
    UploadBoneRows(queue.Bones().data(), static_cast<int>(queue.OwnBonesBase()), static_cast<int>(own));
    // Code that binds textures without choosing a unit expects unit 0; leaving the palette's unit
    // active would let it replace the palette.
    glActiveTexture(GL_TEXTURE0);
}

void GLBackend::UploadBoneRows(const glm::mat4* bones, int first, int count) {
    // `first` starts a row (the queue keeps its own bones row-aligned).
    if (count <= 0 || bones == nullptr) {
        return;
    }
    const int row = first / kBonesPerRow;
    // Whole rows go up in one call and the remainder in a second, narrower one. With 64 bones a
    // row, 150 bones make 2 full rows and then 22 bones, or 88 texels, on the third.
    const int fullRows = count / kBonesPerRow;
    if (fullRows > 0) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, kBonesPerRow * 4, fullRows, GL_RGBA, GL_FLOAT, bones);
    }
    const int rest = count - fullRows * kBonesPerRow;
    if (rest > 0) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row + fullRows, rest * 4, 1, GL_RGBA, GL_FLOAT,
                        bones + static_cast<size_t>(fullRows) * kBonesPerRow);
    }
}

// Starts a frame by advancing the frame number that the caches and the palette compare against, so
// it must come before any drawing. The offscreen buffers follow the window's size here, and the
// frame starts opaque black.
void GLBackend::OnBeginFrame() {
    ++m_frame;
    m_frameDrawn = false;
    const glm::ivec2 size = glm::max(m_context->DrawableSize(), glm::ivec2(1));
    if (size != m_size) {
        CreateTargets(size);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_samples > 1 ? m_msFbo : m_fbo);
    glViewport(0, 0, m_size.x, m_size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear respects the depth mask; with it off, the old depth would survive the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one camera's batches over whatever earlier cameras left in the frame. Instance data for
// all batches is uploaded once, then the loop changes program, material and mesh only as the
// batches require, so the order of the batches decides how many state changes are made.
void GLBackend::SubmitView(const Batcher& batches, const CameraView& camera, const SceneLighting& lighting) {
    m_frameDrawn = true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_samples > 1 ? m_msFbo : m_fbo);
    glViewport(0, 0, m_size.x, m_size.y);
    GLbitfield clear = 0;
    if (camera.clearColor) {
        glClearColor(camera.background.r, camera.background.g, camera.background.b, camera.background.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearDepth) {
        glDepthMask(GL_TRUE);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear != 0) {
        glClear(clear);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // left-handed world seen through a Z-flipped view: outward faces wind clockwise

    const std::vector<InstanceData>& instances = batches.Instances();
    // Comes after the clear, so a camera that sees nothing still paints its background.
    if (instances.empty()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    const size_t bytes = instances.size() * sizeof(InstanceData);
    if (bytes > m_instanceCapacity) {
        m_instanceCapacity = std::max(bytes, m_instanceCapacity * 2);
    }
    // Asking for fresh storage first lets the driver keep the old block for draws still in flight,
    // instead of waiting for them before it is overwritten. The capacity at least doubles when it
    // grows, so this size settles quickly.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    // With fog off the density is 0, for which FogVisibility returns exp(0) = 1 at any distance;
    // shaders need no separate switch.
    const float fogDensity = lighting.fog ? lighting.fogDensity : 0.0f;
    // The direction must have some length, as normalising a zero vector gives no usable numbers.
    const glm::vec3 sun = glm::normalize(lighting.sunDirection);
    const glm::vec3 sunColor = lighting.sunColor * lighting.sunIntensity;
    UploadBones(batches.Queue());
    const Shader* lastShader = nullptr;
    bool lastSkinned = false;
    GpuProgram* program = nullptr;
    uint64_t lastKey = 0;
    const Material* lastMaterial = nullptr;
    for (const Batch& b : batches.Batches()) {
        const Shader* shader = b.material->GetShader().get();
        if (shader == nullptr) {
            continue;
        }
        if (shader != lastShader || b.skinned != lastSkinned) {
            program = &ProgramFor(*shader, b.skinned);
            lastShader = shader;
            lastSkinned = b.skinned;
            // Uniform values belong to a program, so after a switch the material has to be applied
            // again even if it is the same one.
            lastMaterial = nullptr;
            if (!program->failed) {
                glUseProgram(program->program);
                glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
                glUniform3fv(program->cameraPosition, 1, glm::value_ptr(camera.position));
                glUniform3fv(program->sunDirection, 1, glm::value_ptr(sun));
                glUniform3fv(program->sunColor, 1, glm::value_ptr(sunColor));
                glUniform3fv(program->ambient, 1, glm::value_ptr(lighting.ambient));
                glUniform4fv(program->fogColor, 1, glm::value_ptr(lighting.fogColor));
                glUniform1f(program->fogDensity, fogDensity);
                if (program->bones >= 0) {
                    glActiveTexture(GL_TEXTURE0 + kBoneUnit);
                    glBindTexture(GL_TEXTURE_2D, m_boneTexture);
                    glActiveTexture(GL_TEXTURE0);
                    glUniform1i(program->bones, kBoneUnit);
                }
            }
        }
        // A broken shader is reported and its batches are left out; batches with other shaders
        // still draw.
        if (program->failed) {
            SetFatalError(program->error);
            continue;
        }
        // Goes by the batch key and not the pointer: different materials with equal keys count as
        // having the same settings and are not applied twice.
        if (lastMaterial == nullptr || b.material->BatchKey() != lastKey) {
            ApplyMaterial(*program, *b.material);
            lastMaterial = b.material;
            lastKey = b.material->BatchKey();
        }
        GpuMesh& mesh = MeshFor(*b.mesh);
        glBindVertexArray(mesh.vao);
        // glVertexAttribPointer captures the array buffer bound at the time, and MeshFor may have
        // left one of the mesh's own buffers there.
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        // GL 3.3 cannot start an instanced draw at a later instance, so the pointers are moved
        // instead: a batch starting at instance 100 reads from byte 100 * sizeof(InstanceData).
        const size_t base = static_cast<size_t>(b.firstInstance) * sizeof(InstanceData);
        for (GLuint i = 0; i < 4; ++i) {
            glVertexAttribPointer(kModel0 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + i * sizeof(glm::vec4)));
        }
        if (b.materialColor) {
            // Gear on a body shares the body's instances but keeps its own material's colour.
            glDisableVertexAttribArray(kColor);
            glVertexAttrib4fv(kColor, glm::value_ptr(b.material->color().ToVec4()));
        } else {
            // The vertex array remembers whether this slot is on, and an earlier batch with the
            // same mesh may have turned it off.
            glEnableVertexAttribArray(kColor);
            glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
        }
        // Tells the shader where each body's bones begin in the palette. The slot was enabled only
        // for skinned meshes, hence the same test as at upload.
        if (mesh.boneVbo != 0) {
            glVertexAttribPointer(kBoneBase, 1, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<const void*>(base + offsetof(InstanceData, skin)));
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
        ++m_stats.drawCalls;
    }
    // Unbound so that later index buffer or attribute calls cannot alter the last mesh's recorded
    // state.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the UI's batches over the scene in the same offscreen buffer, so it belongs after the
// camera views and before OnEndFrame resolves the samples.
void GLBackend::SubmitUi(const UiRenderer& ui) {
    if (!m_uiShaderTried) {
        // Set before the attempt, so a missing shader is looked up and reported once; later frames
        // just return without drawing any UI.
        m_uiShaderTried = true;
        try {
            m_uiShader = RenderAssets::Instance().GetShader("ui");
        } catch (const std::exception& e) {
            SetFatalError(fmt::format("the UI shader is missing: {}", e.what()));
        }
    }
    if (!m_uiShader) {
        return;
    }
    GpuProgram& program = ProgramFor(*m_uiShader);
    if (program.failed) {
        SetFatalError(program.error);
        return;
    }
    m_frameDrawn = true;
    // The layout is set up once. It refers to the buffer by name, so it stays valid when the
    // storage is replaced below.
    if (m_uiVao == 0) {
        glGenVertexArrays(1, &m_uiVao);
        glGenBuffers(1, &m_uiVbo);
        glBindVertexArray(m_uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
        glEnableVertexAttribArray(kPosition);
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(kUV);
        glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_samples > 1 ? m_msFbo : m_fbo);
    glViewport(0, 0, m_size.x, m_size.y);
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    const std::vector<UiVertex>& vertices = ui.Vertices();
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > m_uiCapacity) {
        m_uiCapacity = std::max(bytes, m_uiCapacity * 2);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());

    // Without a depth test the order of the batches decides what covers what: later ones paint
    // over earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends over the scene; the frame's alpha stays opaque for screenshots.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program.program);
    glUniform2f(glGetUniformLocation(program.program, "u_ScreenSize"), static_cast<float>(m_size.x),
                static_cast<float>(m_size.y));
    glUniform1i(glGetUniformLocation(program.program, "u_Texture"), 0);
    // TextureFor binds a newly uploaded texture to the active unit, so unit 0 is selected before
    // the loop.
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& b : ui.Batches()) {
        if (b.vertexCount == 0) {
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, b.texture != nullptr ? TextureFor(*b.texture) : m_whiteTexture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Puts back the state that scene drawing expects, since the UI turned depth testing and depth
    // writes off.
    glEnable(GL_DEPTH_TEST);
}

// Finishes the frame in two copies: the samples are resolved into m_fbo, and m_fbo is copied to
// the window and shown. Without a window the picture simply stays in m_fbo, where ReadPixels finds
// it.
void GLBackend::OnEndFrame() {
    if (m_samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
        glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, m_size.x, m_size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (m_context->HasWindow()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, m_size.x, m_size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_context->Swap();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_frame % 120 == 0) {
        EvictUnused();
    }
}

// Releases meshes and textures that have gone undrawn for too long. Nothing has to be told about
// it: MeshFor and TextureFor upload them again the next time they are drawn. Programs are kept.
void GLBackend::EvictUnused() {
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (m_frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            if (it->second.boneVbo != 0) glDeleteBuffers(1, &it->second.boneVbo);
            // erase returns the next entry, so only the other branch steps the iterator.
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (m_frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Copies the frame into out as RGBA, top row first, and returns false before the first frame. With
// multisampling m_fbo receives the picture only in OnEndFrame, so a call made earlier in a frame
// gets the previous picture.
bool GLBackend::ReadPixels(Image& out, std::string& error) {
    if (m_frame == 0) {
        error = "no frame has been drawn yet";
        return false;
    }
    out.width = m_size.x;
    out.height = m_size.y;
    out.pixels.resize(static_cast<size_t>(m_size.x) * m_size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    // Asks for rows without padding, which is what the size of out.pixels assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_size.x, m_size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads bottom row first; images are top row first.
    const size_t row = static_cast<size_t>(m_size.x) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in, and an odd middle row stays put: at height 5, rows 0 and 4
    // then 1 and 3 trade places.
    for (int y = 0; y < m_size.y / 2; ++y) {
        uint8_t* a = out.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.pixels.data() + static_cast<size_t>(m_size.y - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

} // namespace engine
