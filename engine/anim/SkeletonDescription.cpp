/*
 * Reads a skeleton from JSON into a flat bone list and registers that parser as the asset loader
 * for the type. Parent names turn into list indices as the bones are read, so code that walks the
 * result front to back meets a parent before its children. Errors are reported with the bone's
 * place in the document.
 */
#include "engine/anim/SkeletonDescription.h"

#include "engine/anim/AnimJson.h"
#include "engine/core/AssetDatabase.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace engine {

int SkeletonDescription::Find(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<SkeletonDescription> SkeletonDescription::Parse(const std::string& file, AssetDatabase& db) {
    const nlohmann::json& j = db.LoadJson(file);
    anim_json::Reader r(file);
    auto desc = std::make_shared<SkeletonDescription>();
    const nlohmann::json& list = r.Array(j, "bones", "bones");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string place = fmt::format("bones[{}]", i);
        const nlohmann::json& b = r.Object(list[i], place);
        Bone bone;
        bone.name = r.String(b, "name", place);
        if (bone.name.empty()) r.Fail(place + ".name", "a bone needs a name");
        if (desc->Find(bone.name) >= 0) r.Fail(place + ".name", "bone '" + bone.name + "' appears twice");
        const std::string parent = r.StringOr(b, "parent", "", place);
        if (!parent.empty()) {
            // Find sees only the bones added so far, so a parent index is lower than the bone's
            // own: Spine listed after Hips gets 0. A bone that names itself or a later bone gets
            // -1 and is reported.
            bone.parent = desc->Find(parent);
            if (bone.parent < 0)
                r.Fail(place + ".parent", "unknown parent bone '" + parent + "' (parents come before their children)");
        }
        if (b.contains("position")) bone.position = r.Vec3Of(b["position"], place + ".position");
        if (b.contains("rotation")) bone.rotation = r.Rotation(b["rotation"], place + ".rotation");
        desc->bones.push_back(std::move(bone));
    }
    return desc;
}

ENGINE_REGISTER_ASSET_LOADER(SkeletonDescription, SkeletonDescription::Parse);

}  // namespace engine
