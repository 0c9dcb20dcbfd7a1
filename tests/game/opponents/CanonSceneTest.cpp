// The bonus scene played headless with a scripted finger: aiming, the self-firing cannon, its
// pooled balls and their blasts, the waves, the end of the run and the paint left behind.
#include "CanonSceneFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/EffectManager.h"
#include "game/opponents/CanonBoom.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

using canon_test::CanonSceneTest;
using engine::Vec3;
using rookmarch::controller::CanonBoom;
using rookmarch::controller::CanonController;
using rookmarch::managers::GameplayManager;
using Stridewell::Controller;

namespace {

// Distance from a point to a walker's capsule surface (negative inside).
float CapsuleGap(const Controller* walker, const Vec3& p) {
    const auto* cc = walker->GetComponent<engine::CharacterController>();
    const Vec3 base = walker->transform()->position() + cc->center;
    const float half = std::max(0.0f, cc->height * 0.5f - cc->radius);
    const Vec3 a = base - Vec3(0, half, 0), b = base + Vec3(0, half, 0);
    const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    return glm::length(p - (a + t * (b - a))) - cc->radius;
}


}  // namespace

TEST_F(CanonSceneTest, DragTurnsTheCannonWithinItsLimits) {
    Load([&] { gm->enemiesCanonMode.clear(); });
    StartPlay();
    EXPECT_NEAR(canon->yaw(), 150.0f, 1e-3f);

    // No finger: the aim stays.
    Step(30);
    EXPECT_NEAR(canon->yaw(), 150.0f, 1e-3f);

    // The turn grows with the square of the drag speed: one frame at twice the speed turns four times as far.
    auto oneFrameTurn = [&](float dx) {
        canon->transform()->SetLocalEulerAngles({0, 150, 0});
        Press();
        Step();
        MoveFinger(dx);
        Step();
        const float turned = canon->yaw() - 150.0f;
        Release();
        Step();
        return turned;
    };
    const float slow = oneFrameTurn(10.0f), fast = oneFrameTurn(20.0f);
    EXPECT_GT(slow, 0.0f);
    EXPECT_NEAR(fast / slow, 4.0f, 0.05f);
    EXPECT_NEAR(oneFrameTurn(-20.0f), -fast, 1e-3f);  // left is the mirror of right

    // Dragging right turns up to 180 and no further; dragging left down to 120 and no further.
    canon->transform()->SetLocalEulerAngles({0, 150, 0});
    Press();
    Step();
    struct Leg { float dx; float limit; };
    for (const Leg leg : {Leg{+15.0f, CanonController::kMaxYaw}, Leg{-15.0f, CanonController::kMinYaw}}) {
        SCOPED_TRACE("drag " + std::to_string(leg.dx));
        float last = canon->yaw();
        for (int frame = 0; frame < 120; ++frame) {
            MoveFinger(leg.dx);
            Step();
            const float yaw = canon->yaw();
            EXPECT_GE(yaw, CanonController::kMinYaw - 1e-3f);
            EXPECT_LE(yaw, CanonController::kMaxYaw + 1e-3f);
            EXPECT_TRUE(leg.dx > 0 ? yaw >= last - 1e-3f : yaw <= last + 1e-3f) << "frame " << frame;
            last = yaw;
            if (finger_.x < 20 || finger_.x > 520) {  // keep the finger on the screen
                Release();
                Step();
                finger_.x = leg.dx > 0 ? 40.0f : 500.0f;
                Press(finger_);
                Step();
            }
        }
        EXPECT_NEAR(canon->yaw(), leg.limit, 0.05f);
        // Seen from behind the cannon (the camera looks down -z), right is -x.
        const Vec3 muzzle = canon->_firePoint->forward();
        EXPECT_LT(muzzle.z, 0.0f);
        EXPECT_TRUE(leg.dx > 0 ? muzzle.x < -0.3f : muzzle.x > 0.3f) << muzzle.x;
    }
    Release();
    Step();

    // An aim outside the range is pulled back into it without a touch.
    canon->transform()->SetLocalEulerAngles({0, 95, 0});
    Step(90);
    EXPECT_NEAR(canon->yaw(), CanonController::kMinYaw, 0.05f);
}

