/*
 * Queues raw touch, mouse and button events and turns them into per-frame state when NewFrame
 * runs. The Feed functions only append, so the getters keep describing the current frame until
 * then. NewFrame first retires lifted fingers and clears the one-frame flags, then passes each
 * event to Apply, which updates the state and records downs and ups in order. Apply also lets one
 * finger at a time drive the mouse position and left button. The state is a single shared object
 * without locking, so feeding and reading must not overlap across threads.
 */
#include "engine/ui/Input.h"

#include "engine/core/Log.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

namespace {

using EventKind = Input::RawEvent::Kind;
using Event = Input::RawEvent;

// held lasts until a release; down lasts for the frame of the press.
struct ButtonState {
    std::string name;
    bool held = false;
    bool down = false;
};

struct State {
    // Only the first touchCount entries are valid; what lies behind them is stale.
    std::array<Touch, Input::kMaxTouches> touches{};
    int touchCount = 0;
    int primaryFinger = -1;  // the finger the mouse follows
    Vec2 mouse{0.0f};
    std::array<bool, Input::kMouseButtons> held{};
    // down and up can both be true for a button pressed and released within one frame.
    std::array<bool, Input::kMouseButtons> down{};
    std::array<bool, Input::kMouseButtons> up{};
    std::vector<ButtonState> buttons;
    std::vector<Input::PointerTransition> transitions;
    std::vector<Event> queue;
    bool badSampleReported = false;  // until the next good sample
    std::function<void(const Input::RawEvent&)> observer;
};

// Created on first use, so it is ready whenever the first caller arrives.
State& S() {
    static State s;
    return s;
}

// The index holds until the next NewFrame or Reset, which may move or drop touches.
int FindTouch(int fingerId) {
    State& s = S();
    for (int i = 0; i < s.touchCount; ++i)
        if (s.touches[i].fingerId == fingerId) return i;
    return -1;
}

// Adds an unknown name. The reference is good until another button is added, as the vector may
// then reallocate.
ButtonState& FindButton(std::string_view name) {
    State& s = S();
    for (ButtonState& b : s.buttons)
        if (b.name == name) return b;
    s.buttons.push_back({std::string(name), false, false});
    return s.buttons.back();
}

// Lets the getters ask about a name that was never fed without adding it.
const ButtonState* PeekButton(std::string_view name) {
    for (const ButtonState& b : S().buttons)
        if (b.name == name) return &b;
    return nullptr;
}

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }

bool HasPosition(EventKind kind) {
    return kind == EventKind::TouchDown || kind == EventKind::TouchMove || kind == EventKind::TouchUp ||
           kind == EventKind::MouseMove;
}

// A broken sample (NaN or infinity from a driver) would stay in every drag computed from this
// finger for as long as it is down. Such a sample is dropped, so the last good position stays;
// a lift still lifts, at the last good position. One warning per run of bad samples.
bool GoodSample(const Event& e) {
    State& s = S();
    if (std::isfinite(e.position.x) && std::isfinite(e.position.y)) {
        s.badSampleReported = false;
        return true;
    }
    if (!s.badSampleReported)
        Log::Warn("Input: ignored a pointer position that is not a finite number (finger {}); the last good one stays",
                  e.id);
    s.badSampleReported = true;
    return false;
}

// May rewrite the event's position (a lift with a broken position lifts where the finger was).
void Apply(Event& e) {
    State& s = S();
    if (HasPosition(e.kind) && !GoodSample(e)) {
        if (e.kind != EventKind::TouchUp) return;
        const int i = FindTouch(e.id);
        if (i < 0) return;
        e.position = s.touches[i].position;
    }
    switch (e.kind) {
    case EventKind::TouchDown: {
        // A finger refused because the list is full stays unknown, so its later moves and lift are
        // ignored as well.
        if (FindTouch(e.id) >= 0 || s.touchCount >= Input::kMaxTouches) return;
        Touch& t = s.touches[s.touchCount++];
        t = Touch{e.id, e.position, Vec2(0.0f), TouchPhase::Began};
        s.transitions.push_back({e.id, true, e.position});
        if (s.primaryFinger < 0) {
            // The simulated mouse: position and left button follow the first finger.
            s.primaryFinger = e.id;
            s.mouse = e.position;
            // No second press edge if a real left button is already held.
            if (!s.held[0]) s.down[0] = true;
            s.held[0] = true;
        }
        break;
    }
    case EventKind::TouchMove: {
        int i = FindTouch(e.id);
        if (i < 0) return;
        Touch& t = s.touches[i];
        // A finger that has ended stays listed for the rest of the frame but no longer moves.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
        // Several moves in one frame add up: from 10 to 14 to 20 leaves a delta of 10, not 6.
        t.deltaPosition += e.position - t.position;
        t.position = e.position;
        // Began is kept, so a finger that lands and moves in one frame is still seen as new.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        if (e.id == s.primaryFinger) s.mouse = e.position;
        break;
    }
    case EventKind::TouchUp: {
        int i = FindTouch(e.id);
        if (i < 0) return;
        Touch& t = s.touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
        t.deltaPosition += e.position - t.position;
        t.position = e.position;
        t.phase = e.flag ? TouchPhase::Canceled : TouchPhase::Ended;
        s.transitions.push_back({e.id, false, e.position});
        if (e.id == s.primaryFinger) {
            // Fingers still down do not inherit the mouse; the next finger to go down takes it.
            s.primaryFinger = -1;
            s.mouse = e.position;
            if (s.held[0]) s.up[0] = true;
            s.held[0] = false;
        }
        break;
    }
    case EventKind::MouseMove:
        s.mouse = e.position;
        break;
    case EventKind::MouseButton:
        // Only changes count. A repeated report of the same state would otherwise produce a second
        // down or up.
        if (!ValidButton(e.id) || s.held[e.id] == e.flag) return;
        s.held[e.id] = e.flag;
        (e.flag ? s.down : s.up)[e.id] = true;
        // Buttons 0, 1 and 2 become ids -1, -2 and -3, clear of finger ids from 0 up. Button
        // events carry no position, so the last mouse position is used.
        s.transitions.push_back({-1 - e.id, e.flag, s.mouse});
        break;
    case EventKind::Button: {
        ButtonState& b = FindButton(e.name);
        // down is not cleared by a release in the same frame, so a quick press is still noticed.
        if (e.flag && !b.held) b.down = true;
        b.held = e.flag;
        break;
    }
    }
}

}  // namespace

