#pragma once

#include "engine/render/Mesh.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

// Procedural meshes with normals and UVs, centred on the origin unless noted.
// Sizes follow the usual mobile-engine defaults: a unit cube, a sphere of diameter 1,
// a capsule and a cylinder 2 tall and 1 wide, a 10 x 10 ground plane.
namespace Primitives {

MeshPtr Box(glm::vec3 size = glm::vec3(1.0f));
MeshPtr RoundedBox(glm::vec3 size = glm::vec3(1.0f), float radius = 0.1f, int segments = 3);
MeshPtr Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
// Along Y; height includes both caps and is never less than 2 x radius.
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int slices = 20, int capStacks = 6);
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int slices = 24);
// Base at y = -height/2, tip at +height/2.
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int slices = 24);
// A toothed disc around Y, `height` thick; the teeth are `toothDepth` deep at the rim.
MeshPtr Saw(float radius = 0.5f, float height = 0.1f, int teeth = 12, float toothDepth = 0.1f);
// A flat arrow on XZ pointing +Z (a head on a shaft), `height` thick along Y.
MeshPtr Arrow(float width = 1.0f, float length = 1.0f, float height = 0.05f);
// On XZ, facing +Y.
MeshPtr Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
// On XY, facing -Z (towards a camera looking along +Z); used by particles.
MeshPtr Quad(float width = 1.0f, float height = 1.0f);

// Bounds on the counts a description may ask for; far past any mesh a designer draws, and small
// enough that a typo cannot ask for gigabytes.
inline constexpr int kMinSlices = 3;          // "slices": around the Y axis
inline constexpr int kMaxSlices = 256;
inline constexpr int kMinStacks = 2;          // "stacks": a sphere, pole to pole
inline constexpr int kMaxStacks = 256;
inline constexpr int kMaxCapStacks = 128;     // "cap_stacks": each capsule cap, 1..128
inline constexpr int kMaxRoundSegments = 64;  // "segments": each rounded box edge, 1..64
inline constexpr int kMaxSubdivisions = 256;  // "subdivisions": a plane per side, 1..256
inline constexpr int kMinTeeth = 3;           // "teeth": a saw's, 3..256
inline constexpr int kMaxTeeth = 256;

// Builds a primitive from a description such as {"primitive": "capsule", "radius": 0.3, "height": 1.6}.
// Sizes are finite numbers; counts are whole numbers inside the bounds above. Throws DataError naming
// `name` (the asset path) and the bad field.
MeshPtr FromDescription(const nlohmann::json& description, const std::string& name);

} // namespace Primitives
} // namespace engine