TEST_F(CanonSceneTest, MenuHoldsFireAndCameraAtRest) {
    Load();
    Step(180);  // three seconds of menu
    EXPECT_TRUE(Balls().empty());
    EXPECT_TRUE(Walkers().empty());
    EXPECT_EQ(gm->canonIndex(), 0);
    EXPECT_LT(glm::length(canon->_camera->position() - canon->_originCameraPosition), 1e-3f);
    StartPlay();
    Step(60);
    EXPECT_LT(glm::length(canon->_camera->position() - canon->_cameraPosition), 1e-3f);
}

TEST_F(CanonSceneTest, BallsFireOnTheirOwnAtTheConfiguredRateAndComeBackFirstInFirstOut) {
    Load([&] { gm->enemiesCanonMode.clear(); });  // an empty field: only the cannon acts
    ASSERT_FLOAT_EQ(canon->_timeFire, 1.0f);
    StartPlay();
    // The touch's own frame is the first frame of play; the frame before it is play's frame 0.
    const int playFrame = engine::Time::frameCount() - 2;

    // Launches and returns to the pool in the order they happen. A fuse of 114 frames never ends
    // on a shot frame (every 60), so frame order is event order here.
    struct Event { bool launch; const CanonBoom* ball; };
    std::vector<Event> events;
    std::map<const CanonBoom*, bool> inFlight;
    std::vector<int> shotFrames;
    for (int frame = 0; frame < 600; ++frame) {  // ten seconds
        Step();
        for (CanonBoom* ball : Balls()) {
            const bool flying = !ball->boom;
            bool& was = inFlight[ball];
            if (flying && !was) {
                shotFrames.push_back(engine::Time::frameCount());
                events.push_back({true, ball});
                // Launched along the muzzle at force / mass.
                const Vec3 v = ball->rig->velocity();
                EXPECT_GT(glm::dot(glm::normalize(v), canon->_firePoint->forward()), 0.95f);
                EXPECT_NEAR(glm::length(v), ball->force / ball->rig->mass, 1.0f);
            }
            if (!flying && was) {
                events.push_back({false, ball});
                EXPECT_FALSE(ball->gameObject()->activeSelf());
            }
            was = flying;
        }
    }
    // One shot every _timeFire seconds from the start of play, whatever the finger does.
    ASSERT_EQ(shotFrames.size(), 10u);
    for (size_t i = 0; i < shotFrames.size(); ++i)
        EXPECT_EQ(shotFrames[i] - playFrame, 60 * static_cast<int>(i + 1)) << "shot " << i;

    // A fuse of 1.9 s with a shot every second keeps two balls busy: no more are ever made.
    EXPECT_EQ(Balls().size(), 2u);
    // Each shot takes the ball that went back to the pool first; a new ball only when none waits.
    std::deque<const CanonBoom*> pool;
    std::set<const CanonBoom*> seen;
    int reused = 0;
    for (const Event& e : events) {
        if (!e.launch) {
            pool.push_back(e.ball);
            continue;
        }
        if (pool.empty()) {
            EXPECT_TRUE(seen.insert(e.ball).second) << "a pooled ball came back while the pool was empty";
        } else {
            EXPECT_EQ(pool.front(), e.ball);
            pool.pop_front();
            ++reused;
        }
    }
    EXPECT_EQ(reused, 8);
    // The muzzle flash (1.5 s) and the blasts (3 s) come from the effect manager's pools: ten
    // shots and eight blasts need no more copies than are out at once (give or take the one whose
    // time ends on the frame the next one starts).
    std::map<std::string, int> copies;
    for (engine::Transform* child : rookmarch::managers::EffectManager::Instance->transform()->children())
        ++copies[child->gameObject()->name()];
    EXPECT_GE(copies["FireFx"], 2);
    EXPECT_LE(copies["FireFx"], 3);
    EXPECT_GE(copies["ExplosionFx"], 3);
    EXPECT_LE(copies["ExplosionFx"], 4);
}

