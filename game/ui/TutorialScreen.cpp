/*
 * Lifts the target button onto the overlay at Start and gives it back when the tutorial ends.
 * OnClick only asks the screen manager, whose OffTut calls Refesh and hides the overlay.
 */
#include "game/ui/TutorialScreen.h"

#include "engine/core/Reflect.h"
#include "game/data/DataManager.h"
#include "game/ui/UIManager.h"

namespace rookmarch::ui {

void TutorialScreen::Start() {
    engine::Transform* button = buttonTarget.Get();
    if (!button) return;
    // Read before the lift, which takes the button away from this parent.
    originTransform = button->parent();
    lift_.Lift(button, transform());
}

void TutorialScreen::OnClick() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data || !data->userData().tut) return;
    if (managers::UIManager* screens = managers::UIManager::Instance.Get()) screens->OffTut();
}

void TutorialScreen::Refesh() { lift_.Restore(); }

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::TutorialScreen, "rookmarch.ui.TutorialScreen", engine::Behaviour) {
    using T = rookmarch::ui::TutorialScreen;
    t.Field("buttonTarget", &T::buttonTarget).Required();
    // Not required, as Start overwrites it.
    t.Field("originTransform", &T::originTransform);
    t.Method("OnClick", &T::OnClick);
    t.Method("Refesh", &T::Refesh);
}
