/*
 * Drives small UI widgets through a running headless engine: a test builds its objects, feeds
 * touches or calls pointer handlers directly, steps frames, then reads back scale, colour, text or
 * requested resolution. The fixture adds an event system and a canvas with a raycaster, which is
 * the path a fed touch takes to reach a button. Animations advance with stepped frames, so the
 * frame counts in the tests are durations at 0.02 s each.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"
#include "game/ui/AvoidMobileNativeResolution.h"
#include "game/ui/FPSDisplay.h"
#include "game/ui/ScaleOnActivate.h"
#include "game/ui/UIButton.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using rookmarch::util::UIButton;

namespace {

// A 540 x 960 screen with a canvas and a 200 x 200 button at its centre; frames of 0.02 s.
class WidgetsTest : public support::HeadlessEngineTest {
protected:
    // The step counts below depend on this frame length: Step(6) is 0.12 s, just past a 0.1 s
    // animation. Changing it means recounting them.
    WidgetsTest() : HeadlessEngineTest({.assetRoot = "", .frameDt = 0.02f, .scene = "widgets"}) {}
    void SetUp() override {
        // The base goes first because it resets the screen and starts the engine with its scene; a
        // screen size set before it would be lost.
        HeadlessEngineTest::SetUp();
        Engine::Get().AddSystem(&events_);
        Screen::Set(540, 960, 220.0f);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        canvas_ = canvas->transform();
    }
    void TearDown() override {
        // The engine outlives the fixture and was given the address of a fixture member, so the
        // system is taken out before that member is destroyed.
        Engine::Get().RemoveSystem(&events_);
        HeadlessEngineTest::TearDown();
    }
    // The hover child is in place before the UIButton is added and the object activated. Nothing
    // here assigns the button's hover field, yet the hover test expects it to be set.
    UIButton* MakeButton(bool withHover) {
        GameObject* go = GameObject::Create("Button", canvas_);
        go->SetActive(false);  // wakes once it is complete, as a loaded scene object does
        go->AddComponent<RectTransform>()->sizeDelta = {200, 200};
        go->AddComponent<UiImage>();
        if (withHover) {
            GameObject* h = GameObject::Create("hover", go->transform());
            h->AddComponent<RectTransform>()->sizeDelta = {220, 220};
            // At 220 x 220 this image covers the whole 200 x 200 button, so as a raycast target it
            // could take the pointer in the button's place.
            h->AddComponent<UiImage>()->raycastTarget = false;
            h->SetActive(false);
        }
        UIButton* b = go->AddComponent<UIButton>();
        go->SetActive(true);
        return b;
    }
    static float ScaleX(const Component* c) { return c->transform()->localScale().x; }

    EventSystem events_;
    Transform* canvas_ = nullptr;
    const Vec2 centre_{270, 480};
};

// With a time scale of 0 scaled time stands still, so the shrink to 0.95 and the return can only
// finish if they run on unscaled time.
TEST_F(WidgetsTest, AButtonShrinksWhilePressedAndComesBackInATenthOfASecondEvenWhenTheGameIsPaused) {
    Time::SetTimeScale(0.0f);
    UIButton* b = MakeButton(false);
    b->transform()->SetLocalScale(Vec3(1.0f));
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    Input::FeedTouchDown(0, centre_);
    Step(6);  // down and a bit more than 0.1 s
    EXPECT_NEAR(ScaleX(b), 0.95f, 1e-4f);
    // Depth stays at 1: the press does not scale z.
    EXPECT_NEAR(b->transform()->localScale().z, 1.0f, 1e-4f);
    Input::FeedTouchUp(0, centre_);
    Step(6);
    EXPECT_NEAR(ScaleX(b), 1.0f, 1e-4f);
    EXPECT_EQ(clicks, 1);
    // Put back by hand, as the shared reset makes no Time call of its own.
    Time::SetTimeScale(1.0f);
}

// The handlers are called directly, so no raycast is involved and only the button's reaction is
// tested.
TEST_F(WidgetsTest, HoverGrowsAButtonWithoutAHoverImageAndLiftsTheImageOfOneWithIt) {
    UIButton* plain = MakeButton(false);
    const PointerEventData e{-1, centre_, centre_};
    plain->OnPointerEnter(e);
    Step(6);
    EXPECT_NEAR(ScaleX(plain), 1.02f, 1e-4f);
    EXPECT_NEAR(plain->transform()->localScale().y, 1.02f, 1e-4f);
    plain->OnPointerExit(e);
    Step(6);
    EXPECT_NEAR(ScaleX(plain), 1.0f, 1e-4f);

    UIButton* lifted = MakeButton(true);
    ASSERT_TRUE(lifted->hover);
    // Starting from half size makes the growth to 1 visible; at full size the later check would
    // pass without any animation.
    lifted->hover->transform()->SetLocalScale(Vec3(0.5f));
    lifted->OnPointerEnter(e);
    // No frame has been stepped yet, so the image must be switched on inside OnPointerEnter
    // itself.
    EXPECT_TRUE(lifted->hover->gameObject()->activeSelf());
    Step(12);
    EXPECT_NEAR(ScaleX(lifted->hover.Get()), 1.0f, 1e-4f);
    EXPECT_NEAR(ScaleX(lifted), 1.0f, 1e-4f) << "the button itself keeps its size";
    lifted->OnPointerExit(e);
    // Four frames are 0.08 s, by which time the way back must have ended and hidden the image.
    Step(4);
    EXPECT_FALSE(lifted->hover->gameObject()->activeSelf()) << "hidden when its way back ends";
}

// Covers two separate reasons for a press to leave the scale alone: the button is not
// interactable, or its isScale flag is off.
TEST_F(WidgetsTest, ANonInteractableOrStillButtonKeepsItsScale) {
    UIButton* b = MakeButton(false);
    b->OnSetButtonColor(false);
    EXPECT_FLOAT_EQ(b->GetComponent<UiImage>()->color.a, 0.5f);
    EXPECT_FALSE(b->IsInteractable());
    Input::FeedTouchDown(0, centre_);
    Step(6);
    EXPECT_FLOAT_EQ(ScaleX(b), 1.0f);
    Input::FeedTouchUp(0, centre_);
    // Gives the release a frame of its own before the same finger goes down again.
    Step();
    // Interactable again, so in the second half only isScale can account for the unchanged scale.
    b->OnSetButtonColor(true);
    EXPECT_FLOAT_EQ(b->GetComponent<UiImage>()->color.a, 1.0f);
    b->isScale = false;
    Input::FeedTouchDown(0, centre_);
    Step(6);
    EXPECT_FLOAT_EQ(ScaleX(b), 1.0f);
    Input::FeedTouchUp(0, centre_);
    Step();
}

TEST_F(WidgetsTest, ThePulseRunsFromNineTenthsToFullAndBackAndRestartsWhenShownAgain) {
    GameObject* go = GameObject::Create("Badge", canvas_);
    go->AddComponent<RectTransform>();
    go->AddComponent<ScaleOnActivate>();
    // Checked before any frame runs: the starting scale is applied as the component is added to an
    // active object.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.9f);
    Step(15);  // 0.3 s
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-3f);
    Step(15);
    EXPECT_NEAR(go->transform()->localScale().x, 0.9f, 1e-3f);
    // Stops 0.14 s into the next rise, between the two ends, so reading 0.9 afterwards shows a
    // restart and not a resumed pulse.
    Step(7);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.9f);
}

TEST_F(WidgetsTest, FrameTimeLabelReadsTwentyMillisecondsAtFiftyFramesASecond) {
    GameObject* go = GameObject::Create("FPS");
    FPSDisplay* fps = go->AddComponent<FPSDisplay>();
    Step(300);
    EXPECT_NEAR(fps->deltaTime, 0.02f, 1e-5f);
    std::string text;
    FPSDisplay::Format(fps->deltaTime, text);
    EXPECT_EQ(text, "20.0 ms (50 fps)");
    // Drawn by the immediate-mode pass: top-left, 2% of the screen high, dark blue.
    const UiDrawList& l = UiDrawList::Current();
    ASSERT_EQ(l.labels.size(), 1u);
    EXPECT_EQ(l.labels[0].text, "20.0 ms (50 fps)");
    EXPECT_FLOAT_EQ(l.labels[0].pixelSize, 19.0f);  // 960 * 2 / 100 in integers
    // The top edge equals the screen height, so y counts upwards from the bottom.
    EXPECT_FLOAT_EQ(l.labels[0].screenRect.yMax(), 960.0f);
    EXPECT_EQ(l.labels[0].color.ToVec4(), Vec4(0, 0, 0.5f, 1));
}

TEST_F(WidgetsTest, ResolutionIsTheNativeOneScaledAndTruncated) {
    Screen::Set(1080, 2340, 440.0f);
    GameObject* go = GameObject::Create("Resolution");
    // Kept inactive until overideScale is set, so the component wakes with 0.5 already in place:
    // 1080 becomes 540 and 2340 becomes 1170.
    go->SetActive(false);
    auto* r = go->AddComponent<AvoidMobileNativeResolution>();
    r->overideScale = 0.5f;
    go->SetActive(true);
    Step();
    EXPECT_EQ(r->targetWidth, 540);
    EXPECT_EQ(r->targetHeight, 1170);
    EXPECT_EQ(Screen::requestedResolution().width, 540);
    EXPECT_EQ(Screen::requestedResolution().height, 1170);
    EXPECT_EQ(Screen::requestedResolution().refreshRate, 60);
    EXPECT_TRUE(Screen::requestedResolution().fullScreen);
}

}  // namespace
