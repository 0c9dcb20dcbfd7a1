/*
 * Maps each event of a set of clips to the component methods that answer it, and calls them. Bind
 * only stores the object and the clips; Fire builds the table through Resolve when there is none
 * yet or when the object's components version has moved on. All receivers lie in one flat list,
 * and each event holds a range of it. Clips are kept as raw pointers, so they must outlive their
 * use here.
 */
#include "engine/anim/AnimationEventBinder.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace engine {

void AnimationEventBinder::Bind(GameObject* object, const std::vector<const AnimationClip*>& clips) {
    object_ = object;
    clipList_ = clips;
    // The inner ranges stay stale until Resolve runs, which resolved_ = false ensures before Fire
    // reads them. warned_ is kept, so binding again does not repeat a warning.
    events_.resize(clips.size());
    receivers_.clear();
    resolved_ = false;
}

void AnimationEventBinder::Resolve() {
    resolved_ = true;
    resolvedVersion_ = object_->componentsVersion();
    receivers_.clear();  // keeps its capacity: a re-resolve after the first allocates little or nothing
    for (size_t c = 0; c < clipList_.size(); ++c) {
        const AnimationClip* clip = clipList_[c];
        std::vector<Range>& ranges = events_[c];
        ranges.clear();
        bool unanswered = false;
        for (const AnimationEvent& ev : clip->events) {
            Range r;
            // If the first event has two receivers and the second has one, their ranges are {0, 2}
            // and {2, 1}.
            r.first = static_cast<int>(receivers_.size());
            for (const auto& comp : object_->components()) {
                const Component& held = *comp;
                // typeid on a reference gives the component's actual class, not Component; classes
                // that are not registered are skipped.
                const TypeInfo* type = TypeRegistry::Find(typeid(held));
                if (!type) continue;
                if (const MethodInfo* m = type->FindMethod(ev.function)) receivers_.push_back({Ref<Component>(comp.get()), m});
            }
            r.count = static_cast<int>(receivers_.size()) - r.first;
            unanswered = unanswered || r.count == 0;
            ranges.push_back(r);
        }
        if (!unanswered || std::find(warned_.begin(), warned_.end(), clip) != warned_.end()) continue;
        warned_.push_back(clip);
        std::string names;
        for (size_t e = 0; e < clip->events.size(); ++e) {
            const std::string& fn = clip->events[e].function;
            // Searching with the quotes on keeps "Step" from matching inside 'FootStep', and lists
            // a name used by several events once.
            if (ranges[e].count == 0 && names.find("'" + fn + "'") == std::string::npos)
                names += (names.empty() ? "'" : ", '") + fn + "'";
        }
        Log::Warn("{}: animation events {} of '{}' name no method of the object's behaviours; skipped", clip->path,
                  names, object_->name());
    }
}

// clipIndex counts in the order of the list given to Bind, and eventIndex in the clip's sorted
// events.
void AnimationEventBinder::Fire(int clipIndex, int eventIndex) {
    if (clipIndex < 0 || clipIndex >= static_cast<int>(events_.size()) || !object_) return;
    if (!resolved_ || resolvedVersion_ != object_->componentsVersion()) Resolve();
    const Range r = events_[clipIndex][eventIndex];  // a copy: a receiver may fire events of its own
    const AnimationEvent& ev = clipList_[clipIndex]->events[eventIndex];
    for (int i = r.first; i < r.first + r.count; ++i) {
        Component* c = receivers_[i].component.Get();
        if (!c || !c->isActiveAndEnabled()) continue;  // an earlier receiver may have deactivated the object
        // Caught per receiver, so the remaining receivers of the same event are still called.
        try {
            receivers_[i].method->invoke(static_cast<void*>(c), ev.argument);
        } catch (const std::exception& e) {
            Engine::Get().ReportException(c, "animation event", e);
        }
        // A receiver may have added or removed components: the table is rebuilt on the next event.
    }
}

}  // namespace engine
