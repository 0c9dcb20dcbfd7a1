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
// On XZ, facing +Y.
MeshPtr Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
// On XY, facing -Z (towards a camera looking along +Z); used by particles.
MeshPtr Quad(float width = 1.0f, float height = 1.0f);

// Builds a primitive from a description such as {"primitive": "capsule", "radius": 0.3, "height": 1.6}.
// Throws std::runtime_error naming the unknown primitive or the bad field.
MeshPtr FromDescription(const nlohmann::json& description, const std::string& name);

} // namespace Primitives
} // namespace engine
