/*
 * Builds a camera's matrices and projects world points to pixels with them.
 */
#include "engine/render/RenderQueue.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

CameraView CameraView::Perspective(const glm::vec3& position, const glm::quat& rotation, float fovYDegrees,
                                   float aspect, float nearPlane, float farPlane) {
    CameraView v;
    v.position = position;
    v.rotation = rotation;
    glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    // Left-handed world, camera looking along +Z; GL looks along -Z, so mirror Z after the inverse.
    v.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
    float fov = glm::radians(std::clamp(fovYDegrees, 1.0f, 179.0f));
    // The clamps keep near above zero and far beyond near, since equal planes would divide by zero
    // in the projection.
    nearPlane = std::max(nearPlane, 1e-4f);
    farPlane = std::max(farPlane, nearPlane * 1.001f);
    v.projection = glm::perspective(fov, std::max(aspect, 1e-4f), nearPlane, farPlane);
    v.viewProjection = v.projection * v.view;
    return v;
}

glm::vec3 CameraView::WorldToScreen(const glm::vec3& world, int width, int height) const {
    glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    // A point at or behind the camera plane has no projection; z = -1 marks it, as other points
    // return their positive distance along the view.
    if (clip.w <= 0.0f) {
        return {0.0f, 0.0f, -1.0f};
    }
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // y is flipped: ndc 1 is the top and becomes 0.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - ndc.y * 0.5f) * static_cast<float>(height),
            clip.w};
}

} // namespace engine
