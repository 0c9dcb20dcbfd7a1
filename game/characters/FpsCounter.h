#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace Stridewell {

// A debug frame counter: twice a second of real time it writes the frames per second into the
// text element found among its children, while that text is enabled.
class FpsCounter : public engine::Behaviour {
public:
    static constexpr float kPeriod = 0.5f;  // seconds of real time per reading

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> text_;
    float period_ = kPeriod;
    int frames_ = 0;
    float deadline_ = 0.0f;
};

}  // namespace Stridewell
