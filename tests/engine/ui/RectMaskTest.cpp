/*
 * Checks clipping by RectMask and the vertices UiRenderer builds from a draw list. Two tests go
 * through the scene, where Step fills the current UiDrawList with quads that carry a clip rect;
 * the first also hands one quad to UiRenderer to see geometry and uv cut. The text test fills a
 * draw list by hand instead. Build replaces the earlier vertices, so a value to compare must be
 * taken before the next Build.
 */
#include "CanvasTestFixture.h"

#include "engine/render/UiFont.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <algorithm>

using namespace engine;

namespace {

struct Bounds {
    // Starts inside out, so that the first vertex sets all four sides. With no vertices it stays
    // that way.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Bounds BoundsOf(const std::vector<UiVertex>& v) {
    Bounds b;
    for (const UiVertex& p : v) {
        b.x0 = std::min(b.x0, p.position.x);
        b.y0 = std::min(b.y0, p.position.y);
        b.x1 = std::max(b.x1, p.position.x);
        b.y1 = std::max(b.y1, p.position.y);
    }
    return b;
}

class RectMaskTest : public CanvasFixture {};

TEST_F(RectMaskTest, ChildrenAreCutToTheMaskWithTheirUvAndMissedOutsideIt) {
    // Mask over canvas (100..300, 100..300) = pixels 50..150; the bar runs to pixel 250.
    UiImage* track = ImageBox("track", nullptr, {100, 100, 200, 200});
    track->gameObject()->AddComponent<RectMask>();
    UiImage* bar = ImageBox("bar", track->transform(), {0, 0, 400, 200});
    Step();
    const UiDrawList& l = UiDrawList::Current();
    ASSERT_EQ(l.quads.size(), 2u);
    EXPECT_FALSE(l.quads[0].clipped) << "the mask's own graphic is not clipped";
    ASSERT_TRUE(l.quads[1].clipped);
    ExpectRect(l.quads[1].clip, 50, 50, 100, 100);

    UiRenderer r;
    // A list with just the bar, so the track's vertices do not enter the bounds or the uv maximum.
    UiDrawList only;
    only.AddQuad(l.quads[1]);
    r.Build(only, nullptr);
    // Two triangles: the cut leaves a single smaller quad.
    ASSERT_EQ(r.Vertices().size(), 6u);
    const Bounds b = BoundsOf(r.Vertices());
    EXPECT_FLOAT_EQ(b.x1, 150.0f);
    float maxU = 0.0f;
    // The cut keeps 100 of the bar's 200 pixels. If positions were cut without the uv, the maximum
    // would stay 1 and the whole texture would be squeezed into the visible half.
    for (const UiVertex& v : r.Vertices()) maxU = std::max(maxU, v.uv.x);
    EXPECT_FLOAT_EQ(maxU, 0.5f) << "half the bar shows, so half its texture";

    // Pointers: the visible half is hit, the masked-out half is not.
    EXPECT_EQ(GraphicRaycaster::RaycastAll({140, 100}), bar);
    // This point is inside the bar's own rect but past the mask's edge at 150, so hits follow the
    // same cut as drawing.
    EXPECT_EQ(GraphicRaycaster::RaycastAll({200, 100}), nullptr);
}

TEST_F(RectMaskTest, NestedMasksKeepOnlyTheOverlapAndAnEmptyOneHidesAll) {
    GameObject* outer = Box("outer", nullptr, {0, 0, 200, 200});
    outer->AddComponent<RectMask>();
    GameObject* inner = Box("inner", outer->transform(), {100, 100, 200, 200});
    inner->AddComponent<RectMask>();
    // Offset by -100 from inner, the image covers pixels 0..200 and so reaches past the overlap of
    // the masks; the clip decides what shows.
    ImageBox("image", inner->transform(), {-100, -100, 400, 400});
    Step();
    const UiDrawList& l = UiDrawList::Current();
    ASSERT_EQ(l.quads.size(), 1u);
    // Outer covers pixels 0..100 and inner 50..150, so they share 50..100.
    ExpectRect(l.quads[0].clip, 50, 50, 50, 50);

    inner->GetComponent<RectTransform>()->anchoredPosition = {300, 300};  // no overlap with outer
    Step();
    // Inner now starts at pixel 150, clear of outer's edge at 100. The quad is left out of the
    // list instead of being kept with an empty clip. l is a reference, so it sees the new frame's
    // list.
    EXPECT_TRUE(l.quads.empty());
}

TEST_F(RectMaskTest, TextEffectsAddCopiesUnderTheGlyphsAndMasksCutGlyphs) {
    UiFont font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    UiFont bold("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (!font.Ok() || !bold.Ok()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    UiTextRun run;
    run.text = "GOLD";
    run.screenRect = Rect{0, 0, 400, 100};
    run.pixelSize = 40.0f;
    run.color = Color::White();
    UiDrawList list;
    list.AddText(run);
    UiRenderer r;
    r.Build(list, &font, &bold);
    const size_t plain = r.Vertices().size();
    // Four letters with six vertices each.
    ASSERT_EQ(plain, 4u * 6u);

    list.texts[0].shadowColor = Color{0, 0, 0, 0.5f};
    list.texts[0].shadowOffset = {3, -3};
    list.texts[0].outline = 2.0f;
    list.texts[0].outlineColor = Color::Black();
    r.Build(list, &font, &bold);
    // The 24 vertices become 240, since the word is built 1 + 8 + 1 = 10 times.
    EXPECT_EQ(r.Vertices().size(), plain * 10) << "one shadow, eight outline copies, the text";
    EXPECT_EQ(r.GlyphCount(), 4u) << "copies are not counted as glyphs";
    EXPECT_EQ(r.Vertices().back().color, Vec4(1, 1, 1, 1)) << "the text itself is drawn last, on top";
    // The shadow is built first, so it lies under the outline and the text.
    EXPECT_EQ(r.Vertices().front().color, Vec4(0, 0, 0, 0.5f));

    // Bold text is wider than regular text.
    list.texts[0] = run;
    // The run is back in its plain form, because shadow and outline would widen the bounds and
    // spoil the comparison.
    r.Build(list, &font, &bold);
    const float regularWidth = BoundsOf(r.Vertices()).x1 - BoundsOf(r.Vertices()).x0;
    list.texts[0].bold = true;
    r.Build(list, &font, &bold);
    EXPECT_GT(BoundsOf(r.Vertices()).x1 - BoundsOf(r.Vertices()).x0, regularWidth);

    // A mask cuts glyphs at its edge.
    list.texts[0].clipped = true;
    list.texts[0].clip = Rect{0, 0, 300, 100};
    // Still the bounds of the unclipped bold text: changes to the run do not reach the vertices
    // until Build.
    const float unclippedRight = BoundsOf(r.Vertices()).x1;
    list.texts[0].alignment = 5;  // MiddleRight: the text runs past x = 300
    r.Build(list, &font, &bold);
    EXPECT_LE(BoundsOf(r.Vertices()).x1, 300.0f);
    EXPECT_GT(unclippedRight, 0.0f);
}

}  // namespace
