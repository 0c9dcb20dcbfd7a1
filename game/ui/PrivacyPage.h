#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Text;
}

namespace rookmarch::ui {

// A short page saying what the game keeps and where: the page's text is scene data, and the
// `where` line is filled with this run's data directory when the page opens.
class PrivacyPage : public engine::Behaviour {
public:
    engine::Ref<engine::Text> where;  // "Kept in: <data directory>"

    void OnEnable() override;
    void Close();

    // The line for `where`: the folder of prefs.json, or that nothing is written this session.
    static std::string DataDirectoryLine();
};

}  // namespace rookmarch::ui
