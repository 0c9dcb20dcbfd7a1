/*
 * Builds procedural meshes and checks their geometry from the vertices and indices alone, without
 * a renderer. Convex solids share one parameterised test of winding, normals, centring and size;
 * flat and non-convex shapes have tests of their own, since a triangle facing away from the centre
 * proves nothing there. The last tests build meshes from JSON descriptions and check that bad
 * fields are refused with an error naming the file and the field.
 */
#include "engine/core/DataError.h"
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace engine {
namespace {

// The extents are half sizes measured from the centre: a box of 2 x 1 x 4 expects 1, 0.5 and 2.
// The mesh is made through a function so that it is built when the test runs, not when the cases
// are registered.
struct PrimitiveCase {
    const char* name;
    std::function<MeshPtr()> make;
    glm::vec3 extents;
};

class PrimitivesTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Every primitive is convex and centred, so each triangle must face away from the centre
// and agree with its vertex normals; otherwise back-face culling would eat it.
TEST_P(PrimitivesTest, TrianglesFaceOutwardsWithUnitNormals) {
    const PrimitiveCase& c = GetParam();
    MeshPtr mesh = c.make();
    ASSERT_GT(mesh->TriangleCount(), 0u);
    for (const Vertex& v : mesh->Vertices()) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << c.name;
    }
    const auto& idx = mesh->Indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
        const Vertex& a = mesh->Vertices()[idx[i]];
        const Vertex& b = mesh->Vertices()[idx[i + 1]];
        const Vertex& d = mesh->Vertices()[idx[i + 2]];
        // The cross product points to the side from which a, b, d run counter-clockwise. Its
        // length does not matter, as only the sign of the dot products below is used.
        glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        glm::vec3 centroid = (a.position + b.position + d.position) / 3.0f;
        // For a convex solid the line from the centre to a triangle's centroid leaves through that
        // triangle, so a negative product means reversed winding.
        ASSERT_GT(glm::dot(face, centroid - mesh->Bounds().center), 0.0f) << c.name << " triangle " << i / 3;
        ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << c.name << " triangle " << i / 3;
    }
    // The facing check above measures from the bounds' centre, so it would pass for a mesh built
    // off the origin; this catches that.
    EXPECT_NEAR(glm::length(mesh->Bounds().center), 0.0f, 1e-4f) << c.name;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(mesh->Bounds().extents[k], c.extents[k], 1e-3f) << c.name << " axis " << k;
    }
}

