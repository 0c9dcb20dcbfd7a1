/*
 * Builds small widget trees in the canvas fixture, steps frames and checks what lands in the
 * current UiDrawList: commands and quads for images, runs for texts, labels for debug text. A test
 * sets component state first and steps afterwards, because the frame rebuilds the list from the
 * tree. The screen is 540 x 960 for a 1080 x 1920 layout, so expected pixel values are half the
 * layout values. The last tests check the list's own storage and the turning of quads.
 */
#include "CanvasTestFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <string>

using namespace engine;

namespace {

class UiDraw : public CanvasFixture {
protected:
    const UiDrawList& List() { return UiDrawList::Current(); }
};

// back's child is created after front and is still drawn before it: a parent, then its children,
// then the next sibling. Sorting order ranks whole canvases above that.
TEST_F(UiDraw, GraphicsDrawInHierarchyOrderAndCanvasesBySortingOrder) {
    UiImage* back = ImageBox("back", nullptr, {0, 0, 1080, 1920});
    UiImage* front = ImageBox("front", nullptr, {100, 100, 200, 200});
    UiImage* child = ImageBox("child", back->transform(), {10, 10, 20, 20});
    back->color = {1, 0, 0, 1};
    child->color = {0, 1, 0, 1};
    front->color = {0, 0, 1, 1};

    GameObject* overlayObject = GameObject::Create("Overlay");
    overlayObject->AddComponent<Canvas>()->sortingOrder = 5;
    UiImage* top = ImageBox("top", overlayObject->transform(), {0, 0, 10, 10});
    top->color = {1, 1, 0, 1};
    canvas_->sortingOrder = 1;

    // An inactive object must add no command, so four are expected and not five.
    GameObject* hidden = Box("hidden", nullptr, {0, 0, 10, 10});
    hidden->AddComponent<UiImage>();
    hidden->SetActive(false);

    Step();
    const UiDrawList& l = List();
    ASSERT_EQ(l.commands.size(), 4u);
    const Color expected[] = {back->color, child->color, front->color, top->color};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(l.commands[i].kind, UiCommandKind::Quad);
        // A command holds a kind and an index into that kind's array, so the quad is looked up
        // through the index and not by i.
        EXPECT_EQ(l.quads[l.commands[i].index].color.ToVec4(), expected[i].ToVec4());
    }
    ExpectRect(l.quads[1].screenRect, 5, 5, 10, 10);  // child of back, in pixels on the 540 x 960 screen
    EXPECT_EQ(l.quads[0].texture, nullptr);

    // Rebuilt each frame, not appended.
    Step();
    EXPECT_EQ(List().commands.size(), 4u);

    // Nothing lingers once the canvases are gone.
    canvasObject_->SetActive(false);
    // One canvas goes by deactivating its object, the other by disabling only the component.
    // Either way must take its graphics off the list.
    overlayObject->GetComponent<Canvas>()->SetEnabled(false);
    Step();
    EXPECT_TRUE(List().commands.empty());
}

// Group alphas multiply along the parent chain and then with the image's own: 0.5 * 0.5 * 0.8 =
// 0.2 for inner. The image under the disabled group gets only the panel's 0.5.
TEST_F(UiDraw, CanvasGroupAlphaMultipliesDownTheTree) {
    GameObject* panel = Box("panel", nullptr, {0, 0, 500, 500});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Box("inner", panel->transform(), {0, 0, 100, 100});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    UiImage* img = inner->AddComponent<UiImage>();
    img->color = {1, 1, 1, 0.8f};
    GameObject* off = Box("off", panel->transform(), {0, 0, 100, 100});
    off->AddComponent<CanvasGroup>();
    off->GetComponent<CanvasGroup>()->alpha = 0.0f;
    off->GetComponent<CanvasGroup>()->SetEnabled(false);  // a disabled group changes nothing
    off->AddComponent<UiImage>();

    // Asked before any Step, so the value comes from the tree and not from a built list. It leaves
    // out the image's own 0.8.
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(img->gameObject()), 0.25f, 1e-6f);
    Step();
    ASSERT_EQ(List().quads.size(), 2u);
    EXPECT_NEAR(List().quads[0].color.a, 0.2f, 1e-6f);
    EXPECT_NEAR(List().quads[1].color.a, 0.5f, 1e-6f);

    // A fully transparent group draws nothing at all.
    panel->GetComponent<CanvasGroup>()->alpha = 0.0f;
    Step();
    EXPECT_TRUE(List().commands.empty());
}

