#include "PhysicsTestFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

#include <limits>

using namespace engine;

TEST_F(PhysicsTest, NonPositiveSizesAreRefusedWithTheObjectsName) {
    LogCapture log;
    Floor();
    const int before = world->colliderCount();
    struct Case {
        const char* name;
        std::function<void(GameObject*)> add;
    };
    const std::vector<Case> cases = {
        {"FlatBox", [](GameObject* go) { go->AddComponent<BoxCollider>()->size = {1, 0, 1}; }},
        {"NegativeSphere", [](GameObject* go) { go->AddComponent<SphereCollider>()->radius = -1; }},
        {"NanCapsule", [](GameObject* go) { go->AddComponent<CapsuleCollider>()->height = std::nanf(""); }},
        {"ThinController", [](GameObject* go) { go->AddComponent<CharacterController>()->radius = 0; }},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.name);
        go->SetActive(false);
        c.add(go);
        go->SetActive(true);
        Collider* col = go->GetComponent<Collider>();
        EXPECT_FALSE(col->inWorld()) << c.name;
        EXPECT_EQ(log.Count(std::string("'") + c.name + "'"), 1) << c.name;
    }
    EXPECT_EQ(world->colliderCount(), before);
    Step(3);  // the step runs on

    // A live collider changed to a bad size keeps its last shape and says so once.
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate->GetComponent<BoxCollider>()->size = {-1, 1, 1};
    log.Clear();
    Step(3);
    EXPECT_EQ(log.Count("'Crate'"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, -5}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsTest, NonFiniteMotionOrPositionIsRefused) {
    LogCapture log;
    Floor();
    CharacterController* cc = Capsule("Fighter", {0, 0.1f, 0});
    CharacterController* other = Capsule("Other", {3, 0.1f, 0});
    Settle(cc);
    const Vec3 before = cc->transform()->position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec3& bad : {Vec3{nan, 0, 0}, Vec3{0, inf, 0}, Vec3{0, 0, -inf}}) {
        EXPECT_EQ(cc->Move(bad), CollisionFlags::None);
        EXPECT_EQ(cc->transform()->position(), before);
    }
    EXPECT_EQ(log.Count("'Fighter'"), 3);
    EXPECT_TRUE(cc->isGrounded());  // the refused moves changed nothing

    // A capsule teleported to a non-finite place refuses to move and the world carries on.
    log.Clear();
    other->transform()->SetPosition({nan, 0, 0});
    EXPECT_EQ(other->Move({0, -0.1f, 0}), CollisionFlags::None);
    EXPECT_EQ(log.Count("'Other'"), 1);
    Step(3);  // its body stays at the last good place; one log line for the step sync
    EXPECT_EQ(log.Count("'Other'"), 2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, other);
    cc->Move({0.1f, -0.1f, 0});
    EXPECT_TRUE(cc->isGrounded());

    // A static box moved to infinity stays where it was.
    GameObject* crate = Box("Crate", {-3, 0.5f, 0}, {1, 1, 1});
    crate->transform()->SetPosition({inf, 0, 0});
    log.Clear();
    Step(2);
    EXPECT_EQ(log.Count("'Crate'"), 1);
    ASSERT_TRUE(Physics::Raycast({-3, 0.5f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), crate);

    // Bad mass.
    GameObject* ball = GameObject::Create("Ball");
    ball->SetActive(false);
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>()->mass = 0;
    ball->SetActive(true);
    EXPECT_FALSE(ball->GetComponent<Rigidbody>()->inWorld());
    EXPECT_EQ(log.Count("'Ball'"), 1);
    Step();
}
