/*
 * Hands hand-built draw lists to UiRenderer::Build and checks the geometry it leaves on the CPU:
 * vertex positions, uvs, batches, and quad and glyph counts. Each quad or glyph that these tests
 * slice out takes six vertices, so vertex offsets are multiples of six, and y grows upwards
 * throughout. The last two tests send the same kind of list through NullBackend and RenderSystem
 * and read the per-frame stats instead. Text needs a font file from the machine, so tests that
 * measure text skip without it, while the others adjust what they expect.
 */
#include "engine/core/Engine.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/UiFont.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The font is loaded on the first call and shared by later ones. A failed load gives null, which a
// caller must either skip on or pass on knowing that no text will be drawn.
UiFont* DejaVu() {
    static UiFont font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return font.Ok() ? &font : nullptr;
}

// Starts inside out, so the first vertex sets all four sides. An empty range stays inside out,
// with x0 = 1e9 and x1 = -1e9, and so fails the position checks instead of passing by accident.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// first and count are in vertices, not quads: (v, 6, 6) is the second quad. The default count
// belongs with first = 0 only, because first + count would wrap round for any larger start.
Bounds BoundsOf(const std::vector<UiVertex>& v, size_t first = 0, size_t count = ~size_t{0}) {
    Bounds b;
    for (size_t i = first; i < std::min(v.size(), first + count); ++i) {
        b.x0 = std::min(b.x0, v[i].position.x);
        b.y0 = std::min(b.y0, v[i].position.y);
        b.x1 = std::max(b.x1, v[i].position.x);
        b.y1 = std::max(b.y1, v[i].position.y);
    }
    return b;
}

