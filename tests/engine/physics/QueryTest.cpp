/*
 * Builds small scenes with the fixture's helpers and checks which collider a ray, a swept sphere
 * or an overlap sphere reports, and at what distance. The expected distances follow from the box
 * sizes and positions, so moving an object means working them out again. Casts within a test reuse
 * one hit record, which is read only after a cast that returned true. Masks pick layers for a
 * query, while the layer collision matrix governs movement, and the tests keep the two apart.
 */
#include "PhysicsTestFixture.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

TEST_F(PhysicsTest, RaycastRespectsMasksAndTriggers) {
    Floor();
    Box("Near", {0, 1, 3}, {1, 1, 1}, "Obstacle");
    // The sensor's near face is at z = 1.5 - 0.1 = 1.4, in front of Near's at 2.5, so a plain cast
    // that returned triggers would report it first.
    Box("Sensor", {0, 1, 1.5f}, {1, 1, 0.2f}, "Trigger", true);
    Box("Far", {0, 1, 8}, {1, 1, 1}, "Enemy");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Near");
    // Near is 1 deep around z = 3, so its front face is at 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.transform, hit.collider->transform());

    // The last argument lets triggers count. The direction has length 2 here, so a cast must cope
    // with one that is not normalized.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, hit, 100, kAllLayers, true));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Sensor");
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, Layers::Mask("Enemy")));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Far");
    // Far's front face is at 8 - 0.5 = 7.5, just beyond the 7.0 limit.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 7.0f, Layers::Mask("Enemy")));
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Floor");
    // A zero direction is a miss, even with the floor right below the origin.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 0, 0}, hit));
}

TEST_F(PhysicsTest, SphereCastAndOverlapSphere) {
    Floor();
    Box("Crate", {2, 0.5f, 0}, {1, 1, 1}, "Obstacle");
    CharacterController* cc = Capsule("Fighter", {-2, 0, 0}, "Player");
    Box("Zone", {0, 0.5f, 3}, {1, 1, 1}, "Trigger", true);
    RaycastHit hit;
    // A sphere of radius 0.4 passing at height 0.6 above the crate's edge still hits it.
    ASSERT_TRUE(Physics::SphereCast({-0.5f, 0.6f, 0.3f}, 0.4f, {1, 0, 0}, hit, 10, ~Layers::Mask("Ground")));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Crate");
    // Centre to centre is 2.5 along x. Taking off the crate's half width and the sphere's radius
    // leaves 1.6, the distance the sphere's centre travels.
    EXPECT_NEAR(hit.distance, 2.5f - 0.5f - 0.4f, 0.02f);

    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 0}, 3.0f, found), 4);
    ASSERT_EQ(found.size(), 4u);  // in creation order
    EXPECT_EQ(found[0]->gameObject()->name(), "Floor");
    EXPECT_EQ(found[1]->gameObject()->name(), "Crate");
    EXPECT_EQ(found[2], cc);
    EXPECT_EQ(found[3]->gameObject()->name(), "Zone");
    // The zone's layer is in the mask, but the final false drops triggers. The vector is refilled
    // rather than appended to: its first entry was the floor and is now the capsule.
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 0}, 3.0f, found, Layers::Mask("Player") | Layers::Mask("Trigger"), false), 1);
    EXPECT_EQ(found[0], cc);
    // The crate's nearest face is 1.5 away and the zone's 2.5. The floor, 0.5 below the centre,
    // has to be masked out to get zero.
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 0}, 1.0f, found, ~Layers::Mask("Ground")), 0);
}

TEST_F(PhysicsTest, IgnoreCollisionLayerTouchesOnlyTheGround) {
    const int ignore = Layers::NameToLayer("IgnoreCollision");
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(ignore, Layers::NameToLayer("Ground")));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(ignore, Layers::NameToLayer("Default")));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(ignore, ignore));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, Layers::NameToLayer("Player")));

    Floor("Ground");
    Box("Wall", {0, 1, 2}, {10, 2, 1});
    CharacterController* ghost = Capsule("Ghost", {0, 0.1f, 0}, "IgnoreCollision");
    CharacterController* solid = Capsule("Solid", {3, 0.1f, 0}, "Player");
    // Forty moves of 0.1 cover 4 m. The wall's front face is at z = 1.5, so a solid capsule of
    // radius 0.5 stops short of z = 1. The small downward part brings both onto the ground.
    for (int i = 0; i < 40; ++i) {
        ghost->Move({0, -0.05f, 0.1f});
        solid->Move({0, -0.05f, 0.1f});
    }
    EXPECT_GT(ghost->transform()->position().z, 3.5f);  // through the wall
    EXPECT_TRUE(ghost->isGrounded());                    // on the ground
    EXPECT_LT(solid->transform()->position().z, 1.0f);
    RaycastHit hit;
    // The matrix keeps the ghost from colliding with the wall, but does not hide it from a query
    // whose mask names its layer.
    EXPECT_TRUE(Physics::Raycast({0, 1, -1}, {0, 0, 1}, hit, 10, Layers::Mask("IgnoreCollision")));
}

// Capsules and the colliders they carry live in the crowd grids, not in Bullet's tree (bar a body
// simulating nearby): casts must meet them all the same, nearest first, with and without a
// simulated body in the world.
TEST_F(PhysicsTest, CastsMeetCapsulesAndTheCollidersTheyCarry) {
    Floor();
    Box("Wall", {0, 1, 8}, {4, 2, 1}, "Obstacle");
    CharacterController* cc = Capsule("Fighter", {0, 0, 4}, "Player");
    GameObject* join = GameObject::Create("Join", cc->transform());
    join->transform()->SetLocalPosition({0, 1, 0});
    auto* volume = join->AddComponent<SphereCollider>();
    volume->radius = 1.0f;
    volume->isTrigger = true;
    Step();
    // The same casts run twice. The first pass ends by adding a simulated ball, so the second
    // repeats them with one rigid body in the world.
    for (const bool simulating : {false, true}) {
        SCOPED_TRACE(simulating ? "a ball simulating far away" : "nothing simulating");
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.collider, cc);
        // The capsule stands at z = 4 with radius 0.5, giving 3.5. The volume it carries has
        // radius 1, giving 3.0 once triggers count.
        EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, kAllLayers, true));
        EXPECT_EQ(hit.collider, volume);
        EXPECT_NEAR(hit.distance, 3.0f, 0.01f);
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, ~Layers::Mask("Player")));
        EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
        // From behind the wall's near side the capsule lies farther than the wall.
        ASSERT_TRUE(Physics::Raycast({0, 1, 12}, {0, 0, -1}, hit));
        EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
        // The limit falls 0.1 short of the capsule's surface.
        EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 3.4f));

        ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.25f, {0, 0, 1}, hit, 10));
        EXPECT_EQ(hit.collider, cc);
        // The sphere touches a radius earlier than the ray: 3.5 - 0.25 = 3.25. That is why a limit
        // of 3.0 misses below.
        EXPECT_NEAR(hit.distance, 3.25f, 0.02f);
        ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.25f, {0, 0, 1}, hit, 10, kAllLayers, true));
        EXPECT_EQ(hit.collider, volume);
        EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, 0.25f, {0, 0, 1}, hit, 3.0f));

        if (!simulating) {
            GameObject* ball = GameObject::Create("Ball");
            ball->transform()->SetPosition({50, 5, 50});
            ball->AddComponent<SphereCollider>()->radius = 0.5f;
            ball->AddComponent<Rigidbody>();
            Step();
            ASSERT_EQ(world->rigidbodyCount(), 1);
        }
    }
}