TEST_F(UiDraw, FillValuesReachTheList) {
    struct Case {
        ImageType type;
        FillMethod method;
        int origin;
        float amount;
        // The list keeps the fill as plain numbers: method 0 is no fill, 1 horizontal, 2 vertical
        // and 3 radial. A Simple image reports 0, 0 and 1.0 whatever its fill fields say.
        int listMethod, listOrigin;
        float listAmount;
    } cases[] = {
        {ImageType::Simple, FillMethod::Vertical, 1, 0.3f, 0, 0, 1.0f},
        {ImageType::Filled, FillMethod::Horizontal, 1, 0.3f, 1, 1, 0.3f},
        {ImageType::Filled, FillMethod::Vertical, 0, 0.75f, 2, 0, 0.75f},
        {ImageType::Filled, FillMethod::Radial360, 2, 0.25f, 3, 2, 0.25f},
        {ImageType::Filled, FillMethod::Horizontal, 7, 1.5f, 1, 1, 1.0f},  // clamped
    };
    // One image serves all cases, so each case sets all four fields and nothing carries over. In
    // the last row origin 7 comes out as 1 and amount 1.5 as 1.0.
    UiImage* bar = ImageBox("bar", nullptr, {0, 0, 600, 40});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        bar->type = c.type;
        bar->fillMethod = c.method;
        bar->fillOrigin = c.origin;
        bar->fillAmount = c.amount;
        Step();
        ASSERT_EQ(List().quads.size(), 1u);
        const UiQuad& q = List().quads[0];
        EXPECT_EQ(q.fillMethod, c.listMethod);
        EXPECT_EQ(q.fillOrigin, c.listOrigin);
        EXPECT_FLOAT_EQ(q.fillAmount, c.listAmount);
    }
    // The bar is still Filled from the last case, and the test needs that: a Simple image ignores
    // the amount and would be drawn whole.
    bar->fillAmount = 0.0f;  // an empty bar shows nothing
    Step();
    EXPECT_TRUE(List().quads.empty());
}

TEST_F(UiDraw, TextRunsCarryScaledSizeAlignmentAndACopyOfTheString) {
    GameObject* go = Box("label", nullptr, {0, 0, 1080, 200});
    Text* text = go->AddComponent<Text>();
    text->text = "Level 3";
    text->fontSize = 60.0f;
    text->alignment = TextAnchor::UpperRight;
    text->color = {1, 1, 1, 1};
    Step();
    ASSERT_EQ(List().texts.size(), 1u);
    const UiTextRun& run = List().texts[0];
    EXPECT_EQ(run.text, "Level 3");
    EXPECT_FLOAT_EQ(run.pixelSize, 30.0f);  // half-size screen
    EXPECT_EQ(run.alignment, 2);
    ExpectRect(run.screenRect, 0, 0, 540, 100);
    // No Step follows before the check, so a run that only pointed at the component's string would
    // show the new text here.
    text->text = "changed after the build";
    EXPECT_EQ(List().texts[0].text, "Level 3");

    // Best fit only ever shrinks, to what the rect can hold.
    text->bestFit = true;
    // A hundred characters at 30 pixels do not fit a rect 540 pixels wide, so best fit has to go
    // below the size set.
    text->text = std::string(100, 'x');
    Step();
    EXPECT_LT(List().texts[0].pixelSize, 30.0f);
    EXPECT_GT(List().texts[0].pixelSize, 0.0f);
}

// The fade runs from 1 to 0 over 0.5 s. The first 15 frames must end inside it and the next 30
// must pass its end, so both counts depend on the fixture's frame length.
TEST_F(UiDraw, FadeTweenDrivesTheDrawnAlpha) {
    GameObject* popup = Box("popup", nullptr, {0, 0, 100, 100});
    auto* group = popup->AddComponent<CanvasGroup>();
    popup->AddComponent<UiImage>();
    Tweens::Fade(group, 0.0f, 0.5f);
    float last = 1.0f;
    for (int i = 0; i < 15; ++i) {
        Step();
        ASSERT_EQ(List().quads.size(), 1u);
        EXPECT_LT(List().quads[0].color.a, last);
        // Equal within the same frame, which holds only if the tween moves the group before the
        // list is built.
        EXPECT_NEAR(List().quads[0].color.a, group->alpha, 1e-6f);
        last = List().quads[0].color.a;
    }
    EXPECT_GT(last, 0.0f);
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(List().quads.empty());
    // Destroying a group mid-fade is safe.
    group->alpha = 1.0f;
    // This fade is still running when popup is destroyed, and the five frames after that give the
    // tween time to meet the missing group.
    Tweens::Fade(group, 0.0f, 1.0f);
    Step();
    engine::Destroy(popup);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(List().quads.empty());
}

