/*
 * Writes both hint lines each time the object is enabled, choosing the pair from the current
 * gameplay manager's mode.
 */
#include "game/ui/StartHint.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GameplayManager.h"

namespace rookmarch::ui {

void StartHint::OnEnable() {
    // The scene's gameplay manager wakes before its canvas; without one the track's lines stand.
    const managers::GameplayManager* gm = managers::GameplayManager::Instance.Get();
    // Every mode other than Canon, and a missing manager, selects the run pair.
    const bool canon = gm && gm->mode == managers::Mode::Canon;
    if (engine::Text* t = caption.Get()) t->text = canon ? canonCaption : runCaption;
    if (engine::Text* t = sub.Get()) t->text = canon ? canonSub : runSub;
}

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::StartHint, "rookmarch.ui.StartHint", engine::Behaviour) {
    using T = rookmarch::ui::StartHint;
    // Just the two text references are required; the four wordings have defaults in the class.
    t.Field("caption", &T::caption).Required();
    t.Field("sub", &T::sub).Required();
    t.Field("runCaption", &T::runCaption);
    t.Field("runSub", &T::runSub);
    t.Field("canonCaption", &T::canonCaption);
    t.Field("canonSub", &T::canonSub);
}
