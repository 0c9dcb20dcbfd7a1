/*
 * Turns the JSON text of a curve file into a curve by way of the field registered below, and gives
 * the asset database a loader that does the same from a path.
 */
#include "game/characters/InterpolationCurve.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace Stridewell {

InterpolationCurve InterpolationCurve::FromJsonText(const std::string& text, const std::string& fileForErrors) {
    const nlohmann::json j = engine::AssetDatabase::ParseJson(text, fileForErrors);
    engine::LoadContext ctx;
    ctx.file = fileForErrors;
    // Checked before the struct read, so that a bare array or number is reported with the file and
    // the type found.
    if (!j.is_object()) ctx.Fail("expected an object with a \"Curve\", found " + engine::detail::JsonTypeName(j));
    InterpolationCurve curve;
    engine::detail::ReadStruct(engine::detail::RequireStructType(typeid(InterpolationCurve), "InterpolationCurve"),
                               &curve, j, ctx);
    // The file may list its keys in any order; they are put in order once, here.
    curve.Curve.Sort();
    return curve;
}

namespace {
std::shared_ptr<void> LoadInterpolationCurve(const std::string& path, engine::AssetDatabase& db) {
    return std::make_shared<InterpolationCurve>(InterpolationCurve::FromJsonText(db.ReadText(path), path));
}
}  // namespace

}  // namespace Stridewell

ENGINE_REGISTER_STRUCT(Stridewell::InterpolationCurve, "Stridewell.InterpolationCurve") {
    t.Field("Curve", &Stridewell::InterpolationCurve::Curve);
}

ENGINE_REGISTER_ASSET_LOADER(Stridewell::InterpolationCurve, Stridewell::LoadInterpolationCurve);