// Adds labels at two points of a frame: Update comes before the render and OnGUI after it. The
// test switches each on or off between steps through its string, an empty one adding nothing.
class Labeller : public Behaviour {
public:
    std::string inUpdate, inGui;
    void Update() override {
        if (!inUpdate.empty()) UiDrawList::Current().Label({10, 950}, inUpdate, 20.0f);
    }
    void OnGUI() override {
        if (!inGui.empty()) UiDrawList::Current().Label({10, 900}, inGui, 20.0f);
    }
};

TEST_F(UiDraw, DebugLabelsLiveUntilTheNextGuiPass) {
    auto* l = GameObject::Create("debug")->AddComponent<Labeller>();
    l->inGui = "fps 60";
    Step();
    // Added after this frame's render: kept for the next one.
    ASSERT_EQ(List().labels.size(), 1u);
    EXPECT_EQ(List().labels[0].text, "fps 60");
    EXPECT_FLOAT_EQ(List().labels[0].pixelSize, 20.0f);
    EXPECT_EQ(List().labels[0].alignment, 0);
    // The next frame must drop both the kept "fps 60" and the new Update label, so one empty list
    // proves both.
    l->inGui.clear();
    l->inUpdate = "state Run";
    Step();
    EXPECT_TRUE(List().labels.empty());  // the Update label was drawn and dropped this frame
    l->inUpdate.clear();
    Step();
    EXPECT_TRUE(List().labels.empty());

    // A runaway loop is capped.
    for (size_t i = 0; i < UiDrawList::kMaxLabels + 10; ++i) UiDrawList::Current().Label({0, 0}, "x");
    // Ten more than the limit were offered, and the extra ones are dropped instead of growing the
    // list.
    EXPECT_EQ(List().labels.size(), UiDrawList::kMaxLabels);
}

TEST_F(UiDraw, LongCopiedTextsStayIntact) {
    UiDrawList list;
    std::string big(10000, 'a');
    UiTextRun run;
    list.AddTextCopy(run, "first");
    // The long text sits between two short ones, so storage that moves or overflows while it is
    // copied would show in its neighbours.
    list.AddTextCopy(run, big);
    list.AddTextCopy(run, "third");
    ASSERT_EQ(list.texts.size(), 3u);
    EXPECT_EQ(list.texts[0].text, "first");
    EXPECT_EQ(list.texts[1].text, big);
    EXPECT_EQ(list.texts[2].text, "third");
    list.Clear();
    // Entry 0 must be the new text after Clear, not a leftover "first".
    list.AddTextCopy(run, "again");
    EXPECT_EQ(list.texts[0].text, "again");
}

}  // namespace

// A rotation on a widget or a parent turns its quads about each pivot, the layout staying upright.
TEST_F(UiDraw, RotationsTurnTheQuadsAboutEachPivotInnermostFirst) {
    GameObject* arm = Box("arm", nullptr, {200, 400, 400, 40});  // screen (100, 200), pivot bottom-left
    UiImage* tip = ImageBox("tip", arm->transform(), {360, 0, 40, 40});
    // The tip's centre is (190, 10) from the arm's pivot (100, 200), and a quarter turn makes that
    // (-10, 190), so (90, 390). With both turned, the tip's own turn first moves its centre to
    // (270, 210) and the arm's turn then takes it to (90, 370). The other order would give (90,
    // 10).
    struct Case {
        float armDegrees, tipDegrees;
        Vec2 centre;  // the tip's centre on screen
    } cases[] = {
        {0.0f, 0.0f, {290, 210}},    // upright: not turned
        {90.0f, 0.0f, {90, 390}},    // the arm swung up about its corner
        {90.0f, 90.0f, {90, 370}},   // and the tip turned about its own corner first
        {-90.0f, 0.0f, {110, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.armDegrees) + " / " + std::to_string(c.tipDegrees));
        arm->transform()->SetLocalEulerAngles({0, 0, c.armDegrees});
        tip->transform()->SetLocalEulerAngles({0, 0, c.tipDegrees});
        Step();
        ASSERT_EQ(List().quads.size(), 1u);
        const UiQuad& q = List().quads[0];
        ExpectRect(q.screenRect, 280, 200, 20, 20);  // layout ignores the turn
        // One turned ancestor is enough to mark the quad, even when its own angle is 0.
        EXPECT_EQ(q.turned, c.armDegrees != 0.0f || c.tipDegrees != 0.0f);
        const Vec2 centre = q.turned ? q.turn.Apply(q.screenRect.center()) : q.screenRect.center();
        EXPECT_NEAR(centre.x, c.centre.x, 0.01f);
        EXPECT_NEAR(centre.y, c.centre.y, 0.01f);
    }
}
