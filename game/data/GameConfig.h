#pragma once

#include "engine/core/Math.h"
#include "game/data/TemplateRef.h"
#include "game/data/UiColors.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Texture;
}

namespace rookmarch::util {

// The configuration asset (assets/gameConfig.json): colours, textures, templates and template
// lists. Reached as DataManager::Instance->gameConfig. Lists start empty; all values are data.
class GameConfig {
public:
    static constexpr const char* kDefaultPath = "gameConfig.json";

    engine::Color idleColor;                        // not read by the code
    engine::Color playerColor;                      // not read by the code
    engine::Color enemyColor;                       // tint of the boss's material
    std::shared_ptr<engine::Texture> idleTexture;   // body of an idle recruit
    std::shared_ptr<engine::Texture> playerTexture; // body of a recruited crowd member
    std::shared_ptr<engine::Texture> enemyTexture;  // body of opponents
    TemplateRef playerPrefab;                       // not read by the code
    TemplateRef enemyPrefab;                        // enemy grunt (castle, cannon mode)
    TemplateRef keyPrefab;                          // key dropped on the track
    std::vector<TemplateRef> bossPrefabs;           // by id_boss of the boss table
    std::vector<engine::Color> fogColors;           // fog and background by level parity; two or more
    std::vector<TemplateRef> modules;               // track modules (TileMap roots)
    std::vector<TemplateRef> moduleCastles;         // castle modules that end a track
    std::vector<TemplateRef> swordPrefabs;          // by UserData::SwordIndex
    std::vector<TemplateRef> shieldPrefabs;         // by UserData::ShieldIndex
    std::vector<TemplateRef> hatPrefabs;            // only reachable through GetHatPrefab
    TemplateRef missileFire;                        // the magic boss's missile
    UiColors uiColors;                              // the screens' palette

    // Element `id` of a list, loaded. An id outside the list throws std::out_of_range naming the
    // list; nothing clamps or wraps.
    engine::GameObject* GetModule(int id) const;
    engine::GameObject* GetModuleCastle(int id) const;
    engine::GameObject* GetBossPrefab(int id) const;
    engine::GameObject* GetSwordPrefab(int id) const;
    engine::GameObject* GetShieldPrefab(int id) const;
    engine::GameObject* GetHatPrefab(int id) const;

    // Parses a configuration text; errors name `file`, the field path and, for JSON, line and column.
    static std::shared_ptr<GameConfig> FromJsonText(const std::string& text, const std::string& file);
};

}  // namespace rookmarch::util
