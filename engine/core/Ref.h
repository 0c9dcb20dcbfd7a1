#pragma once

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
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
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
