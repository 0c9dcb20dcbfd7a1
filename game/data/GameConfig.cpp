/*
 * Builds a GameConfig from JSON text and hands out templates from its lists by index. The loader
 * registered on the last line reads the asset's text and passes it to FromJsonText, which fills a
 * fresh object through the field registrations near the end. The six getters share one bounds
 * check and resolve a template only when asked, so a configuration that parses says nothing yet
 * about whether its templates load.
 */
#include "game/data/GameConfig.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <stdexcept>

namespace rookmarch::util {
namespace {

// An entry with an empty path passes the bounds check and comes back as null, so a caller has to
// expect null as well as the exception.
engine::GameObject* At(const std::vector<TemplateRef>& list, int id, const char* listName) {
    // The -1 that means none in SwordIndex, ShieldIndex or id_boss throws here, so it must be
    // tested before the call. With an empty list even index 0 throws, since 0 >= 0.
    if (id < 0 || static_cast<size_t>(id) >= list.size())
        throw std::out_of_range(
            fmt::format("GameConfig.{}: index {} is outside the list of {} entries", listName, id, list.size()));
    return list[static_cast<size_t>(id)].Get();
}

// The shared_ptr<void> still destroys a GameConfig properly, because the control block remembers
// the type it was made with.
std::shared_ptr<void> LoadGameConfig(const std::string& path, engine::AssetDatabase& db) {
    return GameConfig::FromJsonText(db.ReadText(path), path);
}

}  // namespace

engine::GameObject* GameConfig::GetModule(int id) const { return At(modules, id, "modules"); }
engine::GameObject* GameConfig::GetModuleCastle(int id) const { return At(moduleCastles, id, "moduleCastles"); }
engine::GameObject* GameConfig::GetBossPrefab(int id) const { return At(bossPrefabs, id, "bossPrefabs"); }
engine::GameObject* GameConfig::GetSwordPrefab(int id) const { return At(swordPrefabs, id, "swordPrefabs"); }
engine::GameObject* GameConfig::GetShieldPrefab(int id) const { return At(shieldPrefabs, id, "shieldPrefabs"); }
engine::GameObject* GameConfig::GetHatPrefab(int id) const { return At(hatPrefabs, id, "hatPrefabs"); }

std::shared_ptr<GameConfig> GameConfig::FromJsonText(const std::string& text, const std::string& file) {
    const nlohmann::json j = engine::AssetDatabase::ParseJson(text, file);
    engine::LoadContext ctx;
    // Set before the read, so that an error in a field can name the file it came from.
    ctx.file = file;
    auto config = std::make_shared<GameConfig>();
    engine::detail::ReadStruct(engine::detail::RequireStructType(typeid(GameConfig), "rookmarch.util.GameConfig"),
                               config.get(), j, ctx);
    return config;
}

}  // namespace rookmarch::util

using rookmarch::util::GameConfig;

// The quoted names are the JSON keys, so renaming one here means renaming it in the asset too.
ENGINE_REGISTER_STRUCT(rookmarch::util::UiColors, "rookmarch.util.UiColors") {
    using rookmarch::util::UiColors;
    t.Field("panel", &UiColors::panel);
    t.Field("header", &UiColors::header);
    t.Field("backdrop", &UiColors::backdrop);
    t.Field("buy", &UiColors::buy);
    t.Field("video", &UiColors::video);
    t.Field("gold", &UiColors::gold);
    t.Field("text", &UiColors::text);
    t.Field("textDark", &UiColors::textDark);
    t.Field("outline", &UiColors::outline);
    t.Field("accent", &UiColors::accent);
    t.Field("switchOn", &UiColors::switchOn);
    t.Field("switchOff", &UiColors::switchOff);
    t.Field("sky", &UiColors::sky);
}

// The template fields go through TemplateRef's FieldTraits, which check the form of a path but
// load nothing.
ENGINE_REGISTER_STRUCT(GameConfig, "rookmarch.util.GameConfig") {
    t.Field("idleColor", &GameConfig::idleColor);
    t.Field("playerColor", &GameConfig::playerColor);
    t.Field("enemyColor", &GameConfig::enemyColor);
    t.Field("idleTexture", &GameConfig::idleTexture);
    t.Field("playerTexture", &GameConfig::playerTexture);
    t.Field("enemyTexture", &GameConfig::enemyTexture);
    t.Field("playerPrefab", &GameConfig::playerPrefab);
    t.Field("enemyPrefab", &GameConfig::enemyPrefab);
    t.Field("keyPrefab", &GameConfig::keyPrefab);
    t.Field("bossPrefabs", &GameConfig::bossPrefabs);
    t.Field("fogColors", &GameConfig::fogColors);
    t.Field("modules", &GameConfig::modules);
    t.Field("moduleCastles", &GameConfig::moduleCastles);
    t.Field("swordPrefabs", &GameConfig::swordPrefabs);
    t.Field("shieldPrefabs", &GameConfig::shieldPrefabs);
    t.Field("hatPrefabs", &GameConfig::hatPrefabs);
    t.Field("missileFire", &GameConfig::missileFire);
    t.Field("uiColors", &GameConfig::uiColors);
}

ENGINE_REGISTER_ASSET_LOADER(GameConfig, rookmarch::util::LoadGameConfig);
