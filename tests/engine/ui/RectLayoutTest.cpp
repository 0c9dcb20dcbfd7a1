/*
 * Checks the arithmetic that turns anchors, pivots, offsets and scales into rects. rect() is
 * relative to the parent's bottom-left corner and ignores the local scale, CanvasRect() applies
 * the parent chain and its scales in canvas units, and ScreenRect() goes on to pixels through the
 * canvas scale. The tests read these straight after changing fields, transforms or the screen
 * size, with no Step between, so the results must not wait for a frame.
 */
#include "CanvasTestFixture.h"

#include <cmath>

using namespace engine;

namespace {

struct ScaleCase {
    int width, height;
    float match;
    float scale;
};

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
    // The scale is (width / 1080)^(1 - match) * (height / 1920)^match, so match 0 follows the
    // width and 1 the height. For 1080 x 2400 at 0.5 the ratios are 1 and 1.25, which gives
    // sqrt(1.25), about 1.118.
    const ScaleCase cases[] = {
        {1080, 1920, 0.5f, 1.0f},
        {540, 960, 0.5f, 0.5f},
        {1920, 1080, 0.5f, 1.0f},            // twice as wide over half as tall: the logs cancel
        {1920, 1080, 0.0f, 1920.0f / 1080.0f},
        {1920, 1080, 1.0f, 1080.0f / 1920.0f},
        {1080, 2400, 0.5f, std::sqrt(2400.0f / 1920.0f)},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        EXPECT_NEAR(Canvas::ScaleFactorFor({float(c.width), float(c.height)}, {1080, 1920}, c.match), c.scale, 1e-4f);
    }
}

class RectLayout : public CanvasFixture {};

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect canvasRect;  // on the 1080 x 1920 canvas
};

