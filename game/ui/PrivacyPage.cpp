/*
 * Fills the page's one computed line each time it is enabled, from where the prefs store keeps its
 * file, and hides the page on Close.
 */
#include "game/ui/PrivacyPage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

#include <filesystem>

namespace rookmarch::ui {

std::string PrivacyPage::DataDirectoryLine() {
    const engine::PrefsStore& prefs = engine::Prefs::Instance();
    if (!prefs.IsPersistent()) return "This session keeps everything in memory only.";
    // With an error_code a failure is reported instead of thrown, and the folder is then shown as
    // stored. lexically_normal works on the text alone: "a/./b/../c" reads "a/c".
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::absolute(prefs.FilePath().parent_path(), ec);
    return "Kept in: " + (ec ? prefs.FilePath().parent_path() : dir).lexically_normal().string();
}

void PrivacyPage::OnEnable() {
    where->SetText(DataDirectoryLine());
    engine::Moments::Mark("privacy");
}

void PrivacyPage::Close() { gameObject()->SetActive(false); }

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::PrivacyPage, "rookmarch.ui.PrivacyPage", engine::Behaviour) {
    t.Field("where", &rookmarch::ui::PrivacyPage::where).Required();
    t.Method("Close", &rookmarch::ui::PrivacyPage::Close);
}
