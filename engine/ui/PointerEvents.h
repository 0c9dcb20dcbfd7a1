#pragma once

#include "engine/core/Math.h"

namespace engine {

// What a pointer handler learns about the pointer: which one, where it is, where it went down.
struct PointerEventData {
    int pointerId = 0;           // finger id, or -1 - button for the mouse
    Vec2 position{0.0f};         // pixels, bottom-left origin
    Vec2 pressPosition{0.0f};    // where it went down
};

// Components implement these to receive pointers from the event system.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// A pointer moved onto or off the object (a finger while it is down, the desktop mouse always).
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

// The pointer went up over the same object that took its down.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace engine
