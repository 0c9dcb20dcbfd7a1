/*
 * Fills in the privacy page each time it is enabled, choosing its sentence by whether DataFolder
 * returns a path.
 */
#include "game/ui/PrivacyPage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

#include <filesystem>

namespace rookmarch::ui {

std::string PrivacyPage::DataFolder() {
    const engine::PrefsStore& prefs = engine::Prefs::Instance();
    if (!prefs.IsPersistent()) return "";
    // With an error code the lookup reports failure instead of throwing, and the stored path is
    // then shown unresolved.
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::absolute(prefs.FilePath().parent_path(), ec);
    return (ec ? prefs.FilePath().parent_path() : dir).lexically_normal().string();
}

void PrivacyPage::OnEnable() {
    // An empty folder means the prefs aren't persistent, so one string decides the sentence and
    // leaves the path line blank.
    const std::string folder = DataFolder();
    where->SetText(folder.empty() ? notSaved : savedHere);
    path->SetText(folder);
    engine::Moments::Mark("privacy");
}

void PrivacyPage::Close() { gameObject()->SetActive(false); }

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::PrivacyPage, "rookmarch.ui.PrivacyPage", engine::Behaviour) {
    using T = rookmarch::ui::PrivacyPage;
    t.Field("where", &T::where).Required();
    t.Field("path", &T::path).Required();
    t.Field("savedHere", &T::savedHere);
    t.Field("notSaved", &T::notSaved);
    t.Method("Close", &T::Close);
}
