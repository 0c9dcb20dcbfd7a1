#include "RenderTestUtil.h"

#include "engine/render/GLBackend.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderAssets.h"
#include "tests/support/WebSkips.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

namespace engine {
namespace {

glm::vec3 PixelAt(const Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

// A wide green ground seen from 3 m up, pitched down, drawn in a bluish fog of `density`.
Image GroundInFog(RenderBackend& gl, const CameraView& cam, float density) {
    MeshPtr plane = Primitives::Plane(2000, 2000);
    auto ground = std::make_shared<Material>("ground", RenderAssets::Instance().GetShader("lit"));
    ground->SetColor(Color(0.1f, 0.8f, 0.1f, 1));
    RenderQueue q;
    q.Add(plane.get(), ground.get(), glm::mat4(1.0f));
    SceneLighting light;
    light.fogColor = {0.5f, 0.5f, 0.9f, 1};
    light.fogDensity = density;
    gl.BeginFrame();
    gl.DrawView(q, cam, light);
    gl.EndFrame();
    Image img;
    std::string err;
    EXPECT_TRUE(gl.ReadPixels(img, err)) << err;
    return img;
}

// Uses the unlit shader so that the colour reaches the framebuffer unchanged and tests can compare
// pixels exactly.
MaterialPtr Colored(Color c) {
    auto m = std::make_shared<Material>("test", RenderAssets::Instance().GetShader("unlit"));
    m->SetColor(c);
    return m;
}

// The world is left-handed with the camera looking along +Z: +X must land right, +Y on top.
TEST(GLBackend, AxesLandWhereALeftHandedCameraSeesThem) {
    ROOKMARCH_REQUIRE_GL(gl, 64, 64);
    MeshPtr box = Primitives::Box();
    MaterialPtr red = Colored(Color(1, 0, 0, 1));
    MaterialPtr green = Colored(Color(0, 1, 0, 1));
    // The queue is given raw pointers, so the meshes and materials must stay alive in the test
    // until the frame has been drawn.
    RenderQueue q;
    q.Add(box.get(), red.get(), glm::translate(glm::mat4(1.0f), {2.5f, 0, 0}));
    q.Add(box.get(), green.get(), glm::translate(glm::mat4(1.0f), {0, 2.5f, 0}));
    // The quaternion is w first, so this is the identity. At distance 10 a 40 degree view is about
    // 3.64 units from centre to edge, so an offset of 2.5 lands about 22 pixels from the middle:
    // red near x = 54, green near y = 10.
    CameraView cam = CameraView::Perspective({0, 0, -10}, glm::quat(1, 0, 0, 0), 40.0f, 1.0f, 0.1f, 100.0f);
    cam.background = {0, 0, 0, 1};
    SceneLighting light;
    // Fog would tint the boxes and break the exact colour comparisons.
    light.fog = false;
    gl->BeginFrame();
    gl->DrawView(q, cam, light);
    gl->EndFrame();
    Image img;
    std::string err;
    ASSERT_TRUE(gl->ReadPixels(img, err)) << err;
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 64);
    glm::vec3 r = cam.WorldToScreen({2.5f, 0, 0}, 64, 64);
    glm::vec3 g = cam.WorldToScreen({0, 2.5f, 0}, 64, 64);
    EXPECT_GT(r.x, 40.0f);
    EXPECT_LT(g.y, 24.0f);
    EXPECT_EQ(PixelAt(img, static_cast<int>(r.x), static_cast<int>(r.y)), glm::vec3(1, 0, 0));
    EXPECT_EQ(PixelAt(img, static_cast<int>(g.x), static_cast<int>(g.y)), glm::vec3(0, 1, 0));
    EXPECT_EQ(PixelAt(img, 5, 60), glm::vec3(0, 0, 0)); // lower left: nothing there
    EXPECT_EQ(gl->Stats().drawCalls, 1u);               // one mesh, one batchable material pair
}

TEST(GLBackend, FarGeometryTakesTheFogColour) {
    ROOKMARCH_REQUIRE_GL(gl, 32, 32);
    glm::quat down = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)); // +X turn pitches +Z down
    CameraView cam = CameraView::Perspective({0, 3, 0}, down, 60.0f, 1.0f, 0.1f, 1000.0f);
    cam.background = {1, 0, 0, 1};
    const Image img = GroundInFog(*gl, cam, 0.05f);
    // Just below the horizon the ground is hundreds of metres away: pure fog.
    glm::vec3 far = cam.WorldToScreen({0, 0, 900}, 32, 32);
    glm::vec3 c = PixelAt(img, 16, static_cast<int>(far.y) + 1);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.9f, 0.02f);
    // Close below the camera the ground keeps its green.
    glm::vec3 near = PixelAt(img, 16, 31);
    EXPECT_GT(near.g, near.r + 0.2f);
}

