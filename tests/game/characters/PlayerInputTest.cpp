#include "CharacterTestFixture.h"

#include "engine/core/Log.h"
#include "game/characters/FixedTouchField.h"

#include <cmath>
#include <limits>

using engine::GameObject;
using engine::Input;
using engine::Vec2;
using Stridewell::MoveType;
using Stridewell::PlayerInput;

namespace {

class PlayerInputTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        field_ = GameObject::Create("TouchField")->AddComponent<FixedTouchField>();
        GameObject* go = GameObject::Create("PlayerInput");
        go->SetActive(false);
        input_ = go->AddComponent<PlayerInput>();
        input_->fixedTouchField = field_;
        go->SetActive(true);
        run_.input = input_;
    }

    // One frame in which `members` running crowd members each advance the input once.
    void Frame(int members = 1) {
        Step();
        for (int i = 0; i < members; ++i) input_->UpdateInput();
    }
    // Finger 0 goes down at `at`; the frame runs.
    void Press(Vec2 at = {540, 400}, int members = 1) {
        finger_ = at;
        Input::FeedTouchDown(0, at);
        Frame(members);
    }
    // The finger moves by `screenPixels` and the frame runs.
    void Drag(Vec2 screenPixels, int members = 1) {
        finger_ += screenPixels;
        Input::FeedTouchMove(0, finger_);
        Frame(members);
    }
    void Release(int members = 1) {
        Input::FeedTouchUp(0, finger_);
        Frame(members);
    }

    FixedTouchField* field_ = nullptr;
    PlayerInput* input_ = nullptr;
    Vec2 finger_{0.0f};
};

}  // namespace

TEST_F(PlayerInputTest, TouchWithoutDragRunsStraightAheadAndLiftingStops) {
    Press();
    EXPECT_TRUE(field_->IsPressed());
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 1));
    EXPECT_TRUE(input_->HasMoveInput());
    Frame();
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 1));  // a finger held still keeps full forward input
    Release();
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 0));
    EXPECT_FALSE(input_->HasMoveInput());
    EXPECT_EQ(input_->LastMoveInput(), Vec2(0, 1));
}

TEST_F(PlayerInputTest, TouchFieldScalesTheDragAndKeepsTheLastOne) {
    Press();
    EXPECT_EQ(field_->TouchDist(), Vec2(0, 0));
    Drag({30, -10});
    EXPECT_NEAR(field_->TouchDist().x, 3.0f, 1e-4f);
    EXPECT_NEAR(field_->TouchDist().y, -1.0f, 1e-4f);
    Frame();
    EXPECT_EQ(field_->TouchDist(), Vec2(0, 0));
    Drag({10, 0});
    Release();
    EXPECT_EQ(field_->TouchDist(), Vec2(0, 0));
    EXPECT_NEAR(field_->LastTouchDist().x, 1.0f, 1e-4f);
}

TEST_F(PlayerInputTest, SmallSidewaysDragStaysInsideTheDeadZone) {
    Press();
    // 10 pixels is one scaled unit: n.x = 1/sqrt(2), k = (1 + 5) / 60 = 0.1, so x reaches 0.0707.
    Drag({10, 0});
    EXPECT_NEAR(input_->x, 0.1f / std::sqrt(2.0f), 1e-4f);
    EXPECT_EQ(input_->MoveInput().x, 0.0f);
    EXPECT_EQ(input_->MoveInput().y, input_->y);
    // Keep dragging and the smoothed x leaves the dead zone: now it steers.
    for (int i = 0; i < 3; ++i) Drag({10, 0});
    EXPECT_GT(input_->x, 0.2f);
    EXPECT_EQ(input_->MoveInput().x, input_->x);
}

TEST_F(PlayerInputTest, StopAllKeepsEverythingZeroUntilAZoneLiftsIt) {
    input_->moveType = MoveType::StopAll;
    Press();
    EXPECT_EQ(input_->y, 0.0f);  // the touch does not start the crowd
    for (int i = 0; i < 5; ++i) Drag({40, 5});
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 0));
    EXPECT_EQ(input_->moveType, MoveType::StopAll);

    input_->moveType = MoveType::None;  // another zone
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_GT(input_->MoveInput().y, 0.2f);
}

struct SideCase {
    const char* name;
    MoveType zone;
    float blockedDrag;  // screen pixels per frame towards the blocked side
};

