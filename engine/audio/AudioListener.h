#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class AudioSystem;

// Ears of the scene, normally on the main camera. With several enabled, the last enabled one hears.
class AudioListener : public Behaviour {
public:
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;
    // An application sent to the background goes silent at once, even when it draws no more frames
    // (a hidden browser tab).
    void OnApplicationPause(bool paused) override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace engine
