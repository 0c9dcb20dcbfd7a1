/*
 * Feeds touch and mouse input to a canvas and checks what is hit, which buttons click, how they
 * are tinted and which enter, exit and click events arrive. Input is fed first and takes effect in
 * the Step that follows; results are then read from the click list, the shared log or the button
 * itself. Rects are given in canvas units but pointer positions in pixels, at two units to a
 * pixel. Touch events carry their finger's id and the mouse reports -1.
 */
#include "CanvasTestFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Screen is 540 x 960, canvas units are twice the pixels.
constexpr Vec2 kOverA{100, 100};   // A covers pixels 50..150
// B is made at 500..700 canvas units, which is 250..350 pixels, so this point is its centre in x.
constexpr Vec2 kOverB{300, 100};   // B covers pixels 250..350
// Outside A and B, yet still on the screen, so a full-screen image does get hit here.
constexpr Vec2 kNowhere{500, 900};

// Shared by all probes so that the order of events across objects can be compared. It outlives a
// single test, so SetUp has to clear it.
std::vector<std::string> g_log;

// Writes each event as its kind, object name and pointer id, such as "enter A 3".
class HoverProbe : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler, public IPointerClickHandler {
public:
    void OnPointerEnter(const PointerEventData& e) override { Log("enter", e); }
    void OnPointerExit(const PointerEventData& e) override { Log("exit", e); }
    void OnPointerClick(const PointerEventData& e) override { Log("click", e); }

private:
    void Log(const char* what, const PointerEventData& e) {
        g_log.push_back(std::string(what) + " " + gameObject()->name() + " " + std::to_string(e.pointerId));
    }
};

// Target for a click binding that is found by name. It keeps the last argument as well as the
// count, so a test can tell that the bound value got through.
class ClickCounter : public Behaviour {
public:
    int hits = 0;
    int last = 0;
    void Hit(int value) {
        ++hits;
        last = value;
    }
};

}  // namespace

// The two strings are what a MethodBinding looks up, so they must match the component and method
// names set in OnClickBindingsAndListenersAreCalled.
ENGINE_REGISTER_COMPONENT(ClickCounter, "test.ClickCounter", engine::Behaviour) { t.Method("Hit", &ClickCounter::Hit); }

namespace {

class ButtonTest : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        g_log.clear();
    }
    // The image is what the pointer hits; the button sits on the same object and adds the clicking
    // and tinting.
    Button* MakeButton(const char* name, Rect r) {
        UiImage* img = ImageBox(name, nullptr, r);
        Button* b = img->gameObject()->AddComponent<Button>();
        // The lambda keeps the bare pointer, so name must outlive the button. The callers pass
        // string literals, which do.
        b->AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // A Step after each change gives press, move and release a frame of their own. The move is fed
    // only when the finger ends somewhere else.
    void Tap(Vec2 down, Vec2 up) {
        Input::FeedTouchDown(0, down);
        Step();
        if (up != down) {
            Input::FeedTouchMove(0, up);
            Step();
        }
        Input::FeedTouchUp(0, up);
        Step();
    }
    std::vector<std::string> clicks;
};

