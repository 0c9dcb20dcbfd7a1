// What the player reads on the track: modules that meet edge to edge, a key that bobs and glows,
// a boost that shows.
#include "RunSceneFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/characters/BoostTrail.h"

#include <algorithm>
#include <cmath>

using engine::GameObject;
using engine::Vec3;
using Stridewell::State;

namespace {

// A walkable slab of a module: a box on the "Ground" layer drawn with a track material ("track*").
struct Slab {
    std::string name;
    float minX, maxX, minZ, maxZ, top;
};

std::vector<Slab> Slabs(GameObject* module) {
    std::vector<engine::MeshRenderer*> renderers;
    module->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    std::vector<Slab> out;
    for (engine::MeshRenderer* r : renderers) {
        GameObject* go = r->gameObject();
        const auto& material = r->sharedMaterial();
        if (go->layer() != engine::Layers::NameToLayer("Ground") || !material ||
            material->Name().rfind("track", 0) != 0 || !go->GetComponent<engine::BoxCollider>())
            continue;
        const Vec3 c = go->transform()->position() - module->transform()->position();
        const Vec3 h = go->transform()->lossyScale() * 0.5f;
        out.push_back({go->name(), c.x - h.x, c.x + h.x, c.z - h.z, c.z + h.z, c.y + h.y});
    }
    return out;
}

}  // namespace

class TrackLooksTest : public RunSceneTest {};

// Every module's floor is the track's 10 m wide and flush at y = 0 where it meets the next one,
// and reaches its ends exactly: no step, no overhang, no gap, no change of width at a join. A
// castle module meets the track at its near end only.
TEST_F(TrackLooksTest, EveryModuleMeetsItsNeighboursEdgeToEdgeAtOneWidth) {
    Load(0);
    struct Template {
        GameObject* root;
        bool castle;
    };
    std::vector<Template> templates;
    for (const auto& m : data->gameConfig->modules) templates.push_back({m.Get(), false});
    for (const auto& m : data->gameConfig->moduleCastles) templates.push_back({m.Get(), true});
    ASSERT_GE(templates.size(), 3u);
    for (const Template& t : templates) {
        ASSERT_NE(t.root, nullptr);
        GameObject* module = engine::Instantiate(t.root, {0.0f, 0.0f, 500.0f}, engine::Quat(1, 0, 0, 0));
        SCOPED_TRACE(module->name());
        auto* map = module->GetComponent<rookmarch::controller::TileMap>();
        ASSERT_NE(map, nullptr);
        const float length = map->length;
        const std::vector<Slab> slabs = Slabs(module);
        ASSERT_FALSE(slabs.empty()) << "no floor";
        float nearest = 1e9f, farthest = -1e9f;
        for (const Slab& s : slabs) {
            nearest = std::min(nearest, s.minZ);
            farthest = std::max(farthest, s.maxZ);
            EXPECT_LE(s.maxZ, length + 1e-3f) << s.name << " overhangs the far end";
            EXPECT_GE(s.minZ, -length - 1e-3f) << s.name << " overhangs the near end";
        }
        EXPECT_NEAR(nearest, -length, 1e-3f) << "the floor stops short of the near end";
        EXPECT_NEAR(farthest, length, 1e-3f) << "the floor stops short of the far end";
        for (const Slab& s : slabs) {
            const bool atNear = std::fabs(s.minZ + length) < 1e-3f;
            const bool atFar = std::fabs(s.maxZ - length) < 1e-3f && !t.castle;
            if (!atNear && !atFar) continue;
            EXPECT_NEAR(s.minX, -5.0f, 1e-3f) << s.name << " at a join";
            EXPECT_NEAR(s.maxX, 5.0f, 1e-3f) << s.name << " at a join";
            EXPECT_NEAR(s.top, 0.0f, 1e-3f) << s.name << " at a join";
        }
        engine::DestroyImmediate(module);
    }
}

