#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Text;
}

namespace rookmarch::ui {

// A short page saying what the game keeps and where: the page's text is scene data; when the page
// opens, `where` says in words where this session saves, and `path` (smaller, under it) gives
// the folder itself for a player who wants to find it.
class PrivacyPage : public engine::Behaviour {
public:
    // Scene data.
    engine::Ref<engine::Text> where;
    engine::Ref<engine::Text> path;
    std::string savedHere = "Saved on this device, in this folder:";
    std::string notSaved = "This session keeps everything in memory only: nothing is saved.";

    void OnEnable() override;
    void Close();

    // The folder prefs.json is saved in, or "" when this session writes nothing.
    static std::string DataFolder();
};

}  // namespace rookmarch::ui