TEST_F(RectLayout, AnchorsAndPivotsPlaceOnTheCanvas) {
    // On each axis the size is the anchor span times the parent's size plus sizeDelta, and the
    // pivot lands on the matching point of that span, moved by anchoredPosition. In "full stretch
    // insets" the width is 1080 - 40 = 1040 and the pivot x is 540 - 10 = 530, so the left edge is
    // 530 - 520 = 10. In "pivot offset" it is 540 - 0.25 * 400 = 440.
    const LayoutCase cases[] = {
        {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {490, 910, 100, 100}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {50, 60}, {200, 100}, {50, 60, 200, 100}},
        {"top-right inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {970, 1860, 100, 50}},
        {"top bar stretch", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, {0, 1720, 1080, 200}},
        {"full stretch insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {10, 20, 1040, 1860}},
        {"pivot offset", {0.5f, 0}, {0.5f, 0}, {0.25f, 0}, {0, 100}, {400, 80}, {440, 100, 400, 80}},
    };
    GameObject* go = GameObject::Create("box", canvasObject_->transform());
    auto* rt = go->AddComponent<RectTransform>();
    // One RectTransform is reused, so a row has to set all five fields or it would inherit values
    // from the row before.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        const Rect& e = c.canvasRect;
        ExpectRect(rt->CanvasRect(), e.x, e.y, e.width, e.height);
        ExpectRect(rt->rect(), e.x, e.y, e.width, e.height);  // the canvas is the parent
        ExpectRect(rt->ScreenRect(), e.x * 0.5f, e.y * 0.5f, e.width * 0.5f, e.height * 0.5f);
    }
}

TEST_F(RectLayout, StretchHelperMatchesInsets) {
    auto* rt = Box("panel", nullptr, {})->GetComponent<RectTransform>();
    // The arguments are the left, bottom, right and top insets: 1080 - 10 - 30 = 1040 and 1920 -
    // 20 - 40 = 1860.
    rt->Stretch(10, 20, 30, 40);
    ExpectRect(rt->CanvasRect(), 10, 20, 1040, 1860);
}

TEST_F(RectLayout, ParentChainsAndScalesCompose) {
    GameObject* panel = Box("panel", nullptr, {100, 100, 400, 400});
    GameObject* inner = GameObject::Create("inner", panel->transform());
    auto* innerRt = inner->AddComponent<RectTransform>();
    innerRt->anchorMin = {0, 0};
    innerRt->anchorMax = {1, 1};
    // A negative sizeDelta on stretched anchors shrinks the box: 400 - 20 = 380, centred by the
    // default pivot, which leaves 10 on each side.
    innerRt->sizeDelta = {-20, -20};
    GameObject* corner = GameObject::Create("corner", inner->transform());
    auto* cornerRt = corner->AddComponent<RectTransform>();
    // Anchor and pivot both pin it to inner's bottom-right corner, so its left edge is 380 - 50 =
    // 330.
    cornerRt->anchorMin = cornerRt->anchorMax = {1, 0};
    cornerRt->pivot = {1, 0};
    cornerRt->sizeDelta = {50, 50};

    ExpectRect(innerRt->rect(), 10, 10, 380, 380);
    ExpectRect(innerRt->CanvasRect(), 110, 110, 380, 380);
    ExpectRect(cornerRt->rect(), 330, 0, 50, 50);
    // The offsets add up along the chain: 100 + 10 + 330 = 440 across and 100 + 10 + 0 = 110 up.
    ExpectRect(cornerRt->CanvasRect(), 440, 110, 50, 50);

    // Scale 2 about the panel's pivot (its bottom-left corner) doubles everything inside it.
    panel->transform()->SetLocalScale({2, 2, 1});
    ExpectRect(panel->GetComponent<RectTransform>()->CanvasRect(), 100, 100, 800, 800);
    // Unscaled, this box starts 340 right of and 10 above the panel's corner. Both distances and
    // the size double, giving (780, 120) and 100 x 100.
    ExpectRect(cornerRt->CanvasRect(), 100 + 2 * 340, 100 + 2 * 10, 100, 100);
    ExpectRect(cornerRt->rect(), 330, 0, 50, 50);  // the local rect ignores scale
}

TEST_F(RectLayout, ScaleIsAboutThePivot) {
    GameObject* go = GameObject::Create("pop", canvasObject_->transform());
    auto* rt = go->AddComponent<RectTransform>();  // centred, 100 x 100
    go->transform()->SetLocalScale({0.5f, 2.0f, 1.0f});
    // The pivot stays at the canvas centre, (540, 960). Half the width gives 540 - 25 = 515 and
    // double the height gives 960 - 100 = 860.
    ExpectRect(rt->CanvasRect(), 515, 860, 50, 200);
}

TEST_F(RectLayout, FullScreenCanvasFollowsTheScreen) {
    auto* rt = Box("full", nullptr, {})->GetComponent<RectTransform>();
    rt->Stretch();
    // The canvas size is the screen size divided by the scale. 540 x 960 at scale 0.5 is still
    // 1080 x 1920, while 1920 x 1080 has scale 1 and makes the canvas itself 1920 x 1080.
    const struct {
        int w, h;
        Rect canvas;
    } cases[] = {{1080, 1920, {0, 0, 1080, 1920}}, {540, 960, {0, 0, 1080, 1920}}, {1920, 1080, {0, 0, 1920, 1080}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Screen::Set(c.w, c.h, 220.0f);
        ExpectRect(canvasObject_->GetComponent<RectTransform>()->rect(), 0, 0, c.canvas.width, c.canvas.height);
        ExpectRect(rt->CanvasRect(), 0, 0, c.canvas.width, c.canvas.height);
        ExpectRect(rt->ScreenRect(), 0, 0, float(c.w), float(c.h));
    }
    // Landscape at match 0.5: a centred 1080-wide panel is narrower than the screen.
    auto* mid = Box("mid", nullptr, {})->GetComponent<RectTransform>();
    // The screen is still 1920 x 1080 from the last row, at scale 1, so the margins are (1920 -
    // 1080) / 2 = 420 and (1080 - 540) / 2 = 270.
    mid->anchorMin = mid->anchorMax = mid->pivot = {0.5f, 0.5f};
    mid->anchoredPosition = {0, 0};
    mid->sizeDelta = {1080, 540};
    ExpectRect(mid->ScreenRect(), 420, 270, 1080, 540);
}

}  // namespace
