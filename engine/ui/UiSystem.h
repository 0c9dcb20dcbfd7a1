#pragma once

#include "engine/core/EngineSystem.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class UiDrawList;
struct UiTurn;

// Fills UiDrawList::Current() from the enabled canvases once per frame, after LateUpdate.
//
// Frame order: the EventSystem's Render hook builds the list (the platform adds the EventSystem
// before the RenderSystem, so the renderer always reads a complete list); the UiSystem's own
// Render hook builds it when no EventSystem did this frame. Building twice in a frame is a no-op.
// Debug labels: the Gui hook (before components' OnGUI) drops last frame's labels, so labels added
// in OnGUI are drawn by the next frame's render and labels added in Update by this frame's.
// Installs itself when the first Canvas is enabled (or the first label is added).
class UiSystem final : public EngineSystem {
public:
    static UiSystem& Require();

    const char* SystemName() const override { return "UiSystem"; }
    void Render() override { BuildFrame(); }
    void Gui() override { BeginGuiFrame(); }

    // Builds the current list unless it was built in this frame already.
    void BuildFrame();
    // Builds into `list` now (tests, tools).
    void Build(UiDrawList& list);
    // Drops the labels drawn this frame, once per frame.
    void BeginGuiFrame();
    // How the widget is turned by z rotations on it and its parents; false when it stands upright.
    static bool TurnOf(const Graphic& g, UiTurn& out);

private:
    std::vector<Canvas*> canvases_;
    int builtFrame_ = -1;
    int guiFrame_ = -1;
};

}  // namespace engine
