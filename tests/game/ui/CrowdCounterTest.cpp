// The number over the crowd, in the shipped run scene: hidden on the menu, then every frame of
// the run it shows how many fighters are in the crowd, up with each recruit and down with each
// loss, on a pill above the highest head; once the run has ended it goes.
#include "tests/game/gameplay/RunSceneFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/ui/CrowdCounter.h"

#include <algorithm>
#include <string>

namespace {

using rookmarch::managers::GameplayManager;
using rookmarch::ui::CrowdCounter;

int InTheCrowd(const GameplayManager& gm) {
    int n = 0;
    for (const Stridewell::Controller* c : gm.playersList) n += c->gameObject()->activeInHierarchy();
    return n;
}

class CrowdCounterTest : public RunSceneTest {};

TEST_F(CrowdCounterTest, FollowsEveryRecruitAndLossAboveTheHeads) {
    Load(0);
    CrowdCounter* counter = nullptr;
    for (engine::GameObject* root : engine::Engine::Get().scenes().activeScene()->GetRootGameObjects())
        if (!counter) counter = root->GetComponentInChildren<CrowdCounter>(true);
    ASSERT_NE(counter, nullptr) << "the run scene has no crowd counter";
    engine::RectTransform* panel = counter->panel.Get();
    ASSERT_NE(panel, nullptr);
    Step();
    EXPECT_FALSE(panel->gameObject()->activeInHierarchy()) << "shown on the menu";

    // A wall over the left half of the lane takes some of the starters; the recruits come after.
    engine::GameObject* wall = engine::GameObject::Create("TestObstacle");
    wall->SetTag("Obstacle");
    wall->transform()->SetPosition({-3.0f, 1.0f, -39.0f});
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->size = {4.0f, 2.0f, 0.6f};
    box->isTrigger = true;
    Press();
    int rises = 0, falls = 0, previous = -1;
    for (int frame = 0; frame < 420; ++frame) {
        Step();
        const int crowd = InTheCrowd(*gm);
        ASSERT_TRUE(panel->gameObject()->activeInHierarchy()) << "frame " << frame;
        ASSERT_EQ(counter->shown(), crowd) << "frame " << frame;
        ASSERT_EQ(counter->label.Get()->text, std::to_string(crowd)) << "frame " << frame;
        if (previous >= 0) {
            rises += crowd > previous;
            falls += crowd < previous;
        }
        previous = crowd;
    }
    EXPECT_GT(falls, 0) << "nobody was lost to the wall";
    EXPECT_GT(rises, 0) << "nobody was recruited";

    // The pill's bottom edge is above every head the camera sees (canvas y up, screen y down).
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    const engine::CameraView view = cam->View(static_cast<float>(w) / static_cast<float>(h));
    const engine::Rect pill = panel->ScreenRect();
    for (const Stridewell::Controller* c : gm->playersList) {
        if (!c->gameObject()->activeInHierarchy()) continue;
        const glm::vec3 head =
            view.WorldToScreen(c->transform()->position() + engine::Vec3{0.0f, counter->headHeight, 0.0f}, w, h);
        EXPECT_GE(pill.y, static_cast<float>(h) - head.y - 1.0f) << c->gameObject()->name() << "'s head is over the pill";
    }
    EXPECT_GT(pill.x, 0.0f);
    EXPECT_LT(pill.x + pill.width, static_cast<float>(w));

    // The run ends: the number goes with it.
    GameplayManager::EndGame = true;
    Step();
    EXPECT_FALSE(panel->gameObject()->activeInHierarchy()) << "shown after the run ended";
}

// However far to a side the crowd runs, and at every screen size, the whole pill stays on the
// screen, popped or not; a crowd hugging a rail once put half the number past the edge.
TEST_F(CrowdCounterTest, ThePillStaysWholeOnScreenWhereverTheCrowdRuns) {
    struct Case { int w, h; float side; };
    for (const Case c : {Case{540, 960, 1.0f}, Case{540, 960, -1.0f}, Case{1080, 1920, 1.0f}, Case{720, 1280, -1.0f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.side > 0 ? " right" : " left"));
        engine::Screen::Set(c.w, c.h, engine::Screen::dpi());
        Load(0);
        CrowdCounter* counter = nullptr;
        for (engine::GameObject* root : engine::Engine::Get().scenes().activeScene()->GetRootGameObjects())
            if (!counter) counter = root->GetComponentInChildren<CrowdCounter>(true);
        ASSERT_NE(counter, nullptr);
        engine::RectTransform* panel = counter->panel.Get();
        Step();
        Press({0.5f * c.w, 0.5f * c.h});
        int shownFrames = 0;
        // Level 1 to its castle: the castle camera stands still while the crowd gathers at the side.
        for (int frame = 0; frame < 1500; ++frame) {
            // The finger slides to the side and holds there; the crowd follows it to the rail.
            const float t = std::min(1.0f, frame / 60.0f);
            engine::Input::FeedTouchMove(0, {0.5f * c.w * (1.0f + c.side * t), 0.5f * c.h});
            Step();
            if (!panel->gameObject()->activeInHierarchy()) continue;
            ++shownFrames;
            const engine::Rect pill = panel->ScreenRect();  // as drawn, popped size and all
            ASSERT_GE(pill.x, 0.0f) << "frame " << frame;
            ASSERT_LE(pill.x + pill.width, static_cast<float>(c.w)) << "frame " << frame;
            ASSERT_GE(pill.y, 0.0f) << "frame " << frame;
            ASSERT_LE(pill.y + pill.height, static_cast<float>(c.h)) << "frame " << frame;
        }
        EXPECT_GT(shownFrames, 200);
        Release();
        Step();
    }
}

}  // namespace
