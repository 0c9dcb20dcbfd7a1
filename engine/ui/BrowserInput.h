#pragma once

#include "engine/core/EngineSystem.h"

namespace engine {

// The web build's window and input: the page's canvas through emscripten's HTML5 API. First in
// each frame it follows the canvas's size (resizes, orientation changes, the device pixel ratio)
// into Screen; touches (every finger, by the browser's identifier), the mouse and the space key
// reach Input as the browser delivers them between frames, and a hidden page pauses the game.
// Touches are kept from turning into the browser's own scrolling, zooming and mouse events.
class BrowserInput final : public EngineSystem {
public:
    BrowserInput();
    ~BrowserInput() override;
    BrowserInput(const BrowserInput&) = delete;
    BrowserInput& operator=(const BrowserInput&) = delete;

    const char* SystemName() const override { return "browser-input"; }
    void Input() override;
};

}  // namespace engine
