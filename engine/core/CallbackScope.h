#pragma once

#include "engine/core/Engine.h"

namespace engine {

// Open while the engine or a system calls into behaviours (lifecycle calls, trigger and capsule-bump
// callbacks, animation events). A DestroyImmediate made inside one deactivates the object at once but
// frees it only when the outermost scope closes, so the code that raised the callback, and the behaviour
// that called DestroyImmediate, never run on freed memory. Scopes nest; they cost a counter.
class CallbackScope {
public:
    CallbackScope() { Engine::Get().BeginCallbacks(); }
    ~CallbackScope() { Engine::Get().EndCallbacks(); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

}  // namespace engine
