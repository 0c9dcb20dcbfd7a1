/*
 * Steps a small world and checks how rigid bodies fall, take pushes, stop at capsules and repeat
 * their motion exactly. A step is 0.02 s, so 50 steps make one second, and the expected positions
 * are speed times that time. Tests that need several clean worlds call the fixture's TearDown and
 * SetUp themselves, so objects from an earlier round must not be used after that.
 */
#include "PhysicsTestFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

using namespace engine;

namespace {

// The radius of 0.5 matters to callers: a ball at rest on the floor has its centre at y = 0.5.
GameObject* Ball(const std::string& name, const Vec3& at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    go->AddComponent<Rigidbody>();
    return go;
}

}  // namespace

TEST_F(PhysicsTest, RigidBodyFallsAndComesToRestOnTheFloor) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 5, 0});
    Step(10);
    EXPECT_LT(ball->transform()->position().y, 5.0f);
    EXPECT_LT(ball->GetComponent<Rigidbody>()->velocity().y, -1.0f);
    Step(200);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    EXPECT_EQ(world->rigidbodyCount(), 1);
}

TEST_F(PhysicsTest, ImpulseAndVelocityChangeSetVelocity) {
    struct Case {
        ForceMode mode;
        float mass;
        Vec3 push;
        Vec3 expected;
    };
    // An impulse is divided by the mass, 10 / 2 = 5, while a velocity change ignores it and gives
    // 10.
    for (const Case c : {Case{ForceMode::Impulse, 2.0f, {10, 0, 0}, {5, 0, 0}},
                         Case{ForceMode::VelocityChange, 2.0f, {10, 0, 0}, {10, 0, 0}}}) {
        TearDown();
        SetUp();
        Physics::gravity = {0, 0, 0};
        GameObject* ball = Ball("Ball", {0, 5, 0});
        auto* rb = ball->GetComponent<Rigidbody>();
        rb->mass = c.mass;
        Step();
        rb->AddForce(c.push, c.mode);
        // Read before any further step, so the push has to show in the velocity at once.
        EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-4f);
        Step(50);  // one second
        EXPECT_NEAR(ball->transform()->position().x, c.expected.x, 0.05f);
    }
    // A continuous force over one second: v = F / m * t.
    Physics::gravity = {0, 0, 0};
    // This ball shares the world of the last case, whose ball is still there at y = 5. Starting at
    // y = 50 keeps them apart.
    GameObject* ball = Ball("Pushed", {0, 50, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->mass = 4.0f;
    Step();
    // The force is given anew before each step: 8 / 4 = 2 m/s² over 50 steps of 0.02 s gives 2
    // m/s. A force that outlived its step would overshoot.
    for (int i = 0; i < 50; ++i) {
        rb->AddForce({8, 0, 0});
        Step();
    }
    EXPECT_NEAR(rb->velocity().x, 2.0f, 0.05f);
}

TEST_F(PhysicsTest, RigidBodiesAreDeterministic) {
    auto run = [&]() {
        TearDown();
        SetUp();
        Floor();
        std::vector<GameObject*> balls;
        // Neighbours start about 1.14 apart, just over a diameter, so none overlap at first, and
        // the sideways offsets make the pile tumble.
        for (int i = 0; i < 12; ++i) balls.push_back(Ball("B" + std::to_string(i), {0.3f * i, 2.0f + 1.1f * i, 0.1f * i}));
        balls[0]->GetComponent<Rigidbody>()->AddForce({3, 0, 1}, ForceMode::Impulse);
        Step(120);
        std::vector<Vec3> out;
        // Positions are copied out because the next run tears this world down.
        for (GameObject* b : balls) out.push_back(b->transform()->position());
        return out;
    };
    const auto a = run();
    const auto b = run();
    ASSERT_EQ(a.size(), b.size());
    // Compared without tolerance: one differing bit pattern that changes a value is a failure.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(PhysicsTest, KinematicAndDisabledBodiesStayPut) {
    GameObject* ball = Ball("Ball", {0, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    Step(20);
    // Exact equality is meant here: a kinematic body must not drift at all.
    EXPECT_EQ(ball->transform()->position().y, 5.0f);
    rb->isKinematic = false;
    Step(40);
    EXPECT_LT(ball->transform()->position().y, 4.0f);
    rb->SetEnabled(false);
    // Taken after disabling and before stepping, so any later movement shows.
    const float y = ball->transform()->position().y;
    Step(5);
    EXPECT_EQ(ball->transform()->position().y, y);
    EXPECT_TRUE(ball->GetComponent<SphereCollider>()->inWorld());  // its collider is static now
}

TEST_F(PhysicsTest, CannonBallHitsACapsuleTrigger) {
    Floor();
    CharacterController* cc = Capsule("Member", {0, 0.1f, 5});
    auto* rec = cc->gameObject()->AddComponent<PhysicsRecorder>();
    GameObject* join = GameObject::Create("Join", cc->transform());
    join->transform()->SetLocalPosition({0, 1, 0});
    auto* volume = join->AddComponent<SphereCollider>();
    volume->radius = 1.0f;
    volume->isTrigger = true;
    auto* joinRec = join->AddComponent<PhysicsRecorder>();
    GameObject* ball = Ball("Boom", {0, 1, 0});
    ball->GetComponent<Rigidbody>()->useGravity = false;
    ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    // Unhindered, 30 steps at 10 m/s would carry the ball 6 m, past the capsule at z = 5.
    Step(30);
    EXPECT_EQ(joinRec->Count("Enter:Boom"), 1);
    // The enter goes to the child that owns the trigger. The parent's recorder gets neither that
    // event nor one for the ball striking its capsule.
    EXPECT_EQ(rec->lines.size(), 0u);
    EXPECT_LT(ball->transform()->position().z, 5.0f);  // stopped by the capsule, not through it
}

// Capsules live outside Bullet's tree but for a simulating body's sake: one that enters while a
// ball flies, or is there before it, stops the ball all the same; once no body simulates they leave
// the tree, and a ball that comes later still meets them.
TEST_F(PhysicsTest, SimulatedBodiesMeetCapsulesWhicheverCameFirst) {
    Floor();
    auto fly = [&](const char* name, float z) {
        GameObject* ball = Ball(name, {0, 1, z});
        ball->GetComponent<Rigidbody>()->useGravity = false;
        ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
        return ball;
    };
    GameObject* first = fly("First", 0);
    // Gets the ball simulating before the capsule exists, which is the order this half is about.
    Step();
    Capsule("Late", {0, 0.1f, 5});  // enters while the ball simulates
    Step(30);
    EXPECT_LT(first->transform()->position().z, 5.0f);
    Destroy(first);
    Step();
    // The second half needs a world without simulating bodies, so the ball's removal is confirmed
    // before the next capsule enters.
    ASSERT_EQ(world->rigidbodyCount(), 0);
    Capsule("Early", {0, 0.1f, 20});
    Step();
    // Starting at z = 15 puts the ball beyond the first capsule. Unhindered it would reach z = 21.
    GameObject* second = fly("Second", 15);  // the capsule at z = 20 was there before it
    Step(30);
    EXPECT_LT(second->transform()->position().z, 20.0f);
}
