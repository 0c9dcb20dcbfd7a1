#pragma once

#include "engine/anim/AnimationEventBinder.h"
#include "engine/anim/AnimationRig.h"
#include "engine/anim/PoseBuffer.h"
#include "engine/core/Behaviour.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationClip;

// One clip a clip player can play, by name.
struct AnimationClipSlot {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // asset path in templates
    float speed = 1.0f;
};

// The simple clip player: plays one named clip at a time, at that clip's speed, looping when the
// clip loops and stopping on its last frame otherwise. Its events fire like an animator's.
class Animation final : public Behaviour {
public:
    std::vector<AnimationClipSlot> clips;
    std::string clip;                 // played on enable when playAutomatically
    bool playAutomatically = true;

    // Starts the named clip from its beginning; false when there is no such clip.
    bool Play(std::string_view name);
    bool Play() { return Play(clip); }
    void Stop();
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const { return playing_ >= 0; }
    void SetSpeed(std::string_view name, float speed);
    float GetSpeed(std::string_view name) const;
    // Seconds into the clip playing now.
    float time() const { return time_; }

    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    int Find(std::string_view name) const;
    void Bind();

    AnimationRig rig_;
    AnimationEventBinder events_;
    PoseBuffer pose_;
    int playing_ = -1;
    float time_ = 0.0f;
    bool entered_ = false;
    bool bound_ = false;
    bool autoPlayed_ = false;
};

}  // namespace engine
