// The motor on a real capsule over a ground box; one 0.016 s physics step per 0.016 s frame.
#include "CharacterTestFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/effects/CharacterEffectsRecorder.h"
#include "game/characters/Controller.h"
#include "game/characters/PlayerController.h"
#include "engine/ui/Input.h"
#include "game/characters/PlayerInput.h"
#include "game/characters/FixedTouchField.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using Stridewell::Character;
using Stridewell::CharacterEffectsRecorder;
using Stridewell::State;

namespace {

// A fighter's controller that only counts what the motor calls.
class ProbeController final : public Stridewell::Controller {
public:
    int inits = 0, updates = 0, fixedUpdates = 0;
    // Starts out true so that a false can only come from an Init that really ran and found no
    // motor.
    bool characterSetAtInit = true;
    void Init() override {
        ++inits;
        // Here Character is the member inherited from Controller, which hides the class name of
        // the same spelling.
        characterSetAtInit = Character != nullptr;
    }
    void OnCharacterUpdate() override { ++updates; }
    void OnCharacterFixedUpdate() override { ++fixedUpdates; }
    void Death() override {}
    void ReceiveDamage(int) override {}
    void Attack() override {}
    void TakeDamage() override {}
    void Win() override {}
};

// Used for both the physics step and the frame, so one Step() is exactly one of each and speeds
// can be worked out step by step.
constexpr float kStep = 0.016f;

class MotorTest : public CharacterTest {
protected:
    explicit MotorTest(float fixedDt = kStep, float frameDt = kStep) : CharacterTest(fixedDt, frameDt) {}

    void SetUp() override {
        CharacterTest::SetUp();
        engine::PhysicsWorld::Install();
        GameObject* ground = GameObject::Create("Ground");
        ground->SetLayer(engine::Layers::NameToLayer("Ground"));
        // One metre thick and centred at -0.5, so its top is y = 0. It reaches 100 out from the
        // origin in x and z; beyond that there is nothing to land on.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
    }

    Character* Fighter(Vec3 position, State state = State::Run, bool animated = false) {
        GameObject* go = GameObject::Create("Fighter");
        // Built inactive and activated last: the controller's Init runs on activation, and by then
        // the capsule, the state and the link from motor to controller must be in place.
        go->SetActive(false);
        if (animated) {
            // The root has to be set before SetController, which names its file relative to it.
            engine::AssetDatabase::Get().SetRoot(ROOKMARCH_FIXTURES_DIR "/characters");
            go->AddComponent<engine::Animator>()->SetController("anim/fighter.json");
            go->AddComponent<Stridewell::CharacterAnimator>();
        }
        go->transform()->SetPosition(position);
        auto* capsule = go->AddComponent<engine::CharacterController>();
        capsule->radius = 0.5f;
        capsule->height = 2.0f;
        // Half the height, so the capsule's lowest point is at the object's own position and a
        // fighter at y = 0 stands on the ground.
        capsule->center = {0, 1, 0};
        probe_ = go->AddComponent<ProbeController>();
        probe_->state = state;
        Character* motor = go->AddComponent<Character>();
        motor->Controller = probe_;
        go->SetActive(true);
        return motor;
    }

    // Steps until the fighter stands on the ground.
    void Settle(Character* motor) {
        // Bounded to 60 steps, just under a second, so a fighter that never lands fails the test
        // instead of hanging it.
        for (int i = 0; i < 60 && !motor->IsGrounded(); ++i) Step();
        // A fatal assertion in a helper leaves only the helper; the calling test is marked failed
        // but still runs on.
        ASSERT_TRUE(motor->IsGrounded());
        Step(2);
    }

    // The controller of the fighter made last; a second call to Fighter replaces it.
    ProbeController* probe_ = nullptr;
};

}  // namespace