TEST_F(ButtonTest, RaycastPicksTheTopmostTarget) {
    UiImage* back = ImageBox("back", nullptr, {0, 0, 1080, 1920});
    UiImage* front = ImageBox("front", nullptr, {100, 100, 200, 200});
    // In pixels the child covers 50..75 and front 50..150, so (60, 60) lies in both while (140,
    // 140) misses the child. The child belongs to back, which comes before front, so front still
    // wins over it.
    UiImage* child = ImageBox("child", back->transform(), {100, 100, 50, 50});  // under front: earlier in order
    EXPECT_EQ(GraphicRaycaster::RaycastAll(kOverA), front);
    EXPECT_EQ(GraphicRaycaster::RaycastAll({60, 60}), front);
    EXPECT_EQ(GraphicRaycaster::RaycastAll(kNowhere), back);

    front->raycastTarget = false;
    EXPECT_EQ(GraphicRaycaster::RaycastAll({60, 60}), child);
    front->raycastTarget = true;

    // The group lets rays pass through front, so whatever lies beneath is hit: the child at (60,
    // 60) and back at (140, 140).
    front->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(GraphicRaycaster::RaycastAll({60, 60}), child);
    EXPECT_EQ(GraphicRaycaster::RaycastAll({140, 140}), back);

    // A canvas with a higher sorting order is on top even though it came first.
    GameObject* overlay = GameObject::Create("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 10;
    overlay->AddComponent<GraphicRaycaster>();
    UiImage* popup = ImageBox("popup", overlay->transform(), {0, 0, 400, 400});
    // 20 beats the overlay's 10, so the first canvas is hit; back at 0 it loses to the popup,
    // which covers pixels 0..200.
    canvas_->sortingOrder = 20;
    EXPECT_EQ(GraphicRaycaster::RaycastAll({60, 60}), child);
    canvas_->sortingOrder = 0;
    EXPECT_EQ(GraphicRaycaster::RaycastAll({60, 60}), popup);
    // A canvas without a raycaster is not hit.
    overlay->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(GraphicRaycaster::RaycastAll({60, 60}), child);

    // With its only full-screen image inactive, the canvas has nothing left at this point and the
    // raycast returns null.
    back->gameObject()->SetActive(false);
    EXPECT_EQ(GraphicRaycaster::RaycastAll(kNowhere), nullptr);
}

TEST_F(ButtonTest, ClickNeedsDownAndUpOverTheSameButton) {
    MakeButton("A", {100, 100, 200, 200});
    MakeButton("B", {500, 100, 200, 200});
    Tap(kOverA, kOverA);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    clicks.clear();
    // None of these three taps has both ends over one button, so not one of them may click.
    Tap(kOverA, kOverB);   // slid off
    Tap(kOverB, kNowhere);
    Tap(kNowhere, kOverA);  // came on from outside
    EXPECT_TRUE(clicks.empty());
    // The desktop mouse clicks too.
    Input::FeedMouseMove(kOverB);
    Input::FeedMouseButton(0, true);
    Step();
    Input::FeedMouseButton(0, false);
    Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

TEST_F(ButtonTest, NotInteractableIgnoresPointers) {
    Button* a = MakeButton("A", {100, 100, 200, 200});
    // The flag must block the click and also show: the state becomes Disabled and the graphic
    // takes the disabled tint.
    a->interactable = false;
    Tap(kOverA, kOverA);
    Step();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(a->state(), Button::State::Disabled);
    EXPECT_EQ(a->targetGraphic->tint().ToVec4(), a->disabledColor.ToVec4());

    a->interactable = true;
    auto* group = a->gameObject()->AddComponent<CanvasGroup>();
    // The button's own flag is on again here, so it is the group alone that stops the click. Both
    // have to allow it.
    group->interactable = false;
    Tap(kOverA, kOverA);
    EXPECT_TRUE(clicks.empty());
    group->interactable = true;
    Tap(kOverA, kOverA);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(ButtonTest, TintFollowsTheState) {
    Button* a = MakeButton("A", {100, 100, 200, 200});
    Graphic* g = a->targetGraphic.Get();
    // The button picked up the image on its own object as its target graphic, since MakeButton
    // sets none.
    ASSERT_EQ(g, a->GetComponent<UiImage>());
    Step();
    EXPECT_EQ(g->tint().ToVec4(), a->normalColor.ToVec4());

    Input::FeedTouchDown(0, kOverA);
    Step();
    EXPECT_EQ(a->state(), Button::State::Pressed);
    EXPECT_EQ(g->tint().ToVec4(), a->pressedColor.ToVec4());
    // Sliding off while still touching releases the look of the button, and sliding back presses
    // it again without a new touch.
    Input::FeedTouchMove(0, kNowhere);
    Step();
    EXPECT_EQ(a->state(), Button::State::Normal);
    Input::FeedTouchMove(0, kOverA);
    Step();
    EXPECT_EQ(a->state(), Button::State::Pressed);
    Input::FeedTouchUp(0, kOverA);
    Step();
    EXPECT_EQ(g->tint().ToVec4(), a->normalColor.ToVec4());

    // Hovered by a real mouse: highlighted; the drawn colour is colour times tint.
    Input::FeedMouseMove(kNowhere);
    Step();
    Input::FeedMouseMove(kOverA);
    Step();
    EXPECT_EQ(a->state(), Button::State::Highlighted);
    g->color = {0.5f, 1.0f, 1.0f, 1.0f};
    Step();
    // The button's image is the only graphic on the canvas, so its quad is the first in the list.
    const UiQuad& q = UiDrawList::Current().quads[0];
    EXPECT_NEAR(q.color.r, 0.5f * a->highlightedColor.r, 1e-6f);
}

TEST_F(ButtonTest, OnClickBindingsAndListenersAreCalled) {
    Button* a = MakeButton("A", {100, 100, 200, 200});
    auto* counter = GameObject::Create("Managers")->AddComponent<ClickCounter>();
    // The binding names its target by object, component and method, and passes arg to the method,
    // so Hit receives 7.
    MethodBinding b;
    b.target = Ref<GameObject>(counter->gameObject());
    b.component = "test.ClickCounter";
    b.method = "Hit";
    b.arg = 7;
    a->onClick.push_back(b);
    int extra = 0;
    const int id = a->AddListener([&] { ++extra; });
    // One tap has to reach three receivers: the binding, the listener added here and the one from
    // MakeButton.
    Tap(kOverA, kOverA);
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(counter->last, 7);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(clicks.size(), 1u);
    // Removing by id takes away just that listener: the binding counts on to 2 while extra stays
    // at 1.
    a->RemoveListener(id);
    Tap(kOverA, kOverA);
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(extra, 1);

    // A listener may destroy its own button; the destroy waits for the end of the frame.
    a->AddListener([&] { engine::Destroy(a->gameObject()); });
    a->AddListener([&] { ++extra; });
    Tap(kOverA, kOverA);
    Step();
    EXPECT_EQ(extra, 2);  // destroy is deferred to the end of the frame, so later listeners still run
}

TEST_F(ButtonTest, EnterAndExitFollowTheFingerAndTheMouse) {
    ImageBox("A", nullptr, {100, 100, 200, 200})->gameObject()->AddComponent<HoverProbe>();
    ImageBox("B", nullptr, {500, 100, 200, 200})->gameObject()->AddComponent<HoverProbe>();

    // Finger 3 goes down on A and lifts on B. Lifting ends the hover, so B gets an exit, but no
    // click because the press began elsewhere.
    Input::FeedTouchDown(3, kOverA);
    Step();
    Input::FeedTouchMove(3, kOverB);
    Step();
    Input::FeedTouchUp(3, kOverB);
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter A 3", "exit A 3", "enter B 3", "exit B 3"}));

    // The simulated mouse of that touch left no hover behind.
    g_log.clear();
    Step();
    EXPECT_TRUE(g_log.empty());

    // A desktop mouse hovers without any button.
    Input::FeedMouseMove(kOverA);
    Step();
    Input::FeedMouseMove(kOverB);
    Step();
    Input::FeedMouseMove(kNowhere);
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter A -1", "exit A -1", "enter B -1", "exit B -1"}));

    // Tap on A: enter, click, exit.
    g_log.clear();
    Input::FeedTouchDown(0, kOverA);
    Step();
    Input::FeedTouchUp(0, kOverA);
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter A 0", "click A 0", "exit A 0"}));

    // A finger forgotten by the input layer (app paused) still leaves.
    g_log.clear();
    Input::FeedTouchDown(1, kOverB);
    Step();
    // Reset drops the finger without a release, so the exit has to come from noticing that it is
    // gone. No click may be logged.
    Input::Reset();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter B 1", "exit B 1"}));
    EXPECT_EQ(events_.HoveredObject(1), nullptr);
}

TEST_F(ButtonTest, GraphicsBlockTheTouchFieldBehindThem) {
    // The probe has no graphic and is reached only where no UI is hit. It stands for a game's
    // full-screen touch area.
    auto* field = GameObject::Create("field")->AddComponent<HoverProbe>();  // not UI: takes what the UI does not
    ImageBox("panel", nullptr, {0, 0, 400, 400});
    Input::FeedTouchDown(0, kNowhere);
    Step();
    Input::FeedTouchUp(0, kNowhere);
    Step();
    // The panel covers pixels 0..200 and has no handler of its own, yet it must swallow this tap.
    // The log therefore holds the first tap alone.
    Input::FeedTouchDown(0, kOverA);
    Step();
    Input::FeedTouchUp(0, kOverA);
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter field 0", "click field 0", "exit field 0"}));
    (void)field;
}

}  // namespace
