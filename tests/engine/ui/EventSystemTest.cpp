/*
 * Checks how EventSystem turns fed touches and mouse input into down and up calls on components.
 * Each test feeds Input, calls Step to have the events delivered, and reads what the probes
 * appended to g_received. The fixture makes no canvas; unless a test sets a raycaster, the most
 * recently created active probe takes the press. Whoever took a press also gets its release.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Input;
using engine::PointerEventData;
using engine::Vec2;

namespace {

// One delivered call, with the event data copied so that it can be examined after the handler has
// returned.
struct Received {
    std::string who;
    bool down;
    PointerEventData data;
};
// Shared by a test's probes, in order of delivery. It is global, so SetUp has to clear it between
// tests.
std::vector<Received> g_received;

class PointerProbe : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    bool throwOnDown = false;
    void OnPointerDown(const PointerEventData& e) override {
        // Throws before recording, so a refused down leaves no entry in g_received.
        if (throwOnDown) throw std::runtime_error("probe refuses");
        g_received.push_back({gameObject()->name(), true, e});
    }
    void OnPointerUp(const PointerEventData& e) override { g_received.push_back({gameObject()->name(), false, e}); }
};

class EventSystemTest : public support::HeadlessEngineTest {
protected:
    EventSystemTest() : HeadlessEngineTest({.assetRoot = "", .scene = "ui"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        engine::Engine::Get().AddSystem(&events_);
        g_received.clear();
    }
    // Creates the probe without a parent. The order of these calls matters, because a later probe
    // is above an earlier one.
    PointerProbe* Probe(const char* name) { return GameObject::Create(name)->AddComponent<PointerProbe>(); }

    engine::EventSystem events_;
};

}  // namespace

TEST_F(EventSystemTest, DownAndUpCarryPointerIdAndPositions) {
    Probe("field");
    Input::FeedTouchDown(0, {100, 200});
    Step();
    // The move and the lift fall in one frame. The up reports where the finger left, while
    // pressPosition keeps (100, 200) from the frame before.
    Input::FeedTouchMove(0, {150, 210});
    Input::FeedTouchUp(0, {160, 220});
    Step();
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_TRUE(g_received[0].down);
    EXPECT_EQ(g_received[0].data.pointerId, 0);
    EXPECT_EQ(g_received[0].data.position, Vec2(100, 200));
    EXPECT_FALSE(g_received[1].down);
    EXPECT_EQ(g_received[1].data.position, Vec2(160, 220));
    EXPECT_EQ(g_received[1].data.pressPosition, Vec2(100, 200));
    EXPECT_EQ(engine::EventSystem::current(), &events_);
}

TEST_F(EventSystemTest, MouseClicksArePointerMinusOne) {
    Probe("field");
    // Mouse button 0 is pointer -1, which keeps it apart from finger ids such as 0.
    Input::FeedMouseMove({5, 6});
    Input::FeedMouseButton(0, true);
    Step();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].data.pointerId, -1);
    EXPECT_TRUE(events_.IsPointerPressed(-1));
}

TEST_F(EventSystemTest, UpGoesToTheObjectThatTookTheDown) {
    Probe("first");
    Input::FeedTouchDown(0, {1, 1});
    Step();
    Probe("second");  // now topmost, but the finger went down on "first"
    Input::FeedTouchUp(0, {1, 1});
    Step();
    ASSERT_EQ(g_received.size(), 2u);
    // The receiver was fixed at the down; a fresh search at release would have found "second".
    EXPECT_EQ(g_received[1].who, "first");
    EXPECT_FALSE(g_received[1].down);
}

TEST_F(EventSystemTest, InactiveHandlersAreNotTargets) {
    Probe("below");
    // Created last, so it would take the press if inactive objects were counted.
    Probe("hidden")->gameObject()->SetActive(false);
    Input::FeedTouchDown(0, {1, 1});
    Step();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].who, "below");
}

TEST_F(EventSystemTest, RaycasterChoosesTheTargetAndParentsTakeChildHits) {
    PointerProbe* left = Probe("left");
    Probe("right");
    GameObject* leftIcon = GameObject::Create("icon", left->transform());
    // The raycaster now picks the target. x 100 gives the icon, which has no handler, so the press
    // climbs to its parent "left". x 900 gives null, so "right" gets nothing and pointer 1 does
    // not count as pressed.
    events_.SetRaycaster([&](Vec2 p) -> GameObject* { return p.x < 500 ? leftIcon : nullptr; });
    Input::FeedTouchDown(0, {100, 100});
    Input::FeedTouchDown(1, {900, 100});
    Step();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].who, "left");
    EXPECT_FALSE(events_.IsPointerPressed(1));
}

TEST_F(EventSystemTest, ThrowingHandlerIsReportedAndTheFrameGoesOn) {
    // Has to exist before the Step that logs the exception.
    engine::LogCapture log;
    Probe("angry")->throwOnDown = true;
    Input::FeedTouchDown(0, {1, 1});
    Step();
    Input::FeedTouchUp(0, {1, 1});
    Step();
    EXPECT_EQ(log.Count("probe refuses"), 1);
    // The one entry is the up: although its down handler threw, "angry" still held the press and
    // got the release.
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_FALSE(g_received[0].down);
}
