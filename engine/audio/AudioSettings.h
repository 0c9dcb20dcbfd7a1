#pragma once

namespace engine {

struct AudioSettings {
    // Voices heard at once. More sources may play: the least important are silent but keep their time,
    // and take a voice back when one frees up.
    int voices = 32;
    // Inverse-distance rolloff: full volume inside minDistance, then minDistance / distance,
    // held from maxDistance on. The track camera sits several metres from the crowd, hence 5.
    float minDistance = 5.0f;
    float maxDistance = 100.0f;
    float masterVolume = 1.0f;
};

}  // namespace engine