// Area covered by the triangles (they never overlap within one fill).
float Area(const std::vector<UiVertex>& v) {
    float a = 0.0f;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vec2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
        // Half the cross product of two edges; the absolute value makes the winding of a triangle
        // irrelevant.
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// The rect spans x 100..300 and y 200..300, an area of 20000. The expected areas, bounds and uvs
// in the tests below are worked out from these numbers, so changing the rect means redoing them.
UiQuad Filled(int method, float amount, int origin) {
    UiQuad q;
    q.screenRect = Rect{100, 200, 200, 100};
    q.fillMethod = method;
    q.fillAmount = amount;
    q.fillOrigin = origin;
    return q;
}

// The second, unturned quad is there to catch a turn that leaks from one quad into the next.
TEST(UiRenderer, ATurnedQuadsCornersGoThroughItsTurn) {
    UiDrawList list;
    UiQuad q;
    q.screenRect = Rect{100, 200, 100, 20};
    q.turned = true;
    // The centre is (150, 210). A quarter turn about it swaps the half extents 50 and 10, which
    // gives x 140..160 and y 160..260.
    q.turn = UiTurn{}.ThenRotate(0.5f * math::kPi, q.screenRect.center());
    list.AddQuad(q);
    UiQuad upright;
    upright.screenRect = Rect{0, 0, 10, 10};
    list.AddQuad(upright);
    UiRenderer r;
    r.Build(list, nullptr);
    // Two quads of six vertices each. This is an ASSERT because the slices below are meaningless
    // with any other count.
    ASSERT_EQ(r.Vertices().size(), 12u);
    const Bounds b = BoundsOf(r.Vertices(), 0, 6);
    EXPECT_NEAR(b.x0, 140.0f, 1e-3f);
    EXPECT_NEAR(b.x1, 160.0f, 1e-3f);
    EXPECT_NEAR(b.y0, 160.0f, 1e-3f);
    EXPECT_NEAR(b.y1, 260.0f, 1e-3f);
    const Bounds after = BoundsOf(r.Vertices(), 6, 6);
    EXPECT_NEAR(after.x1, 10.0f, 1e-3f) << "the turn stays with its quad";
    EXPECT_NEAR(after.y1, 10.0f, 1e-3f);
}

// Area and bounds are checked together because neither is enough alone: the three-quarter radial
// fill has the same bounds as a full quad and differs only in its area of 15000.
TEST(UiRenderer, FillsCutTheQuadByGeometry) {
    struct Case {
        const char* name;
        UiQuad quad;
        float area;
        Bounds bounds;
    };
    // A straight fill keeps amount times the side, measured from its origin edge: 0.25 from the
    // right is 50 wide, so x 250..300 and area 50 * 100 = 5000. A radial fill starts at the middle
    // of its origin edge and sweeps clockwise around the centre: half from the bottom covers the
    // left half, and a quarter from the top covers the upper right quarter, x 200..300 and y
    // 250..300.
    const Case cases[] = {
        {"simple ignores the amount", Filled(0, 0.3f, 0), 20000, {100, 200, 300, 300}},
        {"horizontal from the left", Filled(1, 0.5f, 0), 10000, {100, 200, 200, 300}},
        {"horizontal from the right", Filled(1, 0.25f, 1), 5000, {250, 200, 300, 300}},
        {"vertical from the bottom", Filled(2, 0.5f, 0), 10000, {100, 200, 300, 250}},
        {"vertical from the top", Filled(2, 0.1f, 1), 2000, {100, 290, 300, 300}},
        {"radial half from the bottom", Filled(3, 0.5f, 0), 10000, {100, 200, 200, 300}},
        {"radial quarter from the top", Filled(3, 0.25f, 2), 5000, {200, 250, 300, 300}},
        {"radial three quarters from the right", Filled(3, 0.75f, 1), 15000, {100, 200, 300, 300}},
        {"radial full", Filled(3, 1.0f, 0), 20000, {100, 200, 300, 300}},
        {"over-full clamps", Filled(1, 3.0f, 0), 20000, {100, 200, 300, 300}},
    };
    // One renderer serves every case, so a Build that kept vertices from the case before would
    // fail the area and count checks.
    UiRenderer r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiDrawList list;
        list.AddQuad(c.quad);
        r.Build(list, nullptr);
        EXPECT_EQ(r.QuadCount(), 1u);
        EXPECT_NEAR(Area(r.Vertices()), c.area, 1.0f);
        const Bounds b = BoundsOf(r.Vertices());
        EXPECT_NEAR(b.x0, c.bounds.x0, 0.01f);
        EXPECT_NEAR(b.y0, c.bounds.y0, 0.01f);
        EXPECT_NEAR(b.x1, c.bounds.x1, 0.01f);
        EXPECT_NEAR(b.y1, c.bounds.y1, 0.01f);
    }
    // An empty fill, a transparent colour or a degenerate rect draw nothing.
    UiDrawList none;
    none.AddQuad(Filled(1, 0.0f, 0));
    // Amount 1 and a full rect leave the zero alpha as the sole reason for this quad to vanish;
    // the flat quad below isolates the zero width in the same way.
    UiQuad clear = Filled(0, 1, 0);
    clear.color.a = 0.0f;
    none.AddQuad(clear);
    UiQuad flat = Filled(0, 1, 0);
    flat.screenRect.width = 0.0f;
    none.AddQuad(flat);
    // The renderer still holds the last case's geometry here, so the empty result also shows that
    // a list with nothing visible clears it.
    r.Build(none, nullptr);
    EXPECT_TRUE(r.Vertices().empty());
    EXPECT_EQ(r.QuadCount(), 0u);
}

// A fill must crop the image, not squeeze it. With half the width kept, x runs 100..200 and u has
// to run 0..0.5; a squeezed image would reach u = 1 at x = 200.
TEST(UiRenderer, UvFollowsTheFillAndTheImageIsUpright) {
    UiRenderer r;
    UiDrawList list;
    UiQuad q = Filled(1, 0.5f, 0);
    q.uv = {0.0f, 0.0f, 1.0f, 1.0f};
    list.AddQuad(q);
    r.Build(list, nullptr);
    for (const UiVertex& v : r.Vertices()) {
        // The left half of the image; the quad's top edge samples the image's top row (t = 0).
        EXPECT_NEAR(v.uv.x, (v.position.x - 100.0f) / 200.0f, 1e-5f);
        // The vertices lie on y = 200 or y = 300, so comparing with 250 tells the bottom edge from
        // the top one. The top gets 0 and the bottom 1.
        EXPECT_NEAR(v.uv.y, v.position.y > 250.0f ? 0.0f : 1.0f, 1e-5f);
    }
}

