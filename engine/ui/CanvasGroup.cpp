/*
 * Combines the settings of the CanvasGroups on an object and its ancestors. Alpha multiplies along
 * the chain, while the two flags need every enabled group to agree. Fade animates one group's
 * alpha through the tween factory.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Walks from the object itself up to the root, skipping disabled groups, until fn returns false. A
// null object visits nothing, so callers keep their defaults of 1 or true.
template <typename Fn>
void ForEachGroup(const GameObject* go, Fn&& fn) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled())
            if (!fn(*g)) return;
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1.0f;
    ForEachGroup(go, [&](CanvasGroup& g) { a *= g.alpha; return true; });
    return a;
}

bool CanvasGroup::IsInteractable(const GameObject* go) {
    bool on = true;
    // The first group that says no ends the walk.
    ForEachGroup(go, [&](CanvasGroup& g) { on = g.interactable; return on; });
    return on;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool on = true;
    ForEachGroup(go, [&](CanvasGroup& g) { on = g.blocksRaycasts; return on; });
    return on;
}

namespace Tweens {
Tween Fade(CanvasGroup* group, float end, float duration) {
    // Through a ref, so a group destroyed mid-fade is simply left alone.
    Ref<CanvasGroup> ref(group);
    // The group pointer serves here only as the key for Kill. No owner is passed, so the tween
    // still runs to its end after the group is gone.
    return To([ref] { return ref ? ref->alpha : 0.0f; },
              [ref](float v) { if (CanvasGroup* g = ref.Get()) g->alpha = v; },
              end, duration, group);
}
}  // namespace Tweens

ENGINE_REGISTER_COMPONENT(engine::CanvasGroup, "engine.CanvasGroup", engine::Component) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Method("SetAlpha", &CanvasGroup::SetAlpha);
}

}  // namespace engine