TEST_F(CanonSceneTest, BlastKillsExactlyTheWalkersInsideItsRadius) {
    Load([&] {
        gm->enemiesCanonMode = {9};
        Silence();
    });
    StartPlay();
    ASSERT_TRUE(StepUntil([&] { return gm->enemiesList.size() == 9; }, 400));
    Step(30);  // walking
    const std::vector<Controller*> walkers = Walkers();
    ASSERT_EQ(walkers.size(), 9u);
    // A ball between the first two rows, off to one side: some walkers are in its reach, some not.
    Vec3 centre{0.0f};
    for (const Controller* w : walkers) centre += w->transform()->position();
    centre /= 9.0f;
    engine::GameObject* go = engine::Instantiate(canon->_boomPrefab.Get(), centre + Vec3(4.0f, 0.4f, 0.6f), engine::Quat{1, 0, 0, 0});
    auto* ball = go->GetComponent<CanonBoom>();
    ball->rig->useGravity = false;
    ball->Fire(Vec3(0.0f));
    engine::Physics::SyncTransforms();
    std::set<const Controller*> inside;
    for (const Controller* w : walkers)
        if (CapsuleGap(w, ball->transform()->position()) <= ball->radius) inside.insert(w);
    ASSERT_GE(inside.size(), 2u);
    ASSERT_LE(inside.size(), 7u);
    const int paintedBefore = painter->paintedCount();
    ball->Explosion();
    for (const Controller* w : walkers) {
        SCOPED_TRACE(w->gameObject()->name());
        const bool hit = inside.count(w) > 0;
        EXPECT_EQ(w->death, hit);
        EXPECT_EQ(w->gameObject()->activeSelf(), !hit);
        EXPECT_EQ(std::count(gm->enemiesList.begin(), gm->enemiesList.end(), w), hit ? 0 : 1);
    }
    // Back in the pool, still, and a second blast of the same ball does nothing.
    EXPECT_TRUE(ball->boom);
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_EQ(ball->rig->velocity(), Vec3(0.0f));
    EXPECT_EQ(ObjectPool::Count(std::type_index(typeid(CanonBoom))), 1);
    ball->Explosion();
    EXPECT_EQ(ObjectPool::Count(std::type_index(typeid(CanonBoom))), 1);
    // A scorch where it burst, a splash where each walker fell, all on the ground.
    EXPECT_GT(painter->paintedCount(), paintedBefore + static_cast<int>(inside.size()));
    for (int i = paintedBefore; i < painter->paintedCount(); ++i)
        EXPECT_NEAR(painter->DecalAt(i)->position().y, 0.0f, 0.05f);
    EXPECT_TRUE(screens.ends.empty());  // walkers are left: the run goes on
}

TEST_F(CanonSceneTest, EmptyFieldWinsOnceWithTheWonRunsReward) {
    for (const int goldLevel : {0, 2}) {
        SCOPED_TRACE("GoldIncrease " + std::to_string(goldLevel));
        screens.ends.clear();
        analytics->events.clear();
        data->userData().GoldIncrease = goldLevel;
        data->runtimeData().timeLose = 12.0f;
        Load([&] {
            gm->enemiesCanonMode = {3, 6};  // the second wave is 3 s behind the first
            Silence();
        });
        StartPlay();
        ASSERT_TRUE(StepUntil([&] { return gm->enemiesList.size() == 3; }, 400));
        const std::vector<Controller*> first = Walkers();
        Vec3 centre{0.0f};
        for (const Controller* w : first) centre += w->transform()->position();
        centre /= 3.0f;
        auto* ball = engine::Instantiate(canon->_boomPrefab.Get(), centre + Vec3(0, 0.4f, 0), engine::Quat{1, 0, 0, 0})
                         ->GetComponent<CanonBoom>();
        ball->Fire(Vec3(0.0f));
        engine::Physics::SyncTransforms();
        ball->Explosion();
        // The field is empty before the second wave: won at once, once.
        ASSERT_EQ(screens.ends.size(), 1u);
        EXPECT_TRUE(screens.ends[0].isWin);
        EXPECT_EQ(screens.ends[0].reward, 150 * goldLevel + 450);
        EXPECT_TRUE(GameplayManager::EndGame);
        EXPECT_FLOAT_EQ(data->runtimeData().timeLose, 0.0f);  // the loss statistics start again
        gm->CheckWin();
        Step(240);  // four seconds after the win
        EXPECT_EQ(screens.ends.size(), 1u);
        EXPECT_EQ(gm->canonIndex(), 1);  // the second wave never came
        EXPECT_TRUE(gm->enemiesList.empty());
        // No shots after the end, the camera back at rest, the gunner cheering.
        for (const CanonBoom* b : Balls()) EXPECT_TRUE(b->boom);
        EXPECT_LT(glm::length(canon->_camera->position() - canon->_originCameraPosition), 0.01f);
        EXPECT_TRUE(canon->character->GetCurrentAnimatorStateInfo(0).IsName("Cheer"));
        // A won bonus level reports no "event_win".
        EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), "event_win"), 0);
    }
}

