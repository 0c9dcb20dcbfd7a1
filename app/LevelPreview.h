#pragma once

#include "engine/core/EngineSystem.h"

#include <string>

namespace rookmarch::app {

// --preview-level N: the whole track of a level seen from straight above, the start on the left
// and the castle on the right, each module's slot, template and id written beside it and a line
// where each module starts, for level designers. It runs in the "gameplay" scene with the row
// played out of turn (--level); on its second frame, once the track stands and the screens have
// shown their menu, it puts its own camera over the track and hides every other canvas.
class LevelPreview final : public engine::EngineSystem {
public:
    struct Settings {
        float fieldOfView = 8.0f;    // degrees; a long lens from far up reads almost like a plan
        float trackHalfWidth = 11.0f;  // metres either side of the track's middle kept in view
        float margin = 0.04f;        // share of the picture left free at either end of the track
        float runUp = 9.0f;          // metres before the first module shown (where the crowd stands)
    };

    LevelPreview() : LevelPreview(Settings{}) {}
    explicit LevelPreview(Settings settings) : settings_(settings) {}

    const char* SystemName() const override { return "level-preview"; }
    void Input() override;

    // Why no preview could be made (no track in the scene); empty while all is well.
    const std::string& failure() const { return failure_; }

private:
    void Build();

    Settings settings_;
    int frames_ = 0;
    std::string failure_;
};

}  // namespace rookmarch::app