TEST_F(MotorTest, WakesItsControllerAndCallsItEveryFrameAndStep) {
    Character* motor = Fighter({0, 0.05f, 0}, State::CanonMode);
    EXPECT_EQ(probe_->inits, 1);
    EXPECT_FALSE(probe_->characterSetAtInit);  // Init runs before the motor stores itself
    EXPECT_EQ(probe_->Character, motor);
    EXPECT_FALSE(motor->IsPlayer());
    EXPECT_NE(motor->CharacterController(), nullptr);
    Step(10);
    EXPECT_EQ(probe_->updates, 10);
    // Equal to the frame count only because the step and the frame are equally long here.
    EXPECT_EQ(probe_->fixedUpdates, 10);
}

TEST_F(MotorTest, FullSpeedStopsIn64MillisecondsWhileCoastingOn) {
    Character* motor = Fighter({0, 0.05f, 0});
    Settle(motor);
    motor->SetMovementInput({0, 0, 1});
    Step(4);  // 125 u/s² reaches 8 u/s in four steps
    EXPECT_FLOAT_EQ(motor->HorizontalSpeed(), 8.0f);
    // The speed is already at its limit, so these steps check that it holds there and that the
    // capsule really moves that fast.
    Step(3);
    EXPECT_NEAR(motor->HorizontalVelocity().z, 8.0f, 0.05f);

    motor->SetMovementInput({0, 0, 0});
    // Releasing the input does not wipe the last direction; the fighter needs it to coast on while
    // it brakes.
    EXPECT_EQ(motor->LastMovementInput(), Vec3(0, 0, 1));
    const float zAtRelease = motor->transform()->position().z;
    // Braking takes 125 x 0.016 = 2 u/s off in each step, so 8 goes to 0 in four.
    for (float expected : {6.0f, 4.0f, 2.0f, 0.0f}) {
        Step();
        EXPECT_NEAR(motor->HorizontalSpeed(), expected, 1e-4f);
    }
    // 4 x 0.016 s = 0.064 s; meanwhile it went on along its last direction.
    const Vec3 stopped = motor->transform()->position();
    // Each step moves at the speed left after braking, so the distance is (6 + 4 + 2) x 0.016 =
    // 0.192 and the fourth step adds nothing.
    EXPECT_NEAR(stopped.z - zAtRelease, (6 + 4 + 2) * kStep, 0.01f);
    EXPECT_NEAR(stopped.x, 0.0f, 1e-3f);
    Step(3);
    EXPECT_NEAR(motor->transform()->position().z, stopped.z, 1e-3f);
    EXPECT_TRUE(motor->IsGrounded());
}

TEST_F(MotorTest, JumpTakesOffAtOnceAndLettingGoCutsItShort) {
    // Default-made settings stand for those of an untouched fighter, so the expected numbers
    // follow the defaults if these are tuned.
    const auto& g = Stridewell::GravitySettings{};
    const auto& m = Stridewell::MovementSettings{};
    Character* motor = Fighter({0, 0.05f, 0});
    Settle(motor);
    // On the ground the vertical speed is a constant downward value and not zero.
    EXPECT_FLOAT_EQ(motor->VerticalSpeed(), -g.GroundedGravity);

    motor->SetJumpInput(true);
    Step();
    // The take-off step sets the full jump speed; gravity is first subtracted in the step after
    // it.
    EXPECT_FLOAT_EQ(motor->VerticalSpeed(), m.JumpSpeed);
    EXPECT_FALSE(motor->IsGrounded());
    EXPECT_GT(motor->transform()->position().y, 0.1f);

    Step();  // held: gravity alone
    float v = m.JumpSpeed - g.Gravity * kStep;
    EXPECT_NEAR(motor->VerticalSpeed(), v, 1e-4f);

    motor->SetJumpInput(false);
    Step();  // let go while rising: gravity plus the abort
    // The abort is a deceleration like gravity, so it is scaled by the step, and v carries on from
    // the value of the held step.
    v -= (m.JumpAbortSpeed + g.Gravity) * kStep;
    EXPECT_NEAR(motor->VerticalSpeed(), v, 1e-4f);

    while (motor->VerticalSpeed() > 0.0f) Step();
    const float falling = motor->VerticalSpeed();
    Step();  // falling: gravity alone again
    // The jump button is still up, yet the abort no longer counts: it acts only while the fighter
    // rises.
    EXPECT_NEAR(motor->VerticalSpeed(), falling - g.Gravity * kStep, 1e-4f);

    for (int i = 0; i < 120 && !motor->IsGrounded(); ++i) Step();
    EXPECT_TRUE(motor->IsGrounded());
    EXPECT_NEAR(motor->transform()->position().y, 0.0f, 0.1f);
}

