/*
 * Each frame, Input() has the queued platform events applied, replays the resulting downs and ups
 * in order, then refreshes hovers from the final positions. Two lists keyed by pointer id carry
 * state between frames: presses_ remembers which object took a down, hovers_ which object a
 * pointer was last over. Both hold Ref handles, so an object destroyed in between reads as null
 * and gets no events. FindTarget turns a position into an object with a handler, and SendTo
 * delivers a callback to its matching components. Ids from 0 up are fingers, negative ids are
 * mouse buttons, and -1 also stands for the hovering mouse.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace engine {

namespace {

// Claimed by an instance constructed while this is null and cleared only by that same instance;
// another one alive at that time does not take over.
EventSystem* g_current = nullptr;

// One interface is enough. An object that handles only clicks is therefore also the target for
// downs and hovers, and SendTo skips the callbacks it lacks.
bool IsHandler(Component* c) {
    return dynamic_cast<IPointerDownHandler*>(c) || dynamic_cast<IPointerUpHandler*>(c) ||
           dynamic_cast<IPointerEnterHandler*>(c) || dynamic_cast<IPointerExitHandler*>(c) ||
           dynamic_cast<IPointerClickHandler*>(c);
}

// The object itself or the nearest parent that carries a pointer handler.
GameObject* HandlerObject(GameObject* go) {
    // Disabled handlers are passed over and the climb goes on. A label without a handler inside a
    // button yields the button's object.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (c->isActiveAndEnabled() && IsHandler(c.get())) return t->gameObject();
    return nullptr;
}

// Handler selects the interface, fn makes the call with the event data, and callback is just the
// name used in error reports.
template <typename Handler, typename Fn>
void SendTo(GameObject* target, const char* callback, Fn&& fn) {
    if (!target) return;
    // Handlers may change the object's components; walk a copy of the list.
    std::vector<Component*> receivers;
    for (const auto& c : target->components())
        if (dynamic_cast<Handler*>(c.get())) receivers.push_back(c.get());
    for (Component* c : receivers) {
        // Tested at call time, because an earlier receiver may have switched this one off.
        if (!c->isActiveAndEnabled()) continue;
        // A throwing handler is reported and the loop goes on, so the receivers after it still get
        // the event.
        try {
            fn(*dynamic_cast<Handler*>(c));
        } catch (const std::exception& e) {
            Engine::Get().ReportException(c, callback, e);
        } catch (...) {
            Engine::Get().ReportException(c, callback, std::runtime_error("unknown exception"));
        }
    }
}

// A finger still counts in the frame of its lift, since Input drops it from the list at the
// following NewFrame.
bool FingerDown(int fingerId) {
    const int n = engine::Input::touchCount();
    for (int i = 0; i < n; ++i)
        if (engine::Input::GetTouch(i).fingerId == fingerId) return true;
    return false;
}

}  // namespace

EventSystem::EventSystem() {
    if (!g_current) g_current = this;
}

EventSystem::~EventSystem() {
    if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::current() { return g_current; }

// A down that found no target records no press, so this stays false for it.
bool EventSystem::IsPointerPressed(int pointerId) const {
    return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
}

// A raycaster that is set has the last word: its null means no target, without falling back to
// graphics or the touch field.
GameObject* EventSystem::FindTarget(Vec2 position) const {
    if (raycaster_) return HandlerObject(raycaster_(position));
    if (GraphicRaycaster::AnyEnabled())
        if (Graphic* g = GraphicRaycaster::RaycastAll(position)) return HandlerObject(g->gameObject());
    // UI objects are only reached through hit testing; the rest is a touch field.
    Component* last = nullptr;
    // The callback returns null even on a match, so the search is not ended by it and the latest
    // match is kept.
    FindObjectOfTypeErased([&](Component* c) -> Component* {
        if (c->isActiveAndEnabled() && IsHandler(c) && !c->gameObject()->GetComponent<RectTransform>()) last = c;
        return nullptr;
    });
    return last ? last->gameObject() : nullptr;
}

// NewFrame has to run first because it rebuilds the transition list read below. A tap that starts
// and ends within one frame still gives both its down and its up here.
void EventSystem::Input() {
    engine::Input::NewFrame();
    const int n = engine::Input::pointerTransitionCount();
    for (int i = 0; i < n; ++i) {
        const engine::Input::PointerTransition t = engine::Input::GetPointerTransition(i);
        // Negative ids come from real mouse buttons. The left button simulated by a finger adds no
        // transition of its own, so a tap cannot set this.
        if (t.pointerId < 0) mouseSeen_ = true;
        if (t.down) PointerDown(t.pointerId, t.position);
        else PointerUp(t.pointerId, t.position);
    }
    UpdateHovers();
}

GameObject* EventSystem::HoveredObject(int pointerId) const {
    for (const Hover& h : hovers_)
        if (h.pointerId == pointerId) return h.target.Get();
    return nullptr;
}

// The fallback serves pointers that are not pressed, such as a hovering mouse: their events carry
// the current position as press position.
Vec2 EventSystem::PressPosition(int pointerId, Vec2 fallback) const {
    for (const Press& p : presses_)
        if (p.pointerId == pointerId) return p.pressPosition;
    return fallback;
}

void EventSystem::SetHover(int pointerId, Vec2 position, GameObject* target) {
    auto it = std::find_if(hovers_.begin(), hovers_.end(), [&](const Hover& h) { return h.pointerId == pointerId; });
    GameObject* old = it != hovers_.end() ? it->target.Get() : nullptr;
    if (it != hovers_.end() && old == target) return;
    // The list is updated before any handler runs, so HoveredObject already gives the new target
    // inside the exit and enter callbacks.
    const PointerEventData data{pointerId, position, PressPosition(pointerId, position)};
    if (it == hovers_.end()) {
        // A null target is stored too. UpdateHovers walks this list, so a finger that went down on
        // nothing can still enter an object it slides onto.
        hovers_.push_back({pointerId, Ref<GameObject>(target)});
    } else {
        it->target = Ref<GameObject>(target);
    }
    // Exit before enter, so a handler sees at most one hovered object per pointer.
    SendTo<IPointerExitHandler>(old, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    SendTo<IPointerEnterHandler>(target, "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::EndHover(int pointerId, Vec2 position) {
    auto it = std::find_if(hovers_.begin(), hovers_.end(), [&](const Hover& h) { return h.pointerId == pointerId; });
    if (it == hovers_.end()) return;
    GameObject* old = it->target.Get();
    // Erased before the exit is sent, so the handler no longer finds this pointer hovering.
    hovers_.erase(it);
    const PointerEventData data{pointerId, position, position};
    SendTo<IPointerExitHandler>(old, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
}

void EventSystem::UpdateHovers() {
    // Fingers hover while they are down; one that vanished without an up (input reset) just leaves.
    for (size_t i = 0; i < hovers_.size();) {
        const int id = hovers_[i].pointerId;
        // The mouse entry is settled after the loop.
        if (id < 0) {
            ++i;
            continue;
        }
        if (!FingerDown(id)) {
            // This erases entry i, so the index stays put and now names the next entry.
            EndHover(id, engine::Input::PointerPosition(id));
            continue;
        }
        const Vec2 p = engine::Input::PointerPosition(id);
        SetHover(id, p, FindTarget(p));
        ++i;
    }
    // A real mouse moves with no finger down; the simulated one only follows fingers.
    const int touches = engine::Input::touchCount();
    const Vec2 mouse = engine::Input::mousePosition();
    // Two touch-free frames in a row are needed. Input::Reset with a finger down drops the finger
    // and moves the mouse to zero at once, and that jump must not pass for a real mouse.
    if (touches == 0 && lastTouchCount_ == 0 && mouse != lastMouse_) mouseSeen_ = true;
    lastTouchCount_ = touches;
    lastMouse_ = mouse;
    // Any finger ends the mouse hover. mouseSeen_ stays set, so the hover returns once the touch
    // list is empty.
    if (mouseSeen_ && touches == 0) SetHover(-1, mouse, FindTarget(mouse));
    else EndHover(-1, mouse);
}

void EventSystem::Render() {
    // Also once after the last canvas goes, so its quads do not linger.
    if (!Canvas::All().empty() || !UiDrawList::Current().commands.empty()) UiSystem::Require().BuildFrame();
}

void EventSystem::Gui() {
    UiDrawList& list = UiDrawList::Current();
    if (!Canvas::All().empty() || !list.labels.empty()) UiSystem::Require().BeginGuiFrame();
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
    if (IsPointerPressed(pointerId)) PointerUp(pointerId, position);  // a lost up: close the old press first
    GameObject* target = FindTarget(position);
    // Enter goes out before down. The mouse is left to UpdateHovers, because its buttons share the
    // single hover entry -1.
    if (pointerId >= 0) SetHover(pointerId, position, target);
    if (!target) return;
    // Stored before the handler runs, so IsPointerPressed is already true inside OnPointerDown.
    presses_.push_back({pointerId, Ref<GameObject>(target), position});
    const PointerEventData data{pointerId, position, position};
    SendTo<IPointerDownHandler>(target, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
    if (it == presses_.end()) {
        if (pointerId >= 0) EndHover(pointerId, position);
        return;
    }
    // Copied because the erase invalidates the iterator; erased first so the pointer no longer
    // counts as pressed inside OnPointerUp.
    const Press press = *it;
    presses_.erase(it);
    const PointerEventData data{pointerId, position, press.pressPosition};
    GameObject* target = press.target.Get();
    // Sent before the click test, which hit-tests afresh: an up handler that destroys or disables
    // the target also prevents the click. Down on A and up over B gives A its up, and neither gets
    // a click.
    SendTo<IPointerUpHandler>(target, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Still alive and still under the pointer: that is a click.
    if (press.target && FindTarget(position) == press.target.Get())
        SendTo<IPointerClickHandler>(press.target.Get(), "OnPointerClick",
                                     [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // Last, so a finger tap reads enter, down, up, click, exit.
    if (pointerId >= 0) EndHover(pointerId, position);
}

void EventSystem::OnSceneUnloading(Scene& /*scene*/) {
    // Presses on objects of the leaving scene read null through their refs; nothing else to keep.
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(), [](const Press& p) { return !p.target; }),
                   presses_.end());
    // These entries are dropped without an exit event.
    hovers_.erase(std::remove_if(hovers_.begin(), hovers_.end(), [](const Hover& h) { return !h.target; }),
                  hovers_.end());
}

}  // namespace engine
