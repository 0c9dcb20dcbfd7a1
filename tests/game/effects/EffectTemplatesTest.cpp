/*
 * Instantiates each shipped burst template and advances its particle systems by hand, checking
 * that particles appear on the first step and are gone by the end of the Effect's lifetime. No
 * engine frame runs, so the effect is not switched off or pooled during the measurement.
 */
#include "engine/core/AssetDatabase.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/Effect.h"
#include "tests/game/effects/EffectsTestFixture.h"

#include <string>
#include <vector>

using rookmarch::controller::Effect;

// Every shipped burst shows something at once and is over before its effect goes back to the
// pool, so nothing vanishes mid-flight when the pool takes it.
TEST_F(EffectsTest, ShippedBurstsEmitAtOnceAndFinishWithinTheirLifetime) {
    const std::vector<std::string> templates = {
        "effects/player_blood.json", "effects/enemy_blood.json", "effects/explosion.json",
        "effects/upgrade.json",      "effects/upgrade_character.json", "effects/obstacle.json",
        "effects/fire.json",         "effects/jump.json",         "effects/footstep.json",
    };
    for (const std::string& path : templates) {
        SCOPED_TRACE(path);
        engine::GameObject* go = engine::Instantiate(engine::AssetDatabase::Get().LoadTemplate(path));
        auto* fx = go->GetComponent<Effect>();
        ASSERT_NE(fx, nullptr) << "the root carries the Effect";
        std::vector<engine::ParticleSystem*> systems = go->GetComponentsInChildren<engine::ParticleSystem>();
        ASSERT_FALSE(systems.empty());

        const float dt = 1.0f / 30.0f;
        int shown = 0;
        for (auto* ps : systems) {
            EXPECT_FALSE(ps->looping);
            EXPECT_NE(ps->sharedMaterial(), nullptr);
            ps->Simulate(dt);
            // Summed over all systems, so a single one may start late as long as the burst as a
            // whole shows something.
            shown += ps->particleCount();
        }
        EXPECT_GT(shown, 0);
        // Starts at dt because one step has already been taken; a lifetime of 5 s comes to about
        // 150 steps in all.
        for (float t = dt; t < fx->time; t += dt)
            for (auto* ps : systems) ps->Simulate(dt);
        for (auto* ps : systems) EXPECT_EQ(ps->particleCount(), 0) << ps->gameObject()->name();
        engine::DestroyImmediate(go);
    }
}