TEST_F(MotorTest, FallSpeedNeverExceedsTheMaximum) {
    // x = 500 lies far outside the ground box, so the fall is never broken.
    Character* motor = Fighter({500, 200, 0});  // nothing below
    float fastest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Step();
        // Falling speeds are negative, so the minimum is the fastest. Keeping it over all steps
        // also catches a brief overshoot that the final value would hide.
        fastest = std::min(fastest, motor->VerticalSpeed());
    }
    EXPECT_FLOAT_EQ(fastest, -40.0f);
    EXPECT_FLOAT_EQ(motor->VerticalSpeed(), -40.0f);
    EXPECT_NEAR(motor->Velocity().y, -40.0f, 0.01f);
    EXPECT_EQ(motor->HorizontalVelocity(), Vec3(0));
}

TEST_F(MotorTest, FirstLandingIsSilentEveryLaterOnePlaysItsEffect) {
    // Created before the fighter, so an effect played by the very first landing would be recorded
    // as well.
    CharacterEffectsRecorder effects;
    Character* motor = Fighter({2, 1.0f, 3});
    Settle(motor);
    EXPECT_TRUE(motor->foot);
    EXPECT_EQ(effects.Count(CharacterEffectsRecorder::Kind::Jump), 0);

    motor->SetJumpInput(true);
    Step();
    // Let go after a single step: a short hop is enough, as only the landing matters.
    motor->SetJumpInput(false);
    for (int i = 0; i < 120 && !motor->IsGrounded(); ++i) Step();
    // Fatal, because the next lines read the first entry.
    ASSERT_EQ(effects.Count(CharacterEffectsRecorder::Kind::Jump), 1);
    // No movement was asked for, so the landing point is still the starting x and z.
    EXPECT_NEAR(effects.Entries()[0].position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(effects.Entries()[0].position.z, 3.0f, 1e-3f);

    Step(10);  // standing still plays nothing more
    EXPECT_EQ(effects.Count(CharacterEffectsRecorder::Kind::Jump), 1);
    motor->LeftFootStepEvent();
    motor->RightFootStepEvent();
    EXPECT_EQ(effects.Count(CharacterEffectsRecorder::Kind::FootStep), 2);
}

// One row of the speed table: the inputs that choose a factor, then the factor and the target
// speed expected from them.
struct FactorCase {
    const char* name;
    State state;
    bool boosting;
    float sideways;  // the touch input's smoothed x
    bool touchInput;
    // Expected adjustedSpeed. It does not contain the steering bonus: hard steering leaves it at 1
    // while the target rises from 8 to 12.
    float adjusted;
    float target;  // at MaxHorizontalSpeed 8 and full forward input
};

class MotorFactorTest : public MotorTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(MotorFactorTest, TargetSpeedTakesTheFrameFactor) {
    const FactorCase c = GetParam();
    GameObject* inputObject = GameObject::Create("PlayerInput");
    auto* input = inputObject->AddComponent<Stridewell::PlayerInput>();
    input->x = c.sideways;
    // A null input stands for a run without touch control. The factor is still picked then, but
    // the target stays at the plain 8.
    run_.input = c.touchInput ? input : nullptr;
    run_.boosting = c.boosting;

    Character* motor = Fighter({0, 0.05f, 0}, c.state);
    Step();  // the frame picks its factor
    EXPECT_FLOAT_EQ(motor->adjustedSpeed, c.adjusted);
    // Length 1, since 0.36 + 0.64 = 1: full input off the axes, so the target is not reduced.
    motor->SetMovementInput({0.6f, 0, 0.8f});
    Step();  // the step aims at it
    EXPECT_FLOAT_EQ(motor->TargetHorizontalSpeed(), c.target);
}

// Steering at 0.9 to either side gives 8 x 1.5 = 12, but only at factor 1: Attack_1 gives 8 x 2 =
// 16 and boosting 8 x 4 = 32, both without the bonus. Boosting wins over Attack_1.
INSTANTIATE_TEST_SUITE_P(
    Table, MotorFactorTest,
    ::testing::Values(FactorCase{"RunStraight", State::Run, false, 0.0f, true, 1, 8},
                      FactorCase{"RunSteeringHard", State::Run, false, 0.9f, true, 1, 12},
                      FactorCase{"OpponentsSpeedUpWithSteering", State::CanonMode, false, -0.9f, true, 1, 12},
                      FactorCase{"AttackOneRunsDouble", State::Attack_1, false, 0.9f, true, 2, 16},
                      FactorCase{"BoostIsFourWhateverTheSteering", State::Run, true, 0.9f, true, 4, 32},
                      FactorCase{"BoostBeatsAttackOne", State::Attack_1, true, 0.0f, true, 4, 32},
                      FactorCase{"NoTouchInputNoFactor", State::Attack_1, true, 0.9f, false, 4, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorTest, TurnsTowardsMovementAtBoundedSpeedOrFacesControlYaw) {
    Character* motor = Fighter({0, 0.05f, 0});
    Settle(motor);
    motor->SetMovementInput({1, 0, 0});
    Step();
    // lerp(1200, 600, 0.16) = 1104 degrees/s for 0.016 s.
    EXPECT_NEAR(motor->transform()->eulerAngles().y, 1104.0f * kStep, 0.05f);
    // At about 17.7 degrees a step, 90 degrees take six steps; the rest show that the turn stops
    // at its goal without passing it.
    Step(10);
    EXPECT_NEAR(motor->transform()->eulerAngles().y, 90.0f, 0.05f);

    motor->RotationSettings.UseControlRotation(true);
    motor->SetControlRotation({20, 30});
    // A single step covers the 60 degrees from 90 to 30, so facing the control yaw is not held to
    // the turning speed.
    Step();
    const Vec3 e = motor->transform()->eulerAngles();
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    // A tiny negative pitch may read as nearly 360, so the distance to the nearer end of the
    // circle is compared.
    EXPECT_NEAR(std::min(e.x, 360.0f - e.x), 0.0f, 1e-3f);  // pitch stays off the body

    // Standing still in movement mode leaves the rotation as it is.
    motor->RotationSettings.OrientRotationToMovement(true);
    motor->SetMovementInput({0, 0, 0});
    // Any speed left is gone after four steps, so the reference yaw is taken from a fighter that
    // stands still.
    Step(10);
    const float yaw = motor->transform()->eulerAngles().y;
    Step(5);
    EXPECT_NEAR(motor->transform()->eulerAngles().y, yaw, 1e-3f);
}

TEST_F(MotorTest, TurnIsBitForBitTheTurnWorkedOutAfresh) {
    // The motor keeps its last turn and reuses it while the movement, the facing and the step
    // stay the same; each result must be exactly the one worked out from scratch.
    Character* motor = Fighter({0, 0.05f, 0});
    Settle(motor);
    engine::Transform* t = motor->transform();
    int call = 0;
    const auto turnAndCheck = [&](const Vec3& movement) {
        ++call;
        // The facing must be read before the motor is called, as the expected turn starts from it.
        const engine::Quat before = t->rotation();
        const float dt = engine::Time::deltaTime();
        const auto& r = motor->RotationSettings;
        // Has to follow the motor's own arithmetic operation by operation: a formula that is
        // merely equal on paper could round differently and fail the byte comparison.
        const float speed = engine::math::Lerp(r.MaxRotationSpeed, r.MinRotationSpeed, engine::math::Clamp01(dt * 10.0f));
        const engine::Quat expected = glm::normalize(engine::math::RotateTowards(
            before, engine::math::LookRotation(movement, engine::math::kUp), speed * dt));
        // Called directly and not through Step, so nothing else turns the body between the two
        // readings.
        motor->OrientToTargetRotation(movement);
        const engine::Quat after = t->rotation();
        // Comparing bytes is stricter than ==, which would let 0 and -0 pass as equal.
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof(after)), 0) << "call " << call;
    };
    const Vec3 right{1, 0, 0}, ahead{0, 0, 2}, slant{0.3f, 0, 0.7f};
    // About 17.7 degrees a call reaches 90 in the sixth; from then on movement, facing and step
    // all repeat, which is when a kept turn can be reused.
    for (int i = 0; i < 12; ++i) turnAndCheck(right);  // turning, then arrived and repeating
    // Three calls turn only some 53 of the 90 degrees back, so the facing saved next lies in the
    // middle of a turn.
    for (int i = 0; i < 3; ++i) turnAndCheck(ahead);
    const engine::Quat facing = t->rotation();
    turnAndCheck(right);  // back to a movement asked for before, from another facing
    // The facing of the previous call is restored, so only the changed rates tell the two calls
    // apart; a turn kept without regard to the step would show here.
    t->SetRotation(facing);
    motor->RotationSettings.MaxRotationSpeed = 90.0f;  // same movement and facing, another step
    motor->RotationSettings.MinRotationSpeed = 45.0f;
    turnAndCheck(right);
    turnAndCheck(slant);
    t->SetRotation(engine::math::Euler(0, 200, 0));  // turned from outside between two calls
    // The first call must notice the outside rotation although the movement is unchanged; the
    // second goes on from the facing that the first one left.
    turnAndCheck(slant);
    turnAndCheck(slant);
}

TEST_F(MotorTest, EachCrowdMemberTurnsTheSharedInputByItsOwnYaw) {
    // Members facing alike share the worked-out movement; one facing elsewhere must get its own.
    auto* field = GameObject::Create("TouchField")->AddComponent<FixedTouchField>();
    GameObject* inputObject = GameObject::Create("PlayerInput");
    // Inactive until the touch field is assigned, so the input wakes up with its field in place.
    inputObject->SetActive(false);
    auto* input = inputObject->AddComponent<Stridewell::PlayerInput>();
    input->fixedTouchField = field;
    inputObject->SetActive(true);
    run_.input = input;
    // The zero after the 90 matters: a shared movement replaced by the odd member's own must not
    // leak into the next one.
    const float yaws[] = {0.0f, 0.0f, 90.0f, 0.0f, -90.0f};
    std::vector<Character*> members;
    for (int i = 0; i < 5; ++i) {
        GameObject* go = GameObject::Create("Member");
        go->SetActive(false);
        // Three metres apart, so the members' capsules do not push each other.
        go->transform()->SetPosition({3.0f * static_cast<float>(i), 0.05f, 0});
        go->AddComponent<engine::CharacterController>()->center = {0, 1, 0};
        auto* member = go->AddComponent<Stridewell::PlayerController>();
        member->state = State::Run;
        Character* motor = go->AddComponent<Character>();
        motor->Controller = member;
        go->SetActive(true);
        motor->SetControlRotation({0, yaws[i]});
        members.push_back(motor);
    }
    // No movement is set on the motors: this one touch has to reach every member through its
    // controller.
    engine::Input::FeedTouchDown(0, {270, 480});
    Step();
    // The touch means straight ahead, (0, 0, 1), turned by each member's yaw: 90 gives +x and -90
    // gives -x.
    const Vec3 expected[] = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const Vec3 m = members[static_cast<size_t>(i)]->MovementInput();
        EXPECT_NEAR(m.x, expected[i].x, 1e-5f) << "member " << i;
        EXPECT_NEAR(m.z, expected[i].z, 1e-5f) << "member " << i;
    }
}

