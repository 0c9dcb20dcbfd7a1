#pragma once

#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class AnimationClip;
class Component;
class GameObject;
struct MethodInfo;

// Finds, once, which behaviours of an object answer each event of a set of clips (by the methods
// their types register), so firing an event is a short loop with no lookups. An event no behaviour
// answers is reported once per clip and object, then skipped.
class AnimationEventBinder {
public:
    void Bind(GameObject* object, const std::vector<const AnimationClip*>& clips);
    // Calls every receiver of event `eventIndex` of clip `clipIndex`. An exception from a receiver
    // is reported once (like any behaviour callback) and does not stop the pass.
    void Fire(int clipIndex, int eventIndex) const;

private:
    struct Receiver {
        Ref<Component> component;
        const MethodInfo* method = nullptr;
    };
    struct Range {
        int first = 0, count = 0;
    };
    std::vector<const AnimationClip*> clipList_;
    std::vector<std::vector<Range>> events_;  // per clip, per event
    std::vector<Receiver> receivers_;
    std::vector<const AnimationClip*> warned_;  // clips already reported for this object
};

}  // namespace engine