// The quads come as a, a, b, a, an empty b, a. That must give three batches of 12, 6 and 12
// vertices, the last starting at 12 + 6 = 18. The later a quads cannot join the first batch, since
// that would draw them before b and change what ends up on top.
TEST(UiRenderer, ConsecutiveCommandsSharingATextureShareABatch) {
    // The quads hold raw pointers, so a and b have to stay alive until the last batch check.
    auto a = Texture::Solid("a", {1, 0, 0, 1});
    auto b = Texture::Solid("b", {0, 1, 0, 1});
    UiDrawList list;
    UiQuad q = Filled(0, 1, 0);
    q.texture = a.get();
    list.AddQuad(q);
    list.AddQuad(q);
    q.texture = b.get();
    list.AddQuad(q);
    q.texture = a.get();
    list.AddQuad(q);
    UiQuad empty = Filled(1, 0.0f, 0); // draws nothing, must not split a batch
    empty.texture = b.get();
    list.AddQuad(empty);
    list.AddQuad(q);
    UiRenderer r;
    r.Build(list, nullptr);
    ASSERT_EQ(r.Batches().size(), 3u);
    EXPECT_EQ(r.Batches()[0].texture, a.get());
    EXPECT_EQ(r.Batches()[0].vertexCount, 12u);
    EXPECT_EQ(r.Batches()[1].texture, b.get());
    EXPECT_EQ(r.Batches()[2].texture, a.get());
    EXPECT_EQ(r.Batches()[2].vertexCount, 12u);
    EXPECT_EQ(r.Batches()[2].firstVertex, 18u);
    // Six quads were added and the empty one is not counted.
    EXPECT_EQ(r.QuadCount(), 5u);
}

// An unchanged data() pointer after a rebuild shows that the vectors kept their storage, so a UI
// of steady size costs no reallocation per frame.
TEST(UiRenderer, SteadyFramesReuseTheirBuffers) {
    UiDrawList list;
    for (int i = 0; i < 50; ++i) {
        // Runs through fill methods 0 to 3, with origin 0 for the even ones and 1 for the odd
        // ones, so that quads of different shapes are mixed with the text.
        list.AddQuad(Filled(i % 4, 0.6f, i % 2));
        UiTextRun t;
        t.text = "Level 12";
        t.screenRect = Rect{0, 0, 300, 60};
        list.AddText(t);
    }
    UiRenderer r;
    // The first Build may grow the buffers; the pointers are taken after it and only the later
    // frames are held to them.
    r.Build(list, DejaVu());
    const UiVertex* vertices = r.Vertices().data();
    const UiBatch* batches = r.Batches().data();
    const size_t count = r.Vertices().size();
    for (int frame = 0; frame < 3; ++frame) {
        r.Build(list, DejaVu());
        EXPECT_EQ(r.Vertices().data(), vertices);
        EXPECT_EQ(r.Batches().data(), batches);
        EXPECT_EQ(r.Vertices().size(), count);
    }
}