int Input::touchCount() { return S().touchCount; }

// Includes fingers lifted this frame, whose phase is Ended or Canceled. An index out of range
// throws.
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= S().touchCount) throw std::out_of_range("Input::GetTouch: no touch at index " + std::to_string(index));
    return S().touches[index];
}

Vec2 Input::mousePosition() { return S().mouse; }

bool Input::GetMouseButton(int button) { return ValidButton(button) && S().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().down[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().up[button]; }

bool Input::GetButton(std::string_view name) {
    const ButtonState* b = PeekButton(name);
    return b && b->held;
}

bool Input::GetButtonDown(std::string_view name) {
    const ButtonState* b = PeekButton(name);
    return b && b->down;
}

int Input::pointerTransitionCount() { return static_cast<int>(S().transitions.size()); }

Input::PointerTransition Input::GetPointerTransition(int index) {
    if (index < 0 || index >= pointerTransitionCount())
        throw std::out_of_range("Input::GetPointerTransition: no transition at index " + std::to_string(index));
    return S().transitions[index];
}

// Negative ids and fingers no longer listed both get the mouse position.
Vec2 Input::PointerPosition(int pointerId) {
    if (pointerId >= 0) {
        int i = FindTouch(pointerId);
        if (i >= 0) return S().touches[i].position;
    }
    return S().mouse;
}

void Input::FeedTouchDown(int fingerId, Vec2 position) { S().queue.push_back({EventKind::TouchDown, fingerId, position, false, {}}); }
void Input::FeedTouchMove(int fingerId, Vec2 position) { S().queue.push_back({EventKind::TouchMove, fingerId, position, false, {}}); }
void Input::FeedTouchUp(int fingerId, Vec2 position, bool canceled) {
    S().queue.push_back({EventKind::TouchUp, fingerId, position, canceled, {}});
}
void Input::FeedMouseMove(Vec2 position) { S().queue.push_back({EventKind::MouseMove, 0, position, false, {}}); }
void Input::FeedMouseButton(int button, bool down) { S().queue.push_back({EventKind::MouseButton, button, Vec2(0.0f), down, {}}); }
void Input::FeedButton(std::string_view name, bool held) {
    S().queue.push_back({EventKind::Button, 0, Vec2(0.0f), held, std::string(name)});
}

void Input::NewFrame() {
    State& s = S();
    // Fingers lifted last frame leave; the others stand still until an event moves them.
    int w = 0;
    // Compacts in place: w never passes i, so nothing unread is overwritten and the order is kept.
    for (int i = 0; i < s.touchCount; ++i) {
        Touch t = s.touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
        s.touches[w++] = t;
    }
    s.touchCount = w;
    // Cleared before the queue is applied, so each edge is visible for exactly one frame.
    s.down.fill(false);
    s.up.fill(false);
    for (ButtonState& b : s.buttons) b.down = false;
    s.transitions.clear();

    for (Event& e : s.queue) {
        Apply(e);
        // Called after Apply, so it sees a corrected lift position, and also events that Apply
        // ignored. The observer must not feed events, since appending could reallocate the queue
        // being walked.
        if (s.observer) s.observer(e);
    }
    s.queue.clear();
}

void Input::Feed(const RawEvent& event) { S().queue.push_back(event); }

void Input::SetObserver(std::function<void(const RawEvent&)> observer) { S().observer = std::move(observer); }

// Drops held fingers and buttons without recording ups. EventSystem notices the missing fingers in
// UpdateHovers, and closes a leftover press at the next down with the same id. The observer stays
// set.
void Input::Reset() {
    State& s = S();
    s.touchCount = 0;
    s.primaryFinger = -1;
    s.mouse = Vec2(0.0f);
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.buttons.clear();
    s.transitions.clear();
    s.queue.clear();
    s.badSampleReported = false;
}

}  // namespace engine
