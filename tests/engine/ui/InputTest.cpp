/*
 * Checks Input's frame model: Feed calls queue events, and NewFrame turns them into touches, mouse
 * state, named buttons and pointer transitions. Held state such as GetMouseButton carries over
 * from frame to frame, whereas the button Down queries and the transitions describe a single
 * frame. One finger can show up in several of these views at once, so the tests compare them after
 * the same NewFrame.
 */
#include "engine/ui/Input.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

class InputTest : public ::testing::Test {
protected:
    // Input's state is static and outlives the test object, so it is cleared on both sides; a
    // touch left down would otherwise show up in the next test.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, FedEventsWaitForTheNextFrame) {
    Input::FeedTouchDown(0, {10, 20});
    EXPECT_EQ(Input::touchCount(), 0);
    Input::NewFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 20));
}

TEST_F(InputTest, TouchGoesThroughItsPhasesAndLeavesAfterItsEndFrame) {
    Input::FeedTouchDown(0, {10, 20});
    Input::NewFrame();
    // A frame without events for a held finger makes it Stationary.
    Input::NewFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::FeedTouchMove(0, {15, 18});
    Input::NewFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (10, 20) to (15, 18) is (5, -2).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(5, -2));
    Input::FeedTouchUp(0, {16, 18});
    Input::NewFrame();
    // The lifted finger stays listed for the frame that reports Ended and is gone after the next
    // NewFrame. The list is then empty, so reading index 0 throws.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::NewFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, MouseFollowsTheFirstFingerOnly) {
    // The ids are deliberately not 0: the mouse is tied to the finger that landed first, whatever
    // its id.
    Input::FeedTouchDown(4, {100, 200});
    Input::FeedTouchDown(7, {500, 500});
    Input::NewFrame();
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 200));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Input::FeedTouchMove(7, {600, 600});
    Input::FeedTouchMove(4, {110, 190});
    Input::NewFrame();
    EXPECT_EQ(Input::mousePosition(), Vec2(110, 190));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    Input::FeedTouchUp(4, {120, 180});
    Input::NewFrame();
    // Finger 7 is still down but does not take over the mouse, so the button goes up when finger 4
    // lifts.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::PointerPosition(7), Vec2(600, 600));
}

TEST_F(InputTest, TapWithinOneFrameReportsDownThenUp) {
    Input::FeedTouchDown(0, {1, 2});
    Input::FeedTouchUp(0, {3, 4});
    Input::NewFrame();
    // Both edges of the tap are kept, in order and with their own positions. The mouse state that
    // follows the finger adds no transitions of its own, so the count is 2 and not 4.
    ASSERT_EQ(Input::pointerTransitionCount(), 2);
    EXPECT_TRUE(Input::GetPointerTransition(0).down);
    EXPECT_EQ(Input::GetPointerTransition(0).position, Vec2(1, 2));
    EXPECT_FALSE(Input::GetPointerTransition(1).down);
    EXPECT_EQ(Input::GetPointerTransition(1).position, Vec2(3, 4));
    Input::NewFrame();
    EXPECT_EQ(Input::pointerTransitionCount(), 0);
}

TEST_F(InputTest, MouseButtonsArePointersBelowZero) {
    Input::FeedMouseMove({30, 40});
    Input::FeedMouseButton(0, true);
    Input::FeedMouseButton(1, true);
    Input::NewFrame();
    ASSERT_EQ(Input::pointerTransitionCount(), 2);
    // Button n is pointer -1 - n, so button 0 gives -1 and button 1 gives -2.
    EXPECT_EQ(Input::GetPointerTransition(0).pointerId, -1);
    EXPECT_EQ(Input::GetPointerTransition(1).pointerId, -2);
    EXPECT_EQ(Input::GetPointerTransition(0).position, Vec2(30, 40));
    // Holding a button already down is no new transition.
    Input::FeedMouseButton(0, true);
    Input::NewFrame();
    EXPECT_EQ(Input::pointerTransitionCount(), 0);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, NamedButtonsAreHeldUntilReleased) {
    // A name that was never fed reads as released instead of failing.
    EXPECT_FALSE(Input::GetButton("Jump"));
    Input::FeedButton("Jump", true);
    Input::NewFrame();
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    Input::NewFrame();
    // Held state needs no new event to last, but the Down edge is gone after one frame.
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    Input::FeedButton("Jump", false);
    Input::NewFrame();
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(InputTest, EventsForUnknownFingersAreIgnored) {
    // No finger 3 went down, so neither event may create a touch or a transition.
    Input::FeedTouchMove(3, {1, 1});
    Input::FeedTouchUp(3, {1, 1});
    Input::NewFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::pointerTransitionCount(), 0);
}

TEST_F(InputTest, PositionsThatAreNotNumbersAreDroppedAndALiftStillLifts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    engine::LogCapture log;
    Input::FeedTouchDown(0, {10, 20});
    Input::NewFrame();
    // Each sample has at least one coordinate that is not finite. It is dropped for touch and
    // mouse alike, so the positions stay at (10, 20) and the delta at zero.
    for (Vec2 bad : {Vec2(nan, 20), Vec2(10, inf), Vec2(-inf, nan)}) {
        Input::FeedTouchMove(0, bad);
        Input::FeedMouseMove(bad);
        Input::NewFrame();
        EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 20));
        EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0));
        EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));
        EXPECT_EQ(Input::PointerPosition(0), Vec2(10, 20));
    }
    // Six bad samples over three frames: a touch and a mouse move in each.
    EXPECT_EQ(log.Count("not a finite number"), 1) << "one line for the whole run of bad samples";

    Input::FeedTouchMove(0, {15, 25});  // good again
    Input::NewFrame();
    // Measured from the last good position: (15, 25) - (10, 20) = (5, 5). The good sample also
    // ends the run of bad ones, so the next bad one is logged again.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(5, 5));

    // Dropping this event whole would leave the finger down, so the lift counts and takes the last
    // good position, (15, 25).
    Input::FeedTouchUp(0, {nan, nan});
    Input::NewFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(15, 25));
    ASSERT_EQ(Input::pointerTransitionCount(), 1);
    EXPECT_FALSE(Input::GetPointerTransition(0).down);
    EXPECT_EQ(Input::GetPointerTransition(0).position, Vec2(15, 25));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(log.Count("not a finite number"), 2) << "a new run of bad samples is told again";

    // A finger that lands nowhere is not a finger.
    Input::FeedTouchDown(1, {nan, 0});
    Input::NewFrame();
    // Finger 0 left after its Ended frame, and the down with a NaN x never became a touch.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::pointerTransitionCount(), 0);
}
