#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// Position, rotation and scale relative to the parent; world values are derived and cached.
class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    // Local
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    // World
    Vec3 position() const {
        UpdateWorld();
        return Vec3(world_[3]);
    }
    Quat rotation() const {
        UpdateWorld();
        return worldRotation_;
    }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    Vec3 lossyScale() const;
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }
    void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

    const Mat4& localToWorldMatrix() const {
        UpdateWorld();
        return world_;
    }
    // A stamp of the world values, new each time they are worked out again (never reused). A reader
    // that kept one knows an equal stamp means the same world position, rotation and scale, bit for
    // bit; a new stamp may still bring the same values.
    uint64_t worldStamp() const {
        UpdateWorld();
        return worldStamp_;
    }
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vec3& eulerDegrees);  // in local space
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = math::kUp);
    void LookAt(const Transform& target, const Vec3& worldUp = math::kUp) { LookAt(target.position(), worldUp); }
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);

    // Hierarchy
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // throws std::out_of_range
    const std::vector<Transform*>& children() const { return children_; }
    // Path of child names separated by '/', relative to this transform.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    // Moves this transform to `index` among its siblings (clamped); UI draws siblings in this order.
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& other) const;
    Transform* root();

private:
    friend class GameObject;
    friend class Lifecycle;
    // World values are computed when read. A change marks only the transform changed: each world
    // value carries a stamp, and a child's is stale when its parent's stamp moved on since. Moving a
    // character's root so never walks its bones. A read checks the ancestors up to one already
    // found current since the last change anywhere, so reads in hierarchy order stay constant time.
    // The basis (the matrix's first three columns and the world rotation) has a stamp of its own: a
    // move that turns and scales nothing here or above works out only the translation again.
    void MarkDirty();          // any local value or the parent changed
    void MarkMovedOnly();      // only the local position changed
    bool WorldStale() const { return dirty_ || (parent_ && parentStamp_ != parent_->worldStamp_); }
    // Inline: a read of a transform found current since the last change anywhere costs a compare.
    void UpdateWorld() const {
        if (currentAt_ != changes_) RefreshChain();
    }
    void RefreshChain() const;
    void RefreshDeepChain() const;
    void RefreshWorld() const;  // from the parent's world values, which must be current
    void SetParentRaw(Transform* p);  // no lifecycle, no world-position keeping
    friend class Engine;

    // A count of the changes to any transform (transforms live on the main thread).
    static inline uint64_t changes_ = 1;

    // What a read of the world values touches comes first and together: a crowd's bones are read
    // from memory that is no longer in cache.
    Transform* parent_ = nullptr;
    mutable bool dirty_ = true;         // local values or the parent changed since world_ was computed
    mutable bool basisDirty_ = true;    // the local rotation or scale or the parent changed since then
    mutable uint64_t worldStamp_ = 0;   // new for every computation of world_; never reused
    mutable uint64_t parentStamp_ = 0;  // the parent's worldStamp_ that world_ was computed from
    mutable uint64_t currentAt_ = 0;    // the change count when world_ was last found current
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable uint64_t basisStamp_ = 0;   // new for every computation of the basis
    mutable uint64_t parentBasisStamp_ = 0;  // the parent's basisStamp_ the basis was computed from

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    std::vector<Transform*> children_;
};

}  // namespace engine
