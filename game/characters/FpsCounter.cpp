/*
 * Counts frames against a real-time deadline and writes the rate when it passes. Start sets the
 * first deadline; Update moves it on and restarts the count.
 */
#include "game/characters/FpsCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

#include <string>

namespace Stridewell {

void FpsCounter::Awake() { text_ = engine::Ref<engine::Text>(gameObject()->GetComponentInChildren<engine::Text>(true)); }

void FpsCounter::OnEnable() {
    period_ = kPeriod;
    frames_ = 0;
}

void FpsCounter::Start() { deadline_ = engine::Time::realtimeSinceStartup() + period_; }

void FpsCounter::Update() {
    engine::Text* text = text_.Get();
    if (!text || !text->enabled()) return;
    ++frames_;
    const float now = engine::Time::realtimeSinceStartup();
    if (now <= deadline_) return;
    // 30 frames in a period of 0.5 s show as 60; the cast drops any fraction.
    text->text = std::to_string(static_cast<int>(static_cast<float>(frames_) / period_));
    frames_ = 0;
    // Steps from the old deadline, not from now, so small delays do not add up.
    deadline_ += period_;
}

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::FpsCounter, "Stridewell.FpsCounter", engine::Behaviour) {}
