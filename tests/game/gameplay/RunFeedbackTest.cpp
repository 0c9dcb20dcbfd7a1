// What the player sees answer each action on the shipped "gameplay" scene: a recruit's puff and
// rising "+1", a lost member's burst, and the camera shaken by a smashed obstacle and the gate.
#include "RunSceneFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CameraShake.h"
#include "game/effects/EffectManager.h"
#include "game/effects/FloatingText.h"

#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using rookmarch::managers::EffectManager;
using Stridewell::PlayerController;
using Stridewell::State;

class RunFeedbackTest : public RunSceneTest {
protected:
    // The effect manager's copies of a template (by the template's root name) that are out now.
    static std::vector<GameObject*> Out(const std::string& name) {
        std::vector<GameObject*> out;
        for (engine::Transform* child : EffectManager::Instance->transform()->children()) {
            GameObject* go = child->gameObject();
            if (go->activeSelf() && go->name().rfind(name, 0) == 0) out.push_back(go);
        }
        return out;
    }
    // The shaker between the spring arm's socket and the camera.
    static CameraShake* Shaker() {
        engine::Camera* cam = engine::Camera::main();
        if (!cam || !cam->transform()->parent()) return nullptr;
        return cam->transform()->parent()->gameObject()->GetComponent<CameraShake>();
    }
    static float ShakeOffset(const CameraShake& s) {
        return glm::length(s.transform()->localPosition() - s.restPosition());
    }
    // Steps up to `frames` frames; the largest distance of the shaker from its rest position.
    float LargestShake(int frames) {
        CameraShake* s = Shaker();
        float largest = 0.0f;
        for (int i = 0; i < frames; ++i) {
            Step();
            largest = std::max(largest, ShakeOffset(*s));
        }
        return largest;
    }
    GameObject* MakeWall(float z) {
        GameObject* go = GameObject::Create("TestObstacle");
        go->SetTag("Obstacle");
        go->transform()->SetPosition({0.0f, 1.0f, z});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = {10.0f, 2.0f, 0.6f};
        box->isTrigger = true;
        return go;
    }
};

TEST_F(RunFeedbackTest, ARecruitJoiningPopsAPuffAndAPlusOneThatRisesAndGoes) {
    Load(0);
    Step();
    ASSERT_EQ(Out("RecruitFx").size(), 0u);
    std::vector<PlayerController*> idle;
    for (PlayerController* p : Characters())
        if (p->state == State::Idle) idle.push_back(p);
    ASSERT_FALSE(idle.empty());
    Press();
    PlayerController* joined = nullptr;
    for (int frame = 0; frame < 600 && !joined; ++frame) {
        Step();
        for (PlayerController* p : idle)
            if (p->state == State::Run) joined = p;
    }
    ASSERT_NE(joined, nullptr) << "nobody was recruited";
    const std::vector<GameObject*> pops = Out("RecruitFx");
    ASSERT_GE(pops.size(), 1u);
    // The pop stands where the recruit joined (it ran on a step since).
    GameObject* pop = nullptr;
    for (GameObject* p : pops) {
        const Vec3 d = p->transform()->position() - joined->transform()->position();
        if (std::abs(d.x) < 0.5f && std::abs(d.z) < 0.6f) pop = p;
    }
    ASSERT_NE(pop, nullptr) << "no pop at the recruit";
    auto* label = pop->GetComponentInChildren<rookmarch::controller::FloatingText>();
    ASSERT_NE(label, nullptr);
    engine::RectTransform* panel = label->panel.Get();
    ASSERT_TRUE(panel->gameObject()->activeInHierarchy()) << "the +1 shows on the frame of the join";
    EXPECT_EQ(panel->gameObject()->GetComponent<engine::Text>()->text, "+1");
    // Over the recruit's head on the screen, and rising.
    const float screenY0 = panel->anchoredPosition.y;
    const float worldY0 = label->worldPoint().y;
    EXPECT_GT(worldY0, joined->transform()->position().y + 1.8f);
    Step(20);
    EXPECT_GT(label->worldPoint().y, worldY0 + 0.5f);
    EXPECT_GT(panel->anchoredPosition.y, screenY0 + 20.0f) << "canvas y is up";
    // Gone within a second; the effect itself is back in its pool soon after.
    Step(40);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    Step(30);
    EXPECT_FALSE(pop->activeSelf());
}

