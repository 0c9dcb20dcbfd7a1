#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

// Process-wide store of inactive objects, so bursts of effects, sounds, equipment and projectiles
// stop creating objects once the pools are warm.
//
// Two sides:
//   - by type (std::type_index): first in, first out;
//   - by string key ("Player_blood_fx", "Sword_1_2"): last in, first out.
// The pool neither checks for duplicates nor touches what it stores: by convention a user
// deactivates an object when it stores it and activates it after taking it.
//
// Entries are weak: an object destroyed while stored (say, with the scene that held its parent) is
// skipped by Get instead of being handed out dead.
class ObjectPool {
public:
    // The oldest object stored under the type, or null when there is none.
    // Throws std::bad_cast when the object taken is not a T.
    template <typename T>
    static T* Get(std::type_index keyType) {
        return Cast<T>(TakeOldest(keyType));
    }
    // Shorthand for Get<T>(typeid(T)).
    template <typename T>
    static T* Get() {
        return Get<T>(std::type_index(typeid(T)));
    }
    // The object stored last under the key, or null when there is none.
    template <typename T>
    static T* Get(std::string_view keyStr) {
        return Cast<T>(TakeNewest(keyStr));
    }

    static void Set(std::type_index key, engine::Object* value);
    static void Set(std::string_view keyStr, engine::Object* value);

    // Stored entries under a key, dead ones included (tools and tests).
    static int Count(std::type_index key);
    static int Count(std::string_view keyStr);
    // Forgets everything stored (tests; the game never empties the pool).
    static void Clear();

private:
    static engine::Object* TakeOldest(std::type_index key);
    static engine::Object* TakeNewest(std::string_view key);

    template <typename T>
    static T* Cast(engine::Object* o) {
        if (!o) return nullptr;
        if (T* t = dynamic_cast<T*>(o)) return t;
        throw std::bad_cast();
    }
};
