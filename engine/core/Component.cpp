/*
 * Answers a component's questions from its owner object and the state that object mirrors into it,
 * and passes enable changes to the engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

const std::string& Component::name() const { return owner_->name(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyQueued_ && ownerScene_ && ownerScene_->isLive() && ownerActive_;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the engine is told, because Engine::Wake reads it before calling OnEnable.
    enabled_ = value;
    Engine::Get().NotifyEnabled(this, value);
}

const TypeInfo& Component::Type() const { return TypeRegistry::Of(*this); }

}  // namespace engine