TEST(UiRenderer, TextIsAlignedInsideItsRect) {
    UiFont* font = DejaVu();
    if (font == nullptr) {
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    }
    const Rect rect{100, 100, 400, 200};
    struct Case {
        int alignment;
        float wantX; // -1 left edge, 0 centred, 1 right edge
        float wantY; // -1 bottom, 0 middle, 1 top
    };
    // Alignment is row * 3 + column, with rows counted from the top and columns from the left. For
    // example 5 = 1 * 3 + 2 is the middle row at the right edge, hence wantX 1 and wantY 0.
    const Case cases[] = {{0, -1, 1}, {1, 0, 1}, {2, 1, 1}, {3, -1, 0}, {4, 0, 0},
                          {5, 1, 0},  {6, -1, -1}, {7, 0, -1}, {8, 1, -1}};
    UiRenderer r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        UiDrawList list;
        UiTextRun t;
        // Two equal capitals have no descender and a symmetric shape, so the middle of their
        // bounds is a fair measure of where the text was centred.
        t.text = "HH";
        t.screenRect = rect;
        t.pixelSize = 40.0f;
        t.alignment = c.alignment;
        list.AddText(t);
        r.Build(list, font);
        // Without glyphs the bounds would be inside out and every check below would fail with a
        // confusing number, so stop here.
        ASSERT_EQ(r.GlyphCount(), 2u);
        const Bounds b = BoundsOf(r.Vertices());
        const float cx = (b.x0 + b.x1) * 0.5f;
        const float cy = (b.y0 + b.y1) * 0.5f;
        if (c.wantX < 0) {
            EXPECT_NEAR(b.x0, rect.x, 6.0f);
        }
        if (c.wantX == 0) {
            EXPECT_NEAR(cx, rect.center().x, 2.0f);
        }
        if (c.wantX > 0) {
            EXPECT_NEAR(b.x1, rect.xMax(), 6.0f);
        }
        // Capitals: their tops sit a little under the rect's top, their feet on or above its bottom.
        if (c.wantY > 0) {
            EXPECT_LE(b.y1, rect.yMax());
            EXPECT_GT(b.y1, rect.yMax() - 12.0f);
        }
        if (c.wantY == 0) {
            EXPECT_NEAR(cy, rect.center().y, 6.0f);
        }
        if (c.wantY < 0) {
            EXPECT_GE(b.y0, rect.y);
            EXPECT_LT(b.y0, rect.y + 14.0f);
        }
    }
}

TEST(UiRenderer, LinesStackDownwardsAndBlanksDrawNothing) {
    UiFont* font = DejaVu();
    if (font == nullptr) {
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    }
    UiDrawList list;
    UiTextRun t;
    t.text = "A B\nC";
    t.screenRect = Rect{0, 0, 300, 300};
    t.alignment = 0;
    t.pixelSize = 32.0f;
    list.AddText(t);
    UiRenderer r;
    r.Build(list, font);
    // Five characters but three glyphs: the space and the line break produce no vertices.
    ASSERT_EQ(r.GlyphCount(), 3u);
    const Bounds a = BoundsOf(r.Vertices(), 0, 6);
    // Glyphs keep the order of the text, so A, B and C start at vertices 0, 6 and 12.
    const Bounds c = BoundsOf(r.Vertices(), 12, 6);
    EXPECT_NEAR(c.x0, a.x0, 3.0f);
    // A and C both stand on their baselines, so the gap between their lower edges is one line
    // height. The tolerance covers the round C dipping a little lower than the A.
    EXPECT_NEAR(a.y0 - c.y0, font->Bucket(32.0f)->lineHeight, 1.5f);
}

TEST(UiRenderer, TextWrapsBetweenWordsAtItsRectsWidth) {
    UiFont* font = DejaVu();
    if (font == nullptr) {
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    }
    const float word = std::max(font->MeasureLine("Tap", 40.0f), font->MeasureLine("play", 40.0f)); // the widest word
    // Rect widths are derived from the font's own measurements instead of fixed numbers. The extra
    // 1.0f in the table keeps text that just fits from being wrapped by rounding.
    const float both = font->MeasureLine("Tap to", 40.0f);
    struct Case {
        const char* text;
        float width;
        size_t lines; // distinct baselines
    };
    const Case cases[] = {
        {"Tap to play", 1000.0f, 1},
        {"Tap to play", both + 1.0f, 2},     // "Tap to" / "play"
        {"Tap to play", word + 1.0f, 3},     // one word a line
        {"Unbreakable", 10.0f, 1},           // a long word runs over rather than vanish
        {"Tap\nto play", 1000.0f, 2},       // hard breaks still count
    };
    UiRenderer r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UiDrawList list;
        UiTextRun t;
        // The run keeps its default pixel size, so the widths measured at 40 above suit these
        // cases only while that default is 40.
        t.text = c.text;
        t.screenRect = Rect{0, 0, c.width, 400};
        t.alignment = 0;
        list.AddText(t);
        r.Build(list, font);
        std::vector<float> baselines;
        for (size_t i = 0; i < r.Vertices().size(); i += 6) {
            const float y = BoundsOf(r.Vertices(), i, 6).y1;
            // y is the top of a glyph, and tops vary within a line, as between T and a. Anything
            // less than 20 from a value already seen counts as the same line, which makes the size
            // of the vector the number of lines.
            if (std::none_of(baselines.begin(), baselines.end(), [&](float b) { return std::abs(b - y) < 20.0f; })) {
                baselines.push_back(y);
            }
        }
        EXPECT_EQ(baselines.size(), c.lines);
        // Nothing breakable crosses the right edge.
        if (c.lines > 1) {
            EXPECT_LE(BoundsOf(r.Vertices()).x1, c.width + 1.0f);
        }
    }
    // Debug labels keep to one line whatever their estimated rect.
    UiDrawList list;
    list.Label({0, 400}, "a long debug label here", 40.0f);
    r.Build(list, font);
    const Bounds b = BoundsOf(r.Vertices());
    // Two lines of 40 pixel text would be taller than 50, so this bound fails if the label wraps.
    EXPECT_LT(b.y1 - b.y0, 50.0f);
}

