#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {

class AnimationClip;
class Component;
class GameObject;
struct MethodInfo;

// Finds which behaviours of an object answer each event of a set of clips (by the methods their types
// register), so firing an event is a short loop with no lookups. The table is built when an event first
// fires and again after the object's components change, so behaviours added after the controller was set
// (objects built in code) get their events too. An event no behaviour answers is reported once per clip
// and object, then skipped.
class AnimationEventBinder {
public:
    void Bind(GameObject* object, const std::vector<const AnimationClip*>& clips);
    // Calls every receiver of event `eventIndex` of clip `clipIndex`. An exception from a receiver
    // is reported once (like any behaviour callback) and does not stop the pass.
    void Fire(int clipIndex, int eventIndex);

private:
    void Resolve();

    struct Receiver {
        Ref<Component> component;
        const MethodInfo* method = nullptr;
    };
    struct Range {
        int first = 0, count = 0;
    };
    GameObject* object_ = nullptr;  // the binder's owner lives on this object
    uint32_t resolvedVersion_ = 0;  // the object's components version the table was built for
    bool resolved_ = false;
    std::vector<const AnimationClip*> clipList_;
    std::vector<std::vector<Range>> events_;  // per clip, per event
    std::vector<Receiver> receivers_;
    std::vector<const AnimationClip*> warned_;  // clips already reported for this object
};

}  // namespace engine
