#pragma once

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

#include <type_traits>

namespace engine {

// A weak handle to a game object or component. Reads as null once the target is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { Set(other.Get()); }

    T* Get() const {
        if (slot_ == kNone) return nullptr;
        return static_cast<T*>(Object::Resolve(slot_, generation_));
    }
    // Reaching through a Ref whose target is gone is a bug in the caller: test the Ref first.
    T* operator->() const {
        T* target = Get();
        ROOKMARCH_ASSERT(target != nullptr, "Ref used after its target was destroyed (or never set)");
        return target;
    }
    T& operator*() const {
        T* target = Get();
        ROOKMARCH_ASSERT(target != nullptr, "Ref used after its target was destroyed (or never set)");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    void Reset() { slot_ = kNone; generation_ = 0; }

private:
    static constexpr uint32_t kNone = 0xffffffffu;

    void Set(T* target) {
        if (!target) { Reset(); return; }
        const Object* o = target;
        slot_ = o->Slot();
        generation_ = o->Generation();
    }

    uint32_t slot_ = kNone;
    uint32_t generation_ = 0;
};

}  // namespace engine
