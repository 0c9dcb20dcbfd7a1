#include "engine/ui/EventSystem.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Input.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace engine {

namespace {

EventSystem* g_current = nullptr;

bool IsHandler(Component* c) {
    return dynamic_cast<IPointerDownHandler*>(c) || dynamic_cast<IPointerUpHandler*>(c);
}

// The object itself or the nearest parent that carries a pointer handler.
GameObject* HandlerObject(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (c->isActiveAndEnabled() && IsHandler(c.get())) return t->gameObject();
    return nullptr;
}

template <typename Handler, typename Fn>
void SendTo(GameObject* target, const char* callback, Fn&& fn) {
    if (!target) return;
    // Handlers may change the object's components; walk a copy of the list.
    std::vector<Component*> receivers;
    for (const auto& c : target->components())
        if (dynamic_cast<Handler*>(c.get())) receivers.push_back(c.get());
    for (Component* c : receivers) {
        if (!c->isActiveAndEnabled()) continue;
        try {
            fn(*dynamic_cast<Handler*>(c));
        } catch (const std::exception& e) {
            Engine::Get().ReportException(c, callback, e);
        } catch (...) {
            Engine::Get().ReportException(c, callback, std::runtime_error("unknown exception"));
        }
    }
}

}  // namespace

EventSystem::EventSystem() {
    if (!g_current) g_current = this;
}

EventSystem::~EventSystem() {
    if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::current() { return g_current; }

bool EventSystem::IsPointerPressed(int pointerId) const {
    return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
}

GameObject* EventSystem::FindTarget(Vec2 position) const {
    if (raycaster_) return HandlerObject(raycaster_(position));
    Component* last = nullptr;
    FindObjectOfTypeErased([&](Component* c) -> Component* {
        if (c->isActiveAndEnabled() && IsHandler(c)) last = c;
        return nullptr;
    });
    return last ? last->gameObject() : nullptr;
}

void EventSystem::Input() {
    engine::Input::NewFrame();
    const int n = engine::Input::pointerTransitionCount();
    for (int i = 0; i < n; ++i) {
        const engine::Input::PointerTransition t = engine::Input::GetPointerTransition(i);
        if (t.down) PointerDown(t.pointerId, t.position);
        else PointerUp(t.pointerId, t.position);
    }
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
    if (IsPointerPressed(pointerId)) PointerUp(pointerId, position);  // a lost up: close the old press first
    GameObject* target = FindTarget(position);
    if (!target) return;
    presses_.push_back({pointerId, Ref<GameObject>(target), position});
    const PointerEventData data{pointerId, position, position};
    SendTo<IPointerDownHandler>(target, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
    if (it == presses_.end()) return;
    const Press press = *it;
    presses_.erase(it);
    const PointerEventData data{pointerId, position, press.pressPosition};
    SendTo<IPointerUpHandler>(press.target.Get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
}

void EventSystem::OnSceneUnloading(Scene& /*scene*/) {
    // Presses on objects of the leaving scene read null through their refs; nothing else to keep.
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(), [](const Press& p) { return !p.target; }),
                   presses_.end());
}

}  // namespace engine