TEST(GLBackend, FogLeavesTheTrackAheadClearAndClosesInFarther) {
    ROOKMARCH_REQUIRE_GL(gl, 64, 64);
    glm::quat down = glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0));
    CameraView cam = CameraView::Perspective({0, 3, 0}, down, 60.0f, 1.0f, 0.1f, 1000.0f);
    const Image img = GroundInFog(*gl, cam, 0.035f);  // the run's density
    const auto groundAt = [&](float z) {
        glm::vec3 s = cam.WorldToScreen({0, 0, z}, 64, 64);
        return PixelAt(img, 32, static_cast<int>(s.y));
    };
    // A module's length ahead reads in its own colour, as it does at the crowd's feet...
    const glm::vec3 nearGround = groundAt(8.0f);
    const glm::vec3 ahead = groundAt(24.0f);
    EXPECT_NEAR(ahead.g, nearGround.g, 0.06f);
    EXPECT_NEAR(ahead.b, nearGround.b, 0.06f);
    // ...and three modules on it has mostly gone to fog.
    const glm::vec3 far = groundAt(90.0f);
    EXPECT_GT(far.b, 0.6f);
    EXPECT_LT(far.g, nearGround.g - 0.15f);
}

// The fragment shader uses an undeclared name, which the driver's log is expected to quote. The
// message must also carry the shader's name and the failing stage.
TEST(GLBackend, BrokenShaderReportsTheDriverLog) {
    ROOKMARCH_REQUIRE_GL(gl, 8, 8);
    const char* vs = "void main() { gl_Position = vec4(0.0); }";
    const char* fs = "out vec4 o; void main() { o = vec4(nope); }";
    Shader bad("broken", vs, fs);
    std::string err = gl->PrepareShader(bad);
    EXPECT_NE(err.find("broken"), std::string::npos) << err;
    EXPECT_NE(err.find("fragment"), std::string::npos) << err;
    EXPECT_NE(err.find("nope"), std::string::npos) << "driver log missing: " << err;

    // Met mid-frame instead, it becomes the backend's fatal error rather than a black frame.
    auto m = std::make_shared<Material>("m", std::make_shared<Shader>("broken2", vs, fs));
    MeshPtr box = Primitives::Box();
    RenderQueue q;
    q.Add(box.get(), m.get(), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
    gl->BeginFrame();
    gl->DrawView(q, CameraView::Perspective({0, 0, 0}, glm::quat(1, 0, 0, 0), 60, 1, 0.1f, 100), SceneLighting{});
    gl->EndFrame();
    EXPECT_NE(gl->FatalError().find("nope"), std::string::npos);
}

// The Android build compiles the same files as GLSL ES 3.00.
TEST(GLBackend, BuiltinShadersAlsoCompileAsGlslEs) {
    ROOKMARCH_REQUIRE_GL(gl, 8, 8);
    auto* backend = dynamic_cast<GLBackend*>(gl.get());
    ASSERT_NE(backend, nullptr);
    for (const std::string& name : RenderAssets::BuiltinShaders()) {
        std::string err = backend->CheckEsCompatibility(*RenderAssets::Instance().GetShader(name));
        if (err == "unsupported") {
            GTEST_SKIP() << "driver cannot compile GLSL ES here";
        }
        EXPECT_EQ(err, "") << name;
    }
    // Bodies draw with the skinned form of the lit and unlit shaders.
    for (const char* name : {"lit", "unlit"}) {
        EXPECT_EQ(backend->CheckEsCompatibility(*RenderAssets::Instance().GetShader(name), true), "") << name;
    }
}

// A body skinned on the GPU lands on the same pixels as its parts drawn one by one: two boxes on
// two bones (one turned, one scaled), a gear piece with its own colour, and more bodies, lit and
// unlit, whose palettes come later in the frame's bone texture.
TEST(GLBackend, SkinnedBodiesDrawWhereTheirRigidPartsWould) {
    ROOKMARCH_REQUIRE_GL(gl, 96, 96);
    MeshPtr box = Primitives::Box();
    MaterialPtr skin = Colored(Color(0.9f, 0.5f, 0.2f, 1));
    MaterialPtr lit = std::make_shared<Material>("lit", RenderAssets::Instance().GetShader("lit"));
    lit->SetColor(Color(0.3f, 0.6f, 0.9f, 1));
    MaterialPtr gear = Colored(Color(0.1f, 0.9f, 0.3f, 1));
    const std::vector<BodyPiece> pieces = {
        {box, 0, glm::translate(glm::mat4(1.0f), {0, 0.5f, 0}), nullptr},
        {box, 1, glm::scale(glm::mat4(1.0f), {0.5f, 1.5f, 0.5f}), nullptr},
        {box, -1, glm::translate(glm::mat4(1.0f), {0, -1.2f, 0}), gear},
    };
    MeshBounds bounds;
    bounds.radius = 4.0f;
    const BodyShapePtr shape = BodyShape::Get(pieces, bounds);
    const glm::mat4 bones[2] = {glm::translate(glm::mat4(1.0f), {-0.8f, 0.3f, 0}),
                                glm::rotate(glm::translate(glm::mat4(1.0f), {0.9f, 0, 0}), 0.6f, glm::vec3(0, 0, 1))};
    const glm::mat4 roots[3] = {glm::translate(glm::mat4(1.0f), {-1.6f, 0, 0}),
                                glm::rotate(glm::translate(glm::mat4(1.0f), {1.8f, 0.5f, 0}), 0.4f, glm::vec3(0, 1, 0)),
                                glm::translate(glm::mat4(1.0f), {0.2f, 2.4f, 1.0f})};
    const Material* bodyMaterials[3] = {skin.get(), lit.get(), skin.get()};

    CameraView cam = CameraView::Perspective({0, 0, -10}, glm::quat(1, 0, 0, 0), 40.0f, 1.0f, 0.1f, 100.0f);
    cam.background = {0, 0, 0, 1};
    SceneLighting light;
    light.fog = false;
    auto draw = [&](const RenderQueue& q) {
        gl->BeginFrame();
        gl->DrawView(q, cam, light);
        gl->EndFrame();
        Image img;
        std::string err;
        EXPECT_TRUE(gl->ReadPixels(img, err)) << err;
        return img;
    };

    RenderQueue skinned;
    for (int b = 0; b < 3; ++b) {
        // Each body its own pose, so one that read another's bones would be seen.
        const uint32_t first = skinned.AddBones(2);
        skinned.Bone(first)[0] = glm::translate(glm::mat4(1.0f), {0, 0.6f * static_cast<float>(b), 0}) * bones[0];
        skinned.Bone(first)[1] = bones[b % 2 == 0 ? 1 : 0];
        skinned.AddBody(shape.get(), bodyMaterials[b], roots[b], first);
    }
    RenderQueue rigid;
    std::vector<DrawItem> parts;
    skinned.ExpandBodies(parts);
    ASSERT_EQ(parts.size(), 9u);
    for (const DrawItem& d : parts) rigid.Add(d.mesh, d.material, d.model);

    const Image a = draw(skinned);
    EXPECT_TRUE(gl->FatalError().empty()) << gl->FatalError();
    EXPECT_EQ(gl->Stats().drawCalls, 4u) << "two body materials, each its body section and its gear";
    const Image b = draw(rigid);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int lit_ = 0, off = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const glm::vec3 pa = PixelAt(a, x, y), pb = PixelAt(b, x, y);
            lit_ += glm::length(pb) > 0.05f ? 1 : 0;
            off += glm::length(pa - pb) > 0.03f ? 1 : 0;
        }
    EXPECT_GT(lit_, 400) << "the bodies are in the picture";
    EXPECT_LE(off, 4) << "pixels that differ (edge rounding at most)";
}

