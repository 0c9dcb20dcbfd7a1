/*
 * Rotation, angle and vector helpers on top of glm that take and return angles in degrees, while
 * the trigonometry runs in radians. Euler and ToEuler share one axis order and must change
 * together. SafeNormalize turns a vector too short to have a direction into zero, which
 * LookRotation tests for.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quat Euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3{0, 0, 1});
    // Applied right to left: the turn about z first, then x, then y. The matrix entries ToEuler
    // reads hold only for this order.
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which this brings back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 ToEuler(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sinX = -m[2][1];
    float x, y, z;
    if (std::fabs(sinX) < 0.9999f) {
        x = std::asin(glm::clamp(sinX, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole yaw into y.
        x = sinX > 0 ? kPi / 2 : -kPi / 2;
        // Only the difference or sum of y and z survives here: x 90, y 30, z 10 reads back as y
        // 20, z 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, SafeNormalize(axis));
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = SafeNormalize(forwardIn);
    if (f == Vec3{0.0f}) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(upIn, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward parallel to up: pick any perpendicular right.
        r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign is dropped and the result stays within 0 to 180.
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is one third.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float DeltaAngle(float current, float target) {
    // From 350 to 10, -340 becomes 20, the short way round. The remainder is under one turn, so a
    // single correction is enough.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

Vec3 SafeNormalize(const Vec3& v) {
    const float len2 = glm::dot(v, v);
    // The finite test also catches NaN and squares that overflow to infinity.
    if (len2 < 1e-20f || !std::isfinite(len2)) return Vec3{0.0f};
    return v / std::sqrt(len2);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float len2 = glm::dot(v, v);
    if (len2 > maxLength * maxLength) return v / std::sqrt(len2) * maxLength;
    return v;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    const float n2 = glm::dot(normal, normal);
    if (n2 < 1e-20f) return v;
    // Dividing by the squared length means the normal need not be unit length.
    return v - normal * (glm::dot(v, normal) / n2);
}

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace engine::math