// The capsule's height includes its caps: radius 0.5 and height 2 give a half height of 1, not
// 1.5. Case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    All, PrimitivesTest,
    ::testing::Values(PrimitiveCase{"box", [] { return Primitives::Box({2, 1, 4}); }, {1, 0.5f, 2}},
                      PrimitiveCase{"rounded_box", [] { return Primitives::RoundedBox({1, 2, 1}, 0.2f, 3); }, {0.5f, 1, 0.5f}},
                      PrimitiveCase{"sphere", [] { return Primitives::Sphere(0.5f); }, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"capsule", [] { return Primitives::Capsule(0.5f, 2.0f); }, {0.5f, 1, 0.5f}},
                      PrimitiveCase{"cylinder", [] { return Primitives::Cylinder(0.5f, 2.0f); }, {0.5f, 1, 0.5f}},
                      PrimitiveCase{"cone", [] { return Primitives::Cone(0.5f, 1.0f); }, {0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitivesFlat, PlaneFacesUpAndQuadFacesTheCamera) {
    MeshPtr plane = Primitives::Plane(10, 10, 4);
    for (const Vertex& v : plane->Vertices()) {
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
    }
    MeshPtr quad = Primitives::Quad();
    const auto& i = quad->Indices();
    const auto& v = quad->Vertices();
    // Only the first triangle is examined, in index order, so this tests the winding and not the
    // stored normals.
    glm::vec3 face = glm::cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position);
    EXPECT_LT(face.z, 0.0f); // towards a camera looking along +Z
}

// The saw and the arrow are not convex (teeth, a head on a shaft), so they get their own checks:
// every triangle agrees with its normals, and the shape is the one a player has to read.
TEST(PrimitivesFlat, SawHasTeethAndArrowPointsAlongZ) {
    // Compares each triangle's winding with the sum of its three vertex normals. A triangle
    // without area gives zero and fails too, and so does a mesh without indices.
    const auto agrees = [](const MeshPtr& mesh) {
        const auto& idx = mesh->Indices();
        const auto& v = mesh->Vertices();
        for (size_t i = 0; i < idx.size(); i += 3) {
            glm::vec3 face = glm::cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
            if (glm::dot(face, v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal) <= 0.0f) {
                return false;
            }
        }
        return !idx.empty();
    };
    // Radius 0.5, thickness 0.1, ten teeth, each 0.12 deep: tips lie at radius 0.5, roots at 0.5 -
    // 0.12 = 0.38, and the half thickness is 0.05.
    MeshPtr saw = Primitives::Saw(0.5f, 0.1f, 10, 0.12f);
    EXPECT_TRUE(agrees(saw));
    int tips = 0, roots = 0;
    for (const Vertex& v : saw->Vertices()) {
        // The normal test leaves out vertices at the same positions that belong to the side faces,
        // which would otherwise be counted again.
        if (v.position.y > 0.0f && v.normal.y > 0.5f) { // the top face's rim
            const float r = glm::length(glm::vec2(v.position.x, v.position.z));
            tips += std::abs(r - 0.5f) < 1e-4f;
            roots += std::abs(r - 0.38f) < 1e-4f;
        }
    }
    EXPECT_EQ(tips, 10);
    EXPECT_EQ(roots, 10);
    EXPECT_NEAR(saw->Bounds().extents.y, 0.05f, 1e-4f);
    // Side faces look outwards: on the rim no side normal points at the hub.
    for (const Vertex& v : saw->Vertices()) {
        if (std::abs(v.normal.y) < 1e-3f) {
            // The small negative limit leaves room for tooth flanks that run almost along the
            // radius, where the product is close to zero.
            EXPECT_GT(glm::dot(glm::vec2(v.normal.x, v.normal.z), glm::vec2(v.position.x, v.position.z)), -0.05f);
        }
    }

    MeshPtr arrow = Primitives::Arrow(1.0f, 2.0f, 0.05f);
    EXPECT_TRUE(agrees(arrow));
    // Starts well behind the mesh so that the first vertex replaces it. The arrow is 2 long and
    // centred, so the foremost vertex must end at z = 1, and on the axis.
    glm::vec3 tip(0.0f, 0.0f, -10.0f);
    for (const Vertex& v : arrow->Vertices()) {
        if (v.position.z > tip.z) {
            tip = v.position;
        }
    }
    EXPECT_NEAR(tip.z, 1.0f, 1e-4f);
    EXPECT_NEAR(tip.x, 0.0f, 1e-4f);
    EXPECT_NEAR(arrow->Bounds().extents.x, 0.5f, 1e-4f);
    EXPECT_THROW(Primitives::FromDescription({{"primitive", "saw"}, {"teeth", 2}}, "t"), DataError);
}

TEST(PrimitivesFlat, DescriptionsBuildAndNameTheMeshOrFail) {
    MeshPtr m = Primitives::FromDescription({{"primitive", "capsule"}, {"radius", 0.25}, {"height", 1.0}}, "meshes/x.json");
    EXPECT_EQ(m->Name(), "meshes/x.json");
    EXPECT_NEAR(m->Bounds().extents.y, 0.5f, 1e-3f);
    EXPECT_NEAR(m->Bounds().extents.x, 0.25f, 1e-3f);
    // EXPECT_THROW also accepts types derived from the one named, so these three check only that
    // the description is refused: an unknown shape, text in place of a size, and a root that is
    // not an object.
    EXPECT_THROW(Primitives::FromDescription({{"primitive", "teapot"}}, "t"), std::runtime_error);
    EXPECT_THROW(Primitives::FromDescription({{"primitive", "box"}, {"size", "big"}}, "t"), std::runtime_error);
    EXPECT_THROW(Primitives::FromDescription(nlohmann::json::array(), "t"), std::runtime_error);
}

// Counts and sizes come from files: a bound keeps a typo from asking for gigabytes or overflowing an int.
TEST(PrimitivesFlat, DescriptionCountsAndSizesAreBounded) {
    // The field is the exact place the error must report, down to the array element, as in
    // size[1].
    struct Case {
        nlohmann::json d;
        const char* field;
    };
    // 1e10 and 3e9 do not fit a 32-bit int, and 1e39 and 1e300 are finite as doubles but beyond
    // the range of a float. 2 and 257 lie one step outside the accepted 3 and 256 tested at the
    // end.
    const Case cases[] = {
        {{{"primitive", "capsule"}, {"slices", 20}, {"cap_stacks", 1e10}}, "cap_stacks"},
        {{{"primitive", "capsule"}, {"slices", 3e9}}, "slices"},
        {{{"primitive", "cylinder"}, {"slices", 2}}, "slices"},
        {{{"primitive", "cone"}, {"slices", 257}}, "slices"},
        {{{"primitive", "sphere"}, {"slices", 12.5}}, "slices"},
        {{{"primitive", "sphere"}, {"stacks", -4}}, "stacks"},
        {{{"primitive", "plane"}, {"subdivisions", 100000}}, "subdivisions"},
        {{{"primitive", "rounded_box"}, {"segments", 1000}}, "segments"},
        {{{"primitive", "sphere"}, {"radius", 1e39}}, "radius"},
        {{{"primitive", "box"}, {"size", {1, 1e300, 1}}}, "size[1]"},
    };
    for (const Case& c : cases) {
        // Caught by hand rather than with EXPECT_THROW because the error's file and place are
        // examined as well.
        try {
            Primitives::FromDescription(c.d, "meshes/x.json");
            ADD_FAILURE() << "accepted " << c.d.dump();
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "meshes/x.json") << e.what();
            EXPECT_EQ(e.place(), c.field) << e.what();
        }
    }
    // The bounds themselves are fine.
    EXPECT_NO_THROW(Primitives::FromDescription({{"primitive", "capsule"}, {"slices", 256}, {"cap_stacks", 128}}, "m"));
    // A count written as 3.0 is whole and so accepted, unlike the 12.5 above.
    EXPECT_NO_THROW(Primitives::FromDescription({{"primitive", "cylinder"}, {"slices", 3.0}}, "m"));
}

} // namespace
} // namespace engine
