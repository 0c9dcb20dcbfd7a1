#pragma once

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace Stridewell {

// The last turn a motor worked out at one call site, kept with what it was worked out from. A
// running crowd asks the same turn every frame (same movement, same facing, same step), so the
// look rotation and the step towards it are taken from here instead of worked out again. Inputs
// match only bit for bit: a hit returns exactly what the work would have returned.
struct OrientMemo {
    engine::Vec3 movement{0.0f};
    engine::Quat target{1, 0, 0, 0};  // LookRotation(movement, up)
    engine::Quat from{1, 0, 0, 0};
    float maxDegrees = 0.0f;
    engine::Quat to{1, 0, 0, 0};      // RotateTowards(from, target, maxDegrees)
    // The last rotation written, with the parent's world rotation it was written under and the
    // local rotation that came out: writing it again under the same parent changes nothing.
    engine::Quat written{1, 0, 0, 0};
    engine::Quat parentRotation{1, 0, 0, 0};
    engine::Quat local{1, 0, 0, 0};
    const engine::Transform* parent = nullptr;
    bool hasTarget = false;
    bool hasTurn = false;
    bool hasWrite = false;

    const engine::Quat& Target(const engine::Vec3& m) {
        if (!hasTarget || !engine::math::SameBits(m, movement)) {
            movement = m;
            target = engine::math::LookRotation(m, engine::math::kUp);
            hasTarget = true;
            hasTurn = false;
        }
        return target;
    }

    // Towards Target(...) last asked for.
    const engine::Quat& Turn(const engine::Quat& f, float degrees) {
        if (!hasTurn || !engine::math::SameBits(f, from) || !engine::math::SameBits(degrees, maxDegrees)) {
            from = f;
            maxDegrees = degrees;
            to = engine::math::RotateTowards(f, target, degrees);
            hasTurn = true;
        }
        return to;
    }

    // t->SetRotation(q), skipped when it would write what t already holds.
    void Write(engine::Transform& t, const engine::Quat& q) {
        const engine::Transform* p = t.parent();
        const engine::Quat pr = p ? p->rotation() : engine::Quat(1, 0, 0, 0);
        if (hasWrite && p == parent && engine::math::SameBits(q, written) &&
            engine::math::SameBits(pr, parentRotation) && engine::math::SameBits(t.localRotation(), local))
            return;
        t.SetRotation(q);
        written = q;
        parentRotation = pr;
        parent = p;
        local = t.localRotation();
        hasWrite = true;
    }
};

}  // namespace Stridewell
