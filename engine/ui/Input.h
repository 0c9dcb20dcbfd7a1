#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Touch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Touches, mouse and named buttons as the game reads them during one frame.
//
// The platform (or a test) feeds raw events at any time; they take effect together at the next
// NewFrame(), which the event system calls first thing in the frame, so every behaviour of one
// frame sees the same state. Like on a phone, the mouse position follows the first finger and the
// left button is held while it is down, so code that samples the mouse works with touch alone.
class Input {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMouseButtons = 3;

    // Reading
    static int touchCount();
    static Touch GetTouch(int index);  // throws std::out_of_range for an index outside [0, touchCount)
    static Vec2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);  // went down in this frame
    static bool GetMouseButtonUp(int button);    // went up in this frame
    // Named buttons ("Jump", ...) held by the keyboard or a pad mapping.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);

    // Pointers that went down or up in this frame, in the order they happened. A finger's pointer
    // id is its finger id; a real mouse button b is pointer -1 - b (the left button is -1).
    struct PointerTransition {
        int pointerId = 0;
        bool down = false;
        Vec2 position{0.0f};
    };
    static int pointerTransitionCount();
    static PointerTransition GetPointerTransition(int index);  // throws std::out_of_range
    // Where a pointer is now: the finger's position, or the mouse position for mouse pointers.
    static Vec2 PointerPosition(int pointerId);

    // Feeding (platform and tests). Unknown finger ids in Move/Up are ignored, and so are positions
    // that are not finite numbers (a lift with one still lifts, where the finger last was).
    static void FeedTouchDown(int fingerId, Vec2 position);
    static void FeedTouchMove(int fingerId, Vec2 position);
    static void FeedTouchUp(int fingerId, Vec2 position, bool canceled = false);
    static void FeedMouseMove(Vec2 position);
    static void FeedMouseButton(int button, bool down);
    static void FeedButton(std::string_view name, bool held);

    // One fed event, as a recorder sees it applied and a replay feeds it back.
    struct RawEvent {
        enum class Kind : uint8_t { TouchDown, TouchMove, TouchUp, MouseMove, MouseButton, Button };
        Kind kind = Kind::TouchMove;
        int id = 0;             // finger id or mouse button
        Vec2 position{0.0f};
        bool flag = false;      // button held / touch canceled / mouse button down
        std::string name;       // named button
    };
    static void Feed(const RawEvent& event);
    // Called with every event as NewFrame applies it, in order (one observer; empty removes it).
    static void SetObserver(std::function<void(const RawEvent&)> observer);

    // Applies what was fed since the previous frame.
    static void NewFrame();
    // Forgets every touch, button and queued event (scene tests, shutdown).
    static void Reset();
};

}  // namespace engine