class PlayerInputSideTest : public PlayerInputTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(PlayerInputSideTest, BlockedSideStaysZeroAndASteerTheOtherWayLiftsTheZone) {
    const SideCase c = GetParam();
    input_->moveType = c.zone;
    Press();
    for (int i = 0; i < 5; ++i) Drag({c.blockedDrag, 0});
    EXPECT_EQ(input_->x, 0.0f);
    EXPECT_EQ(input_->moveType, c.zone);
    // The first frame of a drag the other way moves x, but not yet out of the dead zone.
    Drag({-c.blockedDrag, 0});
    EXPECT_NE(input_->x, 0.0f);
    EXPECT_EQ(input_->x > 0, c.blockedDrag < 0);
    EXPECT_LT(std::fabs(input_->x), input_->MoveAxisDeadZone);
    EXPECT_EQ(input_->moveType, c.zone);
    // Once the steer leaves the dead zone it is deliberate: the zone lets go.
    for (int i = 0; i < 3; ++i) Drag({-c.blockedDrag, 0});
    EXPECT_GE(std::fabs(input_->x), input_->MoveAxisDeadZone);
    EXPECT_EQ(input_->moveType, MoveType::None);
    EXPECT_EQ(input_->MoveInput().x, input_->x);
}

TEST_P(PlayerInputSideTest, LeftoverOfAnEarlierSteerDoesNotLiftTheZone) {
    const SideCase c = GetParam();
    Press();
    // Steer the way the zone will allow, then hold still for a second: x decays to a trace.
    for (int i = 0; i < 6; ++i) Drag({-c.blockedDrag, 0});
    ASSERT_GE(std::fabs(input_->x), input_->MoveAxisDeadZone);
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_NE(input_->x, 0.0f);
    ASSERT_LT(std::fabs(input_->x), 0.01f);

    input_->moveType = c.zone;  // the crowd enters the zone
    for (int i = 0; i < 30; ++i) Frame(3);
    EXPECT_EQ(input_->moveType, c.zone) << "the trace is no steer";
    for (int i = 0; i < 5; ++i) Drag({c.blockedDrag, 0});
    EXPECT_EQ(input_->x, 0.0f) << "so the blocked side stays blocked";
    EXPECT_EQ(input_->moveType, c.zone);
}

INSTANTIATE_TEST_SUITE_P(Zones, PlayerInputSideTest,
                         ::testing::Values(SideCase{"StopLeft", MoveType::StopLeft, -40.0f},
                                           SideCase{"StopRight", MoveType::StopRight, 40.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerInputTest, WithoutControlTheInputIsZeroWhateverTheFinger) {
    Press();
    PlayerInput::canControl = false;
    for (int i = 0; i < 5; ++i) Drag({50, 0});
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 0));
    EXPECT_EQ(input_->x, 0.0f);
    EXPECT_EQ(input_->y, 0.0f);
    // Activating the input hands control back.
    input_->gameObject()->SetActive(false);
    input_->gameObject()->SetActive(true);
    EXPECT_TRUE(PlayerInput::canControl);
}

TEST_F(PlayerInputTest, PointerOtherThanZeroIsReadThroughTheMouse) {
    // A desktop click: pointer -1, sampled at the mouse.
    Input::FeedMouseMove({300, 300});
    Input::FeedMouseButton(0, true);
    Frame();
    EXPECT_EQ(field_->PointerId, -1);
    Input::FeedMouseMove({350, 300});
    Frame();
    EXPECT_NEAR(field_->TouchDist().x, 5.0f, 1e-4f);

    // A first finger with id 3: the mouse follows it, so the drag still reads right.
    Input::FeedMouseButton(0, false);
    Frame();
    Input::FeedTouchDown(3, {100, 100});
    Frame();
    EXPECT_EQ(field_->PointerId, 3);
    Input::FeedTouchMove(3, {80, 100});
    Frame();
    EXPECT_NEAR(field_->TouchDist().x, -2.0f, 1e-4f);
}

TEST_F(PlayerInputTest, EachRunningMemberAppliesTheLerpOnce) {
    Press();
    // Drag of 3 scaled units, 3 members: x = n.x * (1 - (1 - k)^3).
    Drag({30, 0}, 3);
    const float d = 3.0f;
    const float nx = d / std::sqrt(d * d + 1.0f);
    const float k = (1.0f / 60.0f) * (d + 5.0f);
    EXPECT_NEAR(input_->x, nx * (1.0f - std::pow(1.0f - k, 3.0f)), 1e-5f);

    // The same drag with one member moves x less.
    Release();
    Press();
    Drag({30, 0}, 1);
    EXPECT_NEAR(input_->x, nx * k, 1e-5f);
}