TEST(UiRenderer, NullBackendCountsUiQuadsGlyphsAndDraws) {
    UiDrawList list;
    list.AddQuad(Filled(0, 1, 0));
    list.AddQuad(Filled(1, 0.5f, 0));
    UiTextRun t;
    t.text = "+450";
    t.screenRect = Rect{0, 0, 200, 60};
    list.AddText(t);
    list.Label({10, 100}, "fps 60", 40.0f); // same size bucket as the text: one atlas

    NullBackend null(glm::ivec2(540, 960));
    UiFont* font = DejaVu();
    // The pointer may be null when the font is not installed; the quad count is checked either
    // way.
    null.SetUiFont(font);
    null.BeginFrame();
    null.DrawUi(list);
    null.EndFrame();
    const FrameStats& s = null.Stats();
    EXPECT_EQ(s.uiQuads, 2u);
    if (font != nullptr) {
        EXPECT_EQ(s.uiGlyphs, 4u + 5u); // the label's space has no ink
        EXPECT_EQ(s.uiDrawCalls, 2u);   // white quads, then the atlas for both texts
    }
    // Without a font the text is skipped, the quads still draw.
    UiFont missing("/nonexistent.ttf");
    null.SetUiFont(&missing);
    null.BeginFrame();
    null.DrawUi(list);
    null.EndFrame();
    // Still two after a second frame, not four: the stats start again with each frame.
    EXPECT_EQ(null.Stats().uiQuads, 2u);
    EXPECT_EQ(null.Stats().uiGlyphs, 0u);
    // Both quads use the same untextured white, so they share the one remaining draw call.
    EXPECT_EQ(null.Stats().uiDrawCalls, 1u);
    // An emptied list must bring the counters back to zero, not leave the values of the frame
    // before.
    list.Clear();
    null.BeginFrame();
    null.DrawUi(list);
    null.EndFrame();
    EXPECT_EQ(null.Stats().uiQuads, 0u);
    EXPECT_EQ(null.Stats().uiDrawCalls, 0u);
}

TEST(UiRenderer, TheRenderSystemDrawsTheCurrentListEveryFrame) {
    if (Engine::Get().FindSystem<UiSystem>() != nullptr) {
        GTEST_SKIP() << "a UI system owns the current list in this process";
    }
    // This list is shared by the whole process, so it is emptied before use and again further
    // down, to keep other tests' quads out and this test's quads from staying behind.
    UiDrawList& list = UiDrawList::Current();
    list.Clear();
    list.AddQuad(Filled(0, 1, 0));
    UiTextRun t;
    t.screenRect = Rect{0, 0, 200, 60};
    list.AddTextCopy(t, "+450");
    auto backend = std::make_unique<NullBackend>(glm::ivec2(540, 960));
    // The font has to be set before the backend is moved into the RenderSystem, because the local
    // pointer is null afterwards.
    backend->SetUiFont(DejaVu());
    RenderSystem system(std::move(backend));
    system.Render();
    EXPECT_EQ(system.stats().uiQuads, 1u);
    EXPECT_EQ(system.stats().uiGlyphs, DejaVu() != nullptr ? 4u : 0u);
    list.Clear();
    // Nothing is submitted between the two Render calls, so the zero below shows that the list is
    // read again on each one.
    system.Render();
    EXPECT_EQ(system.stats().uiQuads, 0u);
}

} // namespace
} // namespace engine
