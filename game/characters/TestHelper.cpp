/*
 * Sets the target frame rate on waking and flips the time scale between normal and slow.
 */
#include "game/characters/TestHelper.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace Stridewell {

void TestHelper::Awake() { engine::Time::SetTargetFrameRate(_targetFrameRate); }

void TestHelper::ToggleSlowMotion() {
    // Any scale other than exactly 1, including a pause at 0, returns to 1 instead of slowing
    // down.
    engine::Time::SetTimeScale(engine::Time::timeScale() == 1.0f ? _slowMotion : 1.0f);
}

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::TestHelper, "Stridewell.TestHelper", engine::Behaviour) {
    using H = Stridewell::TestHelper;
    t.Field("_targetFrameRate", &H::_targetFrameRate);
    t.Field("_slowMotion", &H::_slowMotion, engine::FieldRange::AtLeast(0));
    t.Method("ToggleSlowMotion", &H::ToggleSlowMotion);
}