TEST_F(MotorTest, EveryStepFeedsTheAnimator) {
    Character* motor = Fighter({0, 0.05f, 0}, State::Run, true);
    // Fatal, since the rest of the test makes sense only if the motor has found its animator
    // component.
    ASSERT_NE(motor->CharacterAnim(), nullptr);
    auto* animator = motor->gameObject()->GetComponent<engine::Animator>();
    Settle(motor);
    EXPECT_TRUE(animator->GetBool("IsGrounded"));
    motor->SetMovementInput({0, 0, 1});
    Step(8);
    EXPECT_NEAR(animator->GetFloat("HorizontalSpeed"), 1.0f, 0.01f);  // full speed over MaxHorizontalSpeed
    motor->SetJumpInput(true);
    Step();
    EXPECT_FALSE(animator->GetBool("IsGrounded"));
    // The animator gets the vertical speed as a share of JumpSpeed, so the take-off step reads 1.
    EXPECT_NEAR(animator->GetFloat("VerticalSpeed"), 1.0f, 0.01f);  // take-off at JumpSpeed
}

TEST_F(MotorTest, IdleCrowdMemberIsNotDrivenButStillFallsAndLands) {
    GameObject* go = GameObject::Create("Recruit");
    go->SetActive(false);
    go->transform()->SetPosition({0, 1.0f, 0});
    go->AddComponent<engine::CharacterController>()->center = {0, 1, 0};
    auto* recruit = go->AddComponent<Stridewell::PlayerController>();
    recruit->state = State::Idle;
    Character* motor = go->AddComponent<Character>();
    motor->Controller = recruit;
    // Set before activation, so boosting is on from the first frame and the idle state alone holds
    // the member back.
    run_.boosting = true;
    go->SetActive(true);
    EXPECT_TRUE(motor->IsPlayer());
    EXPECT_NE(motor->playerController, nullptr);

    for (int i = 0; i < 60 && !motor->IsGrounded(); ++i) Step();
    Step(3);
    EXPECT_TRUE(motor->IsGrounded());
    EXPECT_NEAR(go->transform()->position().y, 0.0f, 0.1f);
    // Boosting would drive a running member straight ahead; the idle one is not asked to move.
    EXPECT_EQ(motor->MovementInput(), Vec3(0.0f));
    EXPECT_NEAR(go->transform()->position().z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(motor->adjustedSpeed, 1.0f);  // not even the boost factor is picked

    // Changing the state is all it takes: the next frame drives the member, and boosting supplies
    // both the forward input and the factor 4.
    recruit->state = State::Run;  // recruited
    Step();
    EXPECT_EQ(motor->MovementInput(), Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(motor->adjustedSpeed, 4.0f);
    Step(10);
    EXPECT_GT(go->transform()->position().z, 0.5f);
}

namespace {

// Two 0.02 s physics steps in every 0.04 s frame.
class MotorTwoStepsPerFrameTest : public MotorTest {
protected:
    // The base takes the physics step first and the frame second; swapping them would give one
    // step every two frames.
    MotorTwoStepsPerFrameTest() : MotorTest(0.02f, 0.04f) {}
};

}  // namespace

TEST_F(MotorTwoStepsPerFrameTest, SpeedAndTurningFollowThePhysicsStepNotTheFrame) {
    Character* motor = Fighter({0, 0.05f, 0});
    Settle(motor);
    motor->SetMovementInput({1, 0, 0});
    // A single frame, so exactly two physics steps lie between the input and the checks.
    Step();
    // 125 u/s² over two 0.02 s steps; the frame's 0.04 s would give 8 (two capped 5 u/s jumps).
    EXPECT_NEAR(motor->HorizontalSpeed(), 5.0f, 1e-4f);
    // Each step turns lerp(1200, 600, 0.2) = 1080 degrees/s for 0.02 s.
    EXPECT_NEAR(motor->transform()->eulerAngles().y, 2 * 1080.0f * 0.02f, 0.05f);
}

namespace {

// A bad number handed to the motor by a controller, or written into its settings at run time,
// after the fighter has been running.
struct BadCallCase {
    const char* name;
    void (*call)(Character&);
    bool faceControlYaw;  // else the body turns to the movement
    // Null for numbers passed in a call: once those are ignored, nothing stored needs repair.
    void (*mend)(Character&) = nullptr;  // puts a poisoned setting right again
};

class MotorBadNumberTest : public MotorTest, public ::testing::WithParamInterface<BadCallCase> {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST_P(MotorBadNumberTest, IsIgnoredOnceLoggedAndTheFighterRunsOn) {
    Character* motor = Fighter({0, 0.05f, 0});
    motor->RotationSettings.UseControlRotation(GetParam().faceControlYaw);
    // Yaw 0 faces +z, the same way as the run, so both facing modes start out alike.
    motor->SetControlRotation({0, 0});
    Settle(motor);
    motor->SetMovementInput({0, 0, 1});
    Step(10);
    const float zBefore = motor->transform()->position().z;

    // Opened only after the clean run-up, so the count covers just the frames with bad numbers.
    engine::LogCapture log;
    // The bad number comes back in every frame, so logging once has to be remembered across 30
    // repeats.
    for (int i = 0; i < 30; ++i) {
        GetParam().call(*motor);
        Step();
    }
    EXPECT_EQ(log.Count("not a finite number"), 1) << "one line, not one per frame";
    const Vec3 p = motor->transform()->position();
    // Fatal, as the speed and distance checks mean nothing for a position that is no longer
    // finite.
    ASSERT_TRUE(engine::math::IsFinite(p));
    ASSERT_TRUE(engine::math::IsFinite(motor->transform()->rotation()));
    EXPECT_GE(motor->HorizontalSpeed(), 0.0f);
    EXPECT_LE(motor->HorizontalSpeed(), 8.0f);
    // The last good input stays: straight ahead at full speed, 30 steps of 8 u/s.
    EXPECT_NEAR(p.z - zBefore, 30 * 8.0f * kStep, 0.05f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);

    // Once a setting is mended, nothing of the bad value is left: the capsule takes every later
    // move at the top speed.
    if (GetParam().mend) GetParam().mend(*motor);
    // At right angles to the run so far: x is still about 0, so progress along it can come only
    // from input accepted after the bad numbers.
    motor->SetMovementInput({1, 0, 0});
    Step(20);
    EXPECT_GT(motor->transform()->position().x, 1.0f);
    EXPECT_NEAR(motor->HorizontalSpeed(), 8.0f, 1e-4f);
    // HorizontalSpeed alone could look right while the capsule stood still, so its actual velocity
    // along x is checked as well.
    EXPECT_GT(motor->HorizontalVelocity().x, 7.9f);
}

// The first four rows pass the bad number in a call. The last three poison a setting and carry the
// good value to restore: 8, 20 and 1200. The control rotation row is the one that faces the
// control yaw, so that a bad yaw would reach the body.
INSTANTIATE_TEST_SUITE_P(
    Calls, MotorBadNumberTest,
    ::testing::Values(BadCallCase{"NaNMovement", [](Character& m) { m.SetMovementInput({kNaN, 0, 1}); }, false},
                      BadCallCase{"InfiniteMovement", [](Character& m) { m.SetMovementInput({0, 0, kInf}); }, false},
                      BadCallCase{"NaNControlRotation", [](Character& m) { m.SetControlRotation({0, kNaN}); }, true},
                      BadCallCase{"NaNOrientation",
                                  [](Character& m) { m.OrientToTargetRotation({kNaN, 0, kNaN}); }, false},
                      BadCallCase{"NaNTopSpeed", [](Character& m) { m.MovementSettings.MaxHorizontalSpeed = kNaN; },
                                  false, [](Character& m) { m.MovementSettings.MaxHorizontalSpeed = 8.0f; }},
                      BadCallCase{"NaNGravity", [](Character& m) { m.GravitySettings.Gravity = kNaN; }, false,
                                  [](Character& m) { m.GravitySettings.Gravity = 20.0f; }},
                      BadCallCase{"NaNTurnRate", [](Character& m) { m.RotationSettings.MaxRotationSpeed = kNaN; },
                                  false, [](Character& m) { m.RotationSettings.MaxRotationSpeed = 1200.0f; }}),
    [](const auto& info) { return std::string(info.param.name); });
