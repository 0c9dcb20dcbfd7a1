#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

Transform::Transform() {}

namespace {

// Scratch stack for the walk up from a transform to its root; it keeps its capacity, so a walk
// allocates nothing once the deepest hierarchy has been seen. Hierarchies can be deeper than the
// call stack allows.
std::vector<const Transform*>& WorldChain() {
    thread_local std::vector<const Transform*> chain;
    return chain;
}

// Stamps of world values. Transforms live on the main thread.
uint64_t g_lastWorldStamp = 0;

// Objects are usually destroyed last child first, so look from the back.
void EraseChild(std::vector<Transform*>& children, Transform* child) {
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i] == child) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

}  // namespace

Transform::~Transform() {
    // Children are destroyed by their object; here only the links go.
    if (parent_) EraseChild(parent_->children_, this);
    // Surviving children become roots and keep their local values, which from now on act as world
    // values. Their active state is recomputed because this parent no longer affects it.
    for (Transform* c : children_) {
        c->parent_ = nullptr;
        c->MarkDirty();
        if (c->gameObject()) c->gameObject()->RefreshActiveInHierarchy();
    }
}

void Transform::RefreshWorld() const {
    const bool basisCurrent = !basisDirty_ && (!parent_ || parentBasisStamp_ == parent_->basisStamp_);
    if (basisCurrent) {
        // Only moved, here or above: the translation column as the full product makes it, and the
        // rest as it is (the same inputs would give the same bits).
        const Vec3& p = localPosition_;
        if (parent_) {
            const Mat4& a = parent_->world_;
            world_[3] = a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3];
        } else {
            world_[3] = Vec4(p, 1.0f);
        }
    } else {
        const Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            world_ = math::AffineMul(parent_->world_, local);
            worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
            parentBasisStamp_ = parent_->basisStamp_;
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
        }
        basisStamp_ = ++g_lastWorldStamp;
        basisDirty_ = false;
    }
    if (parent_) parentStamp_ = parent_->worldStamp_;
    worldStamp_ = ++g_lastWorldStamp;
    dirty_ = false;
}

void Transform::MarkDirty() {
    dirty_ = true;
    basisDirty_ = true;
    ++changes_;
}

void Transform::MarkMovedOnly() {
    dirty_ = true;
    ++changes_;
}

void Transform::RefreshChain() const {
    // Up to the first ancestor found current since the last change, then down again, refreshing
    // what is stale; a refresh makes the children stale. A crowd's transforms sit a few levels
    // deep: their walk fits on the stack.
    constexpr int kShallow = 8;
    const Transform* shallow[kShallow];
    int depth = 0;
    for (const Transform* t = this; t && t->currentAt_ != changes_; t = t->parent_) {
        if (depth == kShallow) return RefreshDeepChain();
        shallow[depth++] = t;
    }
    while (depth > 0) {
        const Transform* t = shallow[--depth];
        if (t->WorldStale()) t->RefreshWorld();
        t->currentAt_ = changes_;
    }
}

void Transform::RefreshDeepChain() const {
    std::vector<const Transform*>& chain = WorldChain();
    const size_t base = chain.size();
    chain.push_back(this);
    for (const Transform* t = parent_; t && t->currentAt_ != changes_; t = t->parent_) chain.push_back(t);
    while (chain.size() > base) {
        const Transform* t = chain.back();
        chain.pop_back();
        if (t->WorldStale()) t->RefreshWorld();
        t->currentAt_ = changes_;
    }
}

// A value written again bit for bit changes nothing and marks nothing changed (a standing or
// straight-running crowd rewrites its facing every frame).
using math::SameBits;

void Transform::SetLocalPosition(const Vec3& p) {
    if (SameBits(p, localPosition_)) return;
    localPosition_ = p;
    MarkMovedOnly();
}

void Transform::SetLocalRotation(const Quat& q) {
    const Quat n = glm::normalize(q);
    if (SameBits(n, localRotation_)) return;
    localRotation_ = n;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    MarkDirty();
}

Mat4 Transform::worldToLocalMatrix() const {
    // A crowd's members all ask their group's inverse as the physics writes them back: keep the
    // last one with the exact matrix it came from.
    struct Last {
        Mat4 world{1.0f};
        Mat4 inverse{1.0f};
        bool set = false;
    };
    static Last last;
    const Mat4& world = localToWorldMatrix();
    if (!last.set || !SameBits(world, last.world)) last = {world, glm::inverse(world), true};
    return last.inverse;
}

void Transform::SetPosition(const Vec3& p) {
    // Under an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored
    // as (2, 0, 0).
    if (parent_) SetLocalPosition(parent_->InverseTransformPoint(p));
    else SetLocalPosition(p);
}

void Transform::SetRotation(const Quat& q) {
    if (parent_) SetLocalRotation(glm::inverse(parent_->rotation()) * q);
    else SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::lossyScale() const {
    const Mat4& m = localToWorldMatrix();
    // Column lengths carry no sign, so a scale of -2 reads as 2.
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }

// Multiplying on the right turns the object about its own axes, not its parent's.
void Transform::Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * math::Euler(eulerDegrees)); }

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (math::SqrMagnitude(d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = math::AngleAxis(degrees, axis);
    // The offset from the point is turned, then added back: from (3, 0, 0), 180 degrees about y
    // around (1, 0, 0) gives (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Only a transform with children can be asked to go under one of them.
    if (!children_.empty())
        for (Transform* p = newParent; p; p = p->parent_)
            if (p == this) throw std::invalid_argument("cannot parent '" + name() + "' under its own child");
    // The active state and world values must be read before relinking, which changes what they are
    // derived from.
    const bool wasActive = gameObject()->activeInHierarchy();
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    SetParentRaw(newParent);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        if (parent_) {
            const Vec3 ps = parent_->lossyScale();
            // A world scale of 6 under a parent scale of 2 becomes a local 3. On an axis where the
            // parent's scale is 0, the old world scale is stored undivided.
            SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
        } else {
            SetLocalScale(ws);
        }
    }
    gameObject()->OnParentChanged(wasActive);
}

void Transform::SetParentRaw(Transform* p) {
    // Relinks without checking for cycles or keeping the world pose; SetParent does both around
    // this call. The transform becomes the new parent's last child, and its local values stay the
    // same.
    if (parent_) EraseChild(parent_->children_, this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    MarkDirty();
    if (gameObject()) gameObject()->RefreshActiveInHierarchy();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child index " + std::to_string(index) + " out of range on '" + name() + "' (" +
                                std::to_string(childCount()) + " children)");
    return children_[index];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Empty and "." parts stay on the current transform, so "Body//Arm" equals "Body/Arm" and
        // an empty path returns this transform. Other parts match direct children only, and the
        // first match wins.
        if (part == "." || part.empty()) next = cur;
        else
            for (Transform* c : cur->children_)
                if (c->name() == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    // Removing first means the index refers to the list without this transform: moving A to 2 in
    // [A, B, C] gives [B, C, A]. Larger indices also land at the end, negative ones at the front.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    const int at = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + at, this);
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace engine
