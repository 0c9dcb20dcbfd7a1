#include "engine/anim/AnimationEventBinder.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace engine {

void AnimationEventBinder::Bind(GameObject* object, const std::vector<const AnimationClip*>& clips) {
    clipList_ = clips;
    events_.assign(clips.size(), {});
    receivers_.clear();
    for (size_t c = 0; c < clips.size(); ++c) {
        const AnimationClip* clip = clips[c];
        std::string unanswered;
        for (const AnimationEvent& ev : clip->events) {
            Range r;
            r.first = static_cast<int>(receivers_.size());
            for (const auto& comp : object->components()) {
                const Component& held = *comp;
                const TypeInfo* type = TypeRegistry::Find(typeid(held));
                if (!type) continue;
                if (const MethodInfo* m = type->FindMethod(ev.function)) receivers_.push_back({Ref<Component>(comp.get()), m});
            }
            r.count = static_cast<int>(receivers_.size()) - r.first;
            if (r.count == 0 && unanswered.find("'" + ev.function + "'") == std::string::npos)
                unanswered += (unanswered.empty() ? "'" : ", '") + ev.function + "'";
            events_[c].push_back(r);
        }
        if (!unanswered.empty() && std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
            warned_.push_back(clip);
            Log::Warn("{}: animation events {} of '{}' name no method of the object's behaviours; skipped",
                      clip->path, unanswered, object->name());
        }
    }
}

void AnimationEventBinder::Fire(int clipIndex, int eventIndex) const {
    if (clipIndex < 0 || clipIndex >= static_cast<int>(events_.size())) return;
    const Range& r = events_[clipIndex][eventIndex];
    const AnimationEvent& ev = clipList_[clipIndex]->events[eventIndex];
    for (int i = r.first; i < r.first + r.count; ++i) {
        Component* c = receivers_[i].component.Get();
        if (!c || !c->enabled()) continue;
        try {
            receivers_[i].method->invoke(static_cast<void*>(c), ev.argument);
        } catch (const std::exception& e) {
            Engine::Get().ReportException(c, "animation event", e);
        }
    }
}

}  // namespace engine