// The key bobs and turns above a pick-up zone that stays where it was put, and glows.
TEST_F(TrackLooksTest, KeyBobsAndGlowsAboveAPickUpZoneThatStaysPut) {
    Load(0);
    GameObject* key = engine::Instantiate(data->gameConfig->keyPrefab.Get(), {0.0f, 0.0f, 30.0f}, engine::Quat(1, 0, 0, 0));
    engine::Transform* turn = key->transform()->Find("Turn");
    ASSERT_NE(turn, nullptr);
    const Vec3 zone = key->GetComponent<engine::BoxCollider>()->center;
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 120; ++i) {  // two seconds: more than one bob
        Step();
        low = std::min(low, turn->position().y);
        high = std::max(high, turn->position().y);
        EXPECT_NEAR(turn->position().x, 0.0f, 1e-4f);
        EXPECT_NEAR(turn->position().z, 30.0f, 1e-4f);
    }
    EXPECT_GT(high - low, 0.3f) << "the key does not bob";
    EXPECT_LT(high - low, 0.6f) << "the key leaves its pick-up zone";
    EXPECT_GT(low, 0.5f);
    EXPECT_EQ(key->GetComponent<engine::BoxCollider>()->center, zone);
    EXPECT_EQ(key->transform()->position(), Vec3(0.0f, 0.0f, 30.0f));
    std::vector<engine::ParticleSystem*> glows;
    key->GetComponentsInChildren<engine::ParticleSystem>(glows, false);
    ASSERT_FALSE(glows.empty()) << "the key does not glow";
    for (engine::ParticleSystem* p : glows) {
        EXPECT_TRUE(p->isPlaying());
        EXPECT_TRUE(p->looping);
    }
}

// Through the boost gate of the first level whose second module is the boost ramp every running
// member shows the boost (its trail plays, its legs run faster) and an idle recruit does not; past
// the stretch's end all of it stops again.
TEST_F(TrackLooksTest, BoostShowsOnEveryRunningMemberAndStopsWithTheStretch) {
    Load(0);
    int level = -1;
    const auto& rows = data->levelConfigs();
    for (size_t i = 0; i < rows.size() && level < 0; ++i)
        if (rows[i].size() > 2 && data->gameConfig->modules[static_cast<size_t>(rows[i][1])].path == "templates/modules/module_boost_ramp.json")
            level = static_cast<int>(i);
    ASSERT_GE(level, 0) << "no level has the boost ramp second";
    Load(level);
    Press();
    const auto trails = [&] {
        std::vector<rookmarch::controller::BoostTrail*> out;
        for (Stridewell::PlayerController* p : Characters())
            if (auto* t = p->GetComponent<rookmarch::controller::BoostTrail>(); t && p->gameObject()->activeInHierarchy())
                out.push_back(t);
        return out;
    };
    int frames = 0;
    while (!gm->isBoosting && frames < 900) Step(), ++frames;
    ASSERT_TRUE(gm->isBoosting) << "the crowd never reached the boost gate";
    Step(2);
    int running = 0, idle = 0;
    for (rookmarch::controller::BoostTrail* t : trails()) {
        auto* fighter = t->GetComponent<Stridewell::PlayerController>();
        auto* animator = t->gameObject()->GetComponentInChildren<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        if (fighter->state == State::Run) {
            ++running;
            EXPECT_TRUE(t->showing());
            EXPECT_TRUE(t->trail.Get()->isPlaying());
            EXPECT_NEAR(animator->speed, t->animationSpeedUp, 1e-4f);
        } else if (fighter->state == State::Idle) {
            ++idle;
            EXPECT_FALSE(t->showing());
            EXPECT_NEAR(animator->speed, 1.0f, 1e-4f);
        }
    }
    EXPECT_GE(running, 6);
    EXPECT_GE(idle, 1);
    while (gm->isBoosting && frames < 1800) Step(), ++frames;
    ASSERT_FALSE(gm->isBoosting) << "the boost never ended";
    Step(2);
    for (rookmarch::controller::BoostTrail* t : trails()) {
        EXPECT_FALSE(t->showing());
        EXPECT_FALSE(t->trail.Get()->isEmitting());
        EXPECT_NEAR(t->gameObject()->GetComponentInChildren<engine::Animator>()->speed, 1.0f, 1e-4f);
    }
}