TEST_F(RunFeedbackTest, ALostMemberBurstsWhereItFell) {
    Load(0);
    MakeWall(-38.0f);
    Step();
    Press();
    PlayerController* lost = nullptr;
    for (int frame = 0; frame < 300 && !lost; ++frame) {
        Step();
        for (PlayerController* p : Characters())
            if (p->death) lost = p;
    }
    ASSERT_NE(lost, nullptr);
    bool burst = false;
    for (GameObject* b : Out("PlayerBloodFx")) {
        const Vec3 d = b->transform()->position() - lost->transform()->position();
        burst |= std::abs(d.x) < 0.01f && std::abs(d.z) < 0.01f;
    }
    EXPECT_TRUE(burst);
}

TEST_F(RunFeedbackTest, ASmashedObstacleShakesTheCameraBrieflyEveryTime) {
    Load(0);
    CameraShake* shaker = Shaker();
    ASSERT_NE(shaker, nullptr) << "the camera hangs under a shaker";
    GameObject* first = MakeWall(-38.0f);
    Step();
    EXPECT_EQ(LargestShake(60), 0.0f) << "no shake before anything breaks";
    gm->isBoosting = true;
    Press();
    int frame = 0;
    for (; frame < 300 && first->activeSelf(); ++frame) Step();
    ASSERT_FALSE(first->activeSelf());
    const std::vector<GameObject*> smash = Out("ObstacleFx");
    ASSERT_EQ(smash.size(), 1u);
    EXPECT_GT(LargestShake(6), 0.05f);
    int still = 0;
    while (still < 60 && ShakeOffset(*shaker) > 0.0f) {
        Step();
        ++still;
    }
    EXPECT_LT(still, 30) << "short: back at rest within half a second";

    // Once the first smash's effect is back in its pool, a second wall before the crowd.
    for (; frame < 600 && smash.front()->activeSelf(); ++frame) Step();
    ASSERT_FALSE(smash.front()->activeSelf());
    float front = -1e9f;
    for (const Stridewell::Controller* c : gm->playersList) front = std::max(front, c->transform()->position().z);
    GameObject* second = MakeWall(front + 3.0f);
    for (; frame < 900 && second->activeSelf(); ++frame) Step();
    ASSERT_FALSE(second->activeSelf());
    ASSERT_EQ(Out("ObstacleFx").size(), 1u);
    EXPECT_EQ(Out("ObstacleFx").front(), smash.front()) << "the first smash's effect, taken from its pool";
    EXPECT_GT(LargestShake(6), 0.05f) << "shakes again";
}

TEST_F(RunFeedbackTest, TheGateLandingOpenShakesTheCameraAndRaisesDust) {
    Load(0);
    CameraShake* shaker = Shaker();
    ASSERT_NE(shaker, nullptr);
    Step();
    Press();
    Step(10);
    // A runner set down inside the castle's trigger arrives there.
    PlayerController* runner = static_cast<PlayerController*>(gm->playersList.front());
    auto* capsule = runner->GetComponent<engine::CharacterController>();
    capsule->SetEnabled(false);
    runner->transform()->SetPosition(castle->transform()->position() + Vec3(0.0f, -1.0f, 0.0f));
    capsule->SetEnabled(true);
    for (int frame = 0; frame < 10 && !castle->inCastle; ++frame) Step();
    ASSERT_TRUE(castle->inCastle);
    // The gate takes a second to open; no shake while it slides.
    EXPECT_EQ(LargestShake(55), 0.0f);
    EXPECT_TRUE(Out("GateFx").empty());
    const float largest = LargestShake(10);
    EXPECT_GT(largest, 0.1f);
    const std::vector<GameObject*> dust = Out("GateFx");
    ASSERT_EQ(dust.size(), 1u);
    const Vec3 gate = castle->castleGate->position();
    EXPECT_NEAR(dust[0]->transform()->position().x, gate.x, 1e-3f);
    EXPECT_NEAR(dust[0]->transform()->position().z, gate.z, 1e-3f);
    Step(60);
    EXPECT_EQ(ShakeOffset(*shaker), 0.0f);
}