TEST_F(CanonSceneTest, WalkersReachingTheCannonDieThereAndTheLastOneEndsTheRunOnce) {
    Load([&] {
        gm->enemiesCanonMode = {3, 2};
        Silence();  // nobody shoots: every walker reaches the cannon
    });
    StartPlay();
    const float endZ = canon->_endPoint->position().z;
    std::map<const Controller*, float> diedAt;
    for (int frame = 0; frame < 60 * 40 && screens.ends.empty(); ++frame) {
        Step();
        for (const Controller* w : Walkers()) {
            if (w->death && !diedAt.count(w)) diedAt[w] = w->transform()->position().z;
            if (!w->death) {
                EXPECT_LT(w->transform()->position().z, endZ) << "a walker passed the end point";
            }
        }
    }
    ASSERT_EQ(Walkers().size(), 5u);
    ASSERT_EQ(diedAt.size(), 5u);
    for (const auto& [w, z] : diedAt) {
        EXPECT_GE(z, endZ);
        EXPECT_LT(z, endZ + 0.5f);  // where it got to in its last step
        EXPECT_FALSE(w->gameObject()->activeSelf());
    }
    // Reaching the cannon costs nothing: no loss; the last walker's death wins the run, once.
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    Step(120);
    EXPECT_EQ(screens.ends.size(), 1u);
}

TEST_F(CanonSceneTest, AFingerThatAimsAtTheWavesPlaysTheLevelToOneWin) {
    Load();
    StartPlay();
    Press();
    Step();
    int killedByBlasts = 0;
    for (int frame = 0; frame < 60 * 60 && screens.ends.empty(); ++frame) {
        // Aim at the walker nearest the cannon: drag towards it, harder the further off the aim is.
        const Controller* target = nullptr;
        for (const Controller* w : Walkers())
            if (!w->death && (!target || w->transform()->position().z > target->transform()->position().z)) target = w;
        if (target) {
            const Vec3 muzzle = canon->_firePoint->position();
            const Vec3 to = target->transform()->position() - muzzle;
            const Vec3 aim = canon->_firePoint->forward();
            const float off = std::atan2(aim.x, -aim.z) - std::atan2(to.x, -to.z);  // > 0: aim is right of it
            MoveFinger(std::clamp(off * 120.0f, -12.0f, 12.0f));
        }
        Step();
    }
    for (const Controller* w : Walkers())
        if (w->death && w->transform()->position().z < canon->_endPoint->position().z - 0.5f) ++killedByBlasts;
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    EXPECT_EQ(gm->canonIndex(), 6);
    EXPECT_EQ(Walkers().size(), 36u);  // 3 + 6 + 9 + 9 + 3 + 6
    EXPECT_GE(killedByBlasts, 12);     // a good third fall to the cannon, the rest reach it
    // The paint never outgrows the ring.
    EXPECT_LE(painter->paintedCount() > painter->PoolSize ? painter->PoolSize : painter->paintedCount(), painter->slotCount());
    EXPECT_EQ(painter->DecalsParent->childCount(), painter->PoolSize);
    Release();
}
