/*
 * Resolves the bone name, looks for an Animator from the parent object upward and moves the object
 * under that bone, once, in Start. An unknown name throws, while a missing parent, Animator or
 * bone leaves the object where it is.
 */
#include "game/characters/BoneMount.h"

#include "engine/anim/Animator.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace rookmarch::controller {

void BoneMount::Start() {
    const engine::HumanBodyBones which = engine::HumanBoneFromName(bone);
    if (which == engine::HumanBodyBones::LastBone)
        throw engine::DataError("object '" + gameObject()->name() + "'", "BoneMount.bone",
                                "'" + bone + "' is not a humanoid bone name");
    engine::Transform* parent = transform()->parent();
    const engine::Animator* body = parent ? parent->gameObject()->GetComponentInParent<engine::Animator>() : nullptr;
    engine::Transform* target = body ? body->GetBoneTransform(which) : nullptr;
    if (!target || target == parent) return;  // no skeleton above, or already mounted
    // The local pose is read before the reparenting and written back after it, so the same offset
    // now counts from the bone instead of the old parent.
    const engine::Vec3 p = transform()->localPosition();
    const engine::Quat r = transform()->localRotation();
    transform()->SetParent(target, false);
    transform()->SetLocalPosition(p);
    transform()->SetLocalRotation(r);
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::BoneMount, "rookmarch.controller.BoneMount", engine::Behaviour) {
    t.Field("bone", &rookmarch::controller::BoneMount::bone);
}
