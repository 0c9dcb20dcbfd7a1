#pragma once

#include "engine/render/Image.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

// One filled shape of a procedural picture. Coordinates are pixels of the picture, origin at the
// bottom-left corner, y up (like the UI), so a picture reads the same in its file and on screen.
struct RasterShape {
    enum class Kind { RoundRect, Ellipse, Polygon, Line };
    enum class Blend { Over, Erase };  // Erase cuts the shape's coverage out of what is below (holes)

    Kind kind = Kind::RoundRect;
    Blend blend = Blend::Over;
    glm::vec4 rect{0.0f};                     // RoundRect, Ellipse: x, y, width, height
    float radius = 0.0f;                      // RoundRect corners; Line half-thickness
    std::vector<glm::vec2> points;            // Polygon corners (any simple polygon), Line: from, to
    glm::vec4 color{1.0f};                    // straight alpha; the top colour of a gradient
    glm::vec4 colorBottom{-1.0f};             // r < 0: no gradient; else blends to it at the shape's bottom
    float outline = 0.0f;                     // width of a border drawn inside the edge, 0 for none
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// Draws the shapes in order onto a transparent picture, each edge anti-aliased over one pixel
// (coverage from the exact signed distance to the outline). Straight alpha, first row at the top.
Image RasterShapes(int width, int height, const std::vector<RasterShape>& shapes);

// Signed distance in pixels from p to the shape's edge, negative inside (tests and tools).
float ShapeDistance(const RasterShape& shape, glm::vec2 p);

}  // namespace engine