TEST_F(PlayerInputTest, FastDragLerpsAtMostAllTheWay) {
    // k = (d + 5) / 60 for a drag of d scaled units; from 55 units on it is clamped to 1, so x lands
    // on n.x and never shoots past it.
    struct DragCase {
        float scaled;
        float k;
    };
    for (const DragCase c : {DragCase{3.0f, 8.0f / 60.0f}, DragCase{55.0f, 1.0f}, DragCase{100.0f, 1.0f}}) {
        SCOPED_TRACE(c.scaled);
        Press();
        Drag({c.scaled * 10.0f, 0});
        const float len = std::sqrt(c.scaled * c.scaled + 1.0f);
        EXPECT_NEAR(input_->x, c.scaled / len * c.k, 1e-5f);
        EXPECT_NEAR(input_->y, 1.0f + (1.0f / len - 1.0f) * c.k, 1e-5f);
        EXPECT_LE(input_->x, 1.0f);
        Release();
    }
}

TEST_F(PlayerInputTest, SpeedFactorAndJumpButton) {
    input_->x = 0.3f;
    EXPECT_FLOAT_EQ(input_->X(), 1.0f);
    input_->x = -0.9f;
    EXPECT_FLOAT_EQ(input_->X(), 1.5f);
    input_->x = 0.0f;

    Input::FeedButton("Jump", true);
    Frame();
    EXPECT_TRUE(input_->JumpInput());
    Input::FeedButton("Jump", false);
    Frame();
    EXPECT_FALSE(input_->JumpInput());
}

TEST_F(PlayerInputTest, InactiveInputDoesNotHearTheField) {
    input_->gameObject()->SetActive(false);
    Input::FeedTouchDown(0, {10, 10});
    Step();
    EXPECT_EQ(input_->y, 0.0f);
    EXPECT_EQ(field_->pointerDown.ListenerCount(), 0);
    EXPECT_TRUE(field_->IsPressed());
}

TEST_F(PlayerInputTest, OnlyThePressingFingerReleasesTheField) {
    Press();  // finger 0
    Input::FeedTouchDown(1, {900, 900});
    Frame();
    EXPECT_EQ(field_->PointerId, 0) << "a second finger does not take the field over";
    Input::FeedTouchMove(1, {100, 900});
    Frame();
    EXPECT_EQ(field_->TouchDist(), Vec2(0, 0)) << "nor does it steer";
    Input::FeedTouchUp(1, {100, 900});
    Frame();
    EXPECT_TRUE(field_->IsPressed());
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 1)) << "the crowd keeps running";

    Drag({40, 0});
    EXPECT_NEAR(field_->TouchDist().x, 4.0f, 1e-4f);
    Release();  // finger 0
    EXPECT_FALSE(field_->IsPressed());
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 0));
}

TEST_F(PlayerInputTest, PressLostWithoutItsLiftGivesWayToTheNextFinger) {
    Press();
    Input::Reset();  // the platform dropped every touch; no lift ever comes
    Input::FeedTouchDown(2, {300, 300});
    Frame();
    EXPECT_EQ(field_->PointerId, 2);
    Input::FeedTouchUp(2, {300, 300});
    Frame();
    EXPECT_FALSE(field_->IsPressed());
}

TEST_F(PlayerInputTest, BrokenFingerSampleNeverPoisonsTheInput) {
    Press();
    Drag({30, 0});
    engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Input::FeedTouchMove(0, {nan, nan});
    Frame();
    Input::FeedTouchMove(0, {finger_.x, std::numeric_limits<float>::infinity()});
    Frame();
    EXPECT_EQ(log.Count("not a finite number"), 1);
    EXPECT_TRUE(std::isfinite(input_->x));
    EXPECT_TRUE(std::isfinite(input_->y));
    EXPECT_EQ(field_->TouchDist(), Vec2(0, 0)) << "the finger stays where it last really was";

    // The finger goes on: good samples steer again at once.
    Drag({30, 0});
    EXPECT_NEAR(field_->TouchDist().x, 3.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(input_->x));
    EXPECT_GT(input_->x, 0.0f);
    // A lift with a broken position still lifts.
    Input::FeedTouchUp(0, {nan, 0});
    Frame();
    EXPECT_FALSE(field_->IsPressed());
    EXPECT_EQ(input_->MoveInput(), Vec2(0, 0));
}