// Even the null renderer must report missing shader files, which lets this run without any GL
// context.
TEST(GLBackend, MissingShaderFileFailsCreationWithItsName) {
    RendererSettings s;
    s.kind = RendererKind::Null;
    s.assetsDir = "/nonexistent/assets";
    RendererResult r = CreateRenderer(s);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("lit.vert"), std::string::npos) << r.error;
    // RenderAssets is a single shared instance, so the real root is set again for the tests that
    // follow.
    RenderAssets::Instance().SetRoot(test::AssetsDir());
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// With no display a window cannot open: one sentence that says so and points at --headless.
TEST(GLWindow, NoDisplayIsOneClearErrorNotACrash) {
    ROOKMARCH_SKIP_WITHOUT_WINDOW();
    const char* saved = std::getenv("DISPLAY");
    std::string keep = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    RendererSettings s;
    s.assetsDir = test::AssetsDir();
    RendererResult r = CreateRenderer(s);
    if (saved != nullptr) {
        setenv("DISPLAY", keep.c_str(), 1);
    }
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.find("--headless"), std::string::npos) << r.error;
}

// Under Xvfb (or a desktop) the real window path opens, portrait by default.
TEST(GLWindow, OpensAPortraitWindowWhenADisplayExists) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no DISPLAY";
    }
    RendererSettings s;
    s.assetsDir = test::AssetsDir();
    s.vsync = false;
    RendererResult r = CreateRenderer(s);
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.backend->HasWindow());
    EXPECT_EQ(r.backend->WindowSize(), glm::ivec2(540, 960));
    // The drawable is measured in pixels and can be larger than the window on a high-density
    // display, so only a lower bound holds.
    EXPECT_GE(r.backend->DrawableSize().y, 960);
}

} // namespace
} // namespace engine
