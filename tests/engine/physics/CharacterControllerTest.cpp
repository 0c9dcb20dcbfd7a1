/*
 * Drives capsules through small scenes of boxes and checks where they end up, what they report and
 * what they refuse to pass. Most tests build a floor, settle the capsule on it, then repeat a
 * small move with a slight downward part that keeps it pressed to the ground. Expected positions
 * follow from box faces, the capsule radius and its skin width. Moves made directly take effect at
 * once, while changes to static boxes need a step or an explicit sync before the capsule meets
 * them.
 */
#include "PhysicsTestFixture.h"

#include "engine/core/Log.h"

#include <cmath>

using namespace engine;

namespace {

// Height is left out because upright capsules at the same level overlap exactly when this distance
// is below the sum of their radii.
float HorizontalDistance(const CharacterController* a, const CharacterController* b) {
    Vec3 d = a->transform()->position() - b->transform()->position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// Moves by a fixed motion in every FixedUpdate, the way a motor does.
class Driver : public Component {
public:
    Vec3 motion{0.0f};
    CollisionFlags last = CollisionFlags::None;
    void FixedUpdate() override { last = GetComponent<CharacterController>()->Move(motion); }
};

}  // namespace

TEST_F(PhysicsTest, LandsAndStaysGroundedOnFlatGround) {
    Floor();
    CharacterController* cc = Capsule("Fighter", {0, 3, 0});
    EXPECT_FALSE(cc->isGrounded());
    int moves = 0;
    // About 30 moves cover the 3 m drop; the cap keeps a capsule that never lands from hanging the
    // test.
    while (!cc->isGrounded() && moves < 100) {
        cc->Move({0, -0.1f, 0});
        ++moves;
    }
    ASSERT_TRUE(cc->isGrounded());
    cc->Move({0, -0.1f, 0});
    EXPECT_NEAR(cc->transform()->position().y, cc->skinWidth, 0.02f);
    // Standing, walking and tiny pushes down all keep the ground.
    for (int i = 0; i < 50; ++i) {
        // Odd moves walk and even ones stand still, so both must keep the ground.
        const CollisionFlags f = cc->Move({i % 2 ? 0.05f : 0.0f, -0.01f, 0});
        ASSERT_TRUE(cc->isGrounded()) << "move " << i;
        ASSERT_TRUE(HasFlag(f, CollisionFlags::Below));
        ASSERT_NEAR(cc->transform()->position().y, cc->skinWidth, 0.02f);
    }
    // A jump leaves the ground.
    cc->Move({0, 0.3f, 0});
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(cc->transform()->position().y, cc->skinWidth + 0.3f, 0.02f);
}

TEST_F(PhysicsTest, ClimbsLowStepsButNotHighOnes) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        // Each case needs an empty world, so the fixture is rebuilt by hand; objects from the
        // previous pass must not be used after this.
        TearDown();
        SetUp();
        Floor();
        Box("Step", {0, c.stepHeight * 0.5f, 6}, {10, c.stepHeight, 6});  // front face at z = 3
        CharacterController* cc = Capsule("Fighter", {0, 0.5f, 0});
        Settle(cc);
        // Unhindered, 60 moves of 0.1 reach z = 6. Passing z = 4 therefore proves the climb, while
        // a blocked capsule stops near 3 - 0.5 = 2.5.
        for (int i = 0; i < 60; ++i) cc->Move({0, -0.05f, 0.1f});
        const Vec3 p = cc->transform()->position();
        if (c.climbs) {
            EXPECT_GT(p.z, 4.0f);
            EXPECT_NEAR(p.y, c.stepHeight + cc->skinWidth, 0.03f);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_LT(p.z, 3.0f - cc->radius + 0.01f);
            EXPECT_GT(p.z, 3.0f - cc->radius - cc->skinWidth - 0.05f);
            EXPECT_NEAR(p.y, cc->skinWidth, 0.03f);
        }
    }
}

TEST_F(PhysicsTest, SlidesAlongAWallHitAt45Degrees) {
    Floor();
    Box("Wall", {0, 2, 3}, {100, 4, 1});  // face at z = 2.5
    CharacterController* cc = Capsule("Fighter", {0, 0, 0});
    Settle(cc);
    const Vec3 dir = glm::normalize(Vec3{1, 0, 1});
    CollisionFlags flags = CollisionFlags::None;
    // Each move has about 0.0707 along x and the same along z. The wall takes the z part, so x
    // should reach about 4.24 after 60 moves.
    for (int i = 0; i < 60; ++i) flags = cc->Move(dir * 0.1f + Vec3{0, -0.05f, 0});
    const Vec3 p = cc->transform()->position();
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_LE(p.z, 2.5f - cc->radius + 1e-3f);
    // Blocked across the wall, it keeps the part of the motion along it.
    EXPECT_GT(p.x, 60 * 0.1f * std::cos(math::kPi / 4) - 0.1f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->velocity().x, 0.1f * std::cos(math::kPi / 4) / 0.02f, 0.05f);  // outside a frame: over the fixed step
}

TEST_F(PhysicsTest, CapsulesDrivenIntoEachOtherNeverOverlap) {
    Floor();
    CharacterController* a = Capsule("A", {-3, 0, 0});
    CharacterController* b = Capsule("B", {3, 0.0f, 0.0f});  // head on
    Settle(a);
    Settle(b);
    // The centres start 6 apart and close by 0.3 a step, so they touch after about 17 steps and
    // push for the rest. The distance is checked after each single move, because either mover
    // could cause the overlap.
    for (int i = 0; i < 80; ++i) {
        a->Move({0.15f, -0.05f, 0});
        ASSERT_GE(HorizontalDistance(a, b), 2 * a->radius - 1e-3f) << "step " << i;
        b->Move({-0.15f, -0.05f, 0});
        ASSERT_GE(HorizontalDistance(a, b), 2 * a->radius - 1e-3f) << "step " << i;
    }
    EXPECT_LT(HorizontalDistance(a, b), 2 * a->radius + 2 * a->skinWidth + 0.05f);  // they met and pushed

    // A ring of capsules all running at the middle jostles around it.
    std::vector<CharacterController*> ring;
    // Neighbours on this circle of radius 5 start about 1.95 apart, clear of each other. The ring
    // is centred on x = 10 to stay away from the first pair.
    for (int i = 0; i < 16; ++i) {
        const float angle = i * 2 * math::kPi / 16;
        ring.push_back(Capsule("R" + std::to_string(i), {10 + 5 * std::cos(angle), 0, 5 * std::sin(angle)}));
    }
    for (int step = 0; step < 100; ++step) {
        for (CharacterController* c : ring) {
            Vec3 to = Vec3{10, 0, 0} - c->transform()->position();
            to.y = 0;
            // A capsule exactly at the middle has a zero direction, which a plain normalise would
            // divide by zero.
            c->Move(math::SafeNormalize(to) * 0.1f + Vec3{0, -0.1f, 0});
        }
    }
    for (size_t i = 0; i < ring.size(); ++i)
        for (size_t j = i + 1; j < ring.size(); ++j)
            EXPECT_GE(HorizontalDistance(ring[i], ring[j]), 2 * ring[i]->radius - 1e-3f) << i << " " << j;
}

TEST_F(PhysicsTest, DisabledCapsuleTeleportsWithoutSweeping) {
    Floor();
    Box("Wall", {0, 2, 3}, {100, 4, 1});
    CharacterController* cc = Capsule("Fighter", {0, 0, 0});
    auto* rec = cc->gameObject()->AddComponent<PhysicsRecorder>();
    Settle(cc);
    cc->SetEnabled(false);
    EXPECT_FALSE(cc->inWorld());
    EXPECT_EQ(cc->Move({0, 0, 10}), CollisionFlags::None);  // out of the world: no move
    EXPECT_EQ(cc->transform()->position().z, 0.0f);
    cc->transform()->SetPosition({0, 0.1f, 6});  // the other side of the wall
    cc->SetEnabled(true);
    EXPECT_EQ(cc->transform()->position(), (Vec3{0, 0.1f, 6}));
    rec->lines.clear();
    // A sweep from the old place to the new one would have met the wall. This first move after
    // enabling must start from the new position and report no wall.
    cc->Move({0, -0.1f, 0});
    EXPECT_EQ(rec->Count("Hit:Wall"), 0);
    EXPECT_NEAR(cc->transform()->position().z, 6.0f, 1e-5f);

    // Other capsules no longer bump into a disabled one.
    CharacterController* other = Capsule("Other", {3, 0, 6});
    Settle(other);
    cc->SetEnabled(false);
    // The path runs from x = 3 to about x = -3, straight through the disabled capsule at x = 0. If
    // that still blocked, the mover would stop near x = 1.
    for (int i = 0; i < 30; ++i) other->Move({-0.2f, -0.05f, 0});
    EXPECT_LT(other->transform()->position().x, -1.0f);
}

TEST_F(PhysicsTest, BumpCallbacksNameEachColliderOncePerMove) {
    Floor();
    GameObject* wall = Box("Wall", {0, 2, 1.6f}, {100, 4, 1});  // face at z = 1.1
    CharacterController* cc = Capsule("Fighter", {0, 0, 0});
    auto* rec = cc->gameObject()->AddComponent<PhysicsRecorder>();
    Settle(cc);
    // The wall stops the centre near z = 1.1 - 0.5 = 0.6, so these moves end in contact with it.
    // The records are cleared afterwards so that the counts cover a single move.
    for (int i = 0; i < 10; ++i) cc->Move({0, -0.05f, 0.2f});
    rec->lines.clear();
    rec->hits.clear();
    cc->Move({0, -0.05f, 0.4f});  // several slide passes hit the wall; reported once
    EXPECT_EQ(rec->Count("Hit:Wall"), 1);
    EXPECT_EQ(rec->Count("Hit:Floor"), 1);
    for (const ControllerColliderHit& h : rec->hits) {
        EXPECT_EQ(h.controller, cc);
        EXPECT_EQ(h.transform, h.gameObject->transform());
        if (h.gameObject == wall) {
            EXPECT_EQ(h.collider, wall->GetComponent<BoxCollider>());
            EXPECT_NEAR(h.normal.z, -1.0f, 1e-3f);
            EXPECT_NEAR(h.point.z, 1.1f, 0.02f);
            EXPECT_GT(h.moveDirection.z, 0.9f);
        } else {
            EXPECT_NEAR(h.normal.y, 1.0f, 1e-3f);
        }
    }
    // A bumped object deactivated by a callback is not reported again, and the capsule walks on.
    wall->SetActive(false);
    rec->lines.clear();
    cc->Move({0, -0.05f, 0.4f});
    EXPECT_EQ(rec->Count("Hit:Wall"), 0);
    // Starting near z = 0.6, a free move of 0.4 ends near 1.0; a capsule still blocked would stay
    // below 0.85.
    EXPECT_GT(cc->transform()->position().z, 0.85f);
}

TEST_F(PhysicsTest, VelocityIsTheLastMoveOverTheFixedStep) {
    Floor();
    CharacterController* cc = Capsule("Fighter", {0, 0.1f, 0});
    auto* d = cc->gameObject()->AddComponent<Driver>();
    d->motion = {0.1f, -0.01f, 0};
    // Each frame runs one fixed step, so 30 moves of 0.1 give x = 3. Vertical velocity ends at
    // zero although the motion points down, since velocity reflects the distance really covered.
    Step(30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->velocity().x, 0.1f / 0.02f, 1e-3f);
    EXPECT_NEAR(cc->velocity().y, 0.0f, 1e-3f);
    EXPECT_NEAR(cc->velocity().z, 0.0f, 1e-4f);
    EXPECT_NEAR(cc->transform()->position().x, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, SlopesSteeperThanTheLimitAreWalls) {
    for (const float angle : {30.0f, 60.0f}) {
        SCOPED_TRACE(angle);
        TearDown();
        SetUp();
        Floor();
        GameObject* ramp = Box("Ramp", {0, 0, 5}, {10, 0.2f, 8});
        ramp->transform()->SetEulerAngles({-angle, 0, 0});  // rises towards +z
        // The box entered the world unrotated. Without this sync the capsule would meet it flat,
        // as no step runs before the moves.
        Physics::SyncTransforms();
        CharacterController* cc = Capsule("Fighter", {0, 0, 0});
        Settle(cc);
        for (int i = 0; i < 70; ++i) cc->Move({0, -0.1f, 0.1f});  // to z = 7, short of the top end
        // The ramp's middle is at floor height at z = 5. At 30 degrees, 2 m further on, it has
        // risen by 2 * tan(30), about 1.15, hence the bound of 1.
        const float y = cc->transform()->position().y;
        if (angle < cc->slopeLimit) EXPECT_GT(y, 1.0f);
        else EXPECT_LT(y, 0.3f);
    }
}

TEST_F(PhysicsTest, CapsuleRecoversFromOverlap) {
    Floor();
    Box("Crate", {0, 1, 0}, {1, 2, 1});
    CharacterController* cc = Capsule("Fighter", {0.9f, 0, 0});  // half inside the crate
    // The crate ends at x = 0.5 and the capsule reaches in to x = 0.4. The moves have no sideways
    // part, so getting to x = 1 has to come from the push out of the overlap.
    for (int i = 0; i < 5; ++i) cc->Move({0, -0.05f, 0});
    EXPECT_GE(cc->transform()->position().x, 0.5f + cc->radius - 1e-3f);
}

TEST_F(PhysicsTest, MovedStaticCollidersAreSeenAfterTheNextStep) {
    Floor();
    GameObject* door = Box("Door", {5, 1, 0}, {1, 2, 4});
    CharacterController* cc = Capsule("Fighter", {0, 0, 0});
    Settle(cc);
    door->transform()->SetPosition({2, 1, 0});  // slides in front of the fighter
    // The step carries the door's new position into the physics world. Its near face is then at x
    // = 1.5, which stops the capsule's centre at x = 1.
    Step();
    for (int i = 0; i < 30; ++i) cc->Move({0.1f, -0.05f, 0});
    EXPECT_LE(cc->transform()->position().x, 1.5f - cc->radius + 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 1.5f}, {1, 0, 0}, hit, 10, ~Layers::Mask("Ground")));  // clear of the capsule
    EXPECT_EQ(hit.collider->gameObject(), door);
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
    // This ray runs at the capsule's own z, so it meets the capsule before the door behind it.
    ASSERT_TRUE(Physics::Raycast({-3, 1, 0}, {1, 0, 0}, hit));  // capsules are hit too
    EXPECT_EQ(hit.collider, cc);
}

TEST_F(PhysicsTest, CrowdMovesAreDeterministic) {
    auto run = [&]() {
        TearDown();
        SetUp();
        Floor();
        Box("Crate", {0, 0.1f, 6}, {3, 0.2f, 1});
        std::vector<CharacterController*> crowd;
        // Six columns at a spacing of 1.05 stand just clear of the 1 m capsule width, so
        // neighbours soon jostle.
        for (int i = 0; i < 24; ++i) crowd.push_back(Capsule("C" + std::to_string(i), {(i % 6) * 1.05f - 3, 0.1f, (i / 6) * 1.05f}));
        for (int step = 0; step < 120; ++step) {
            for (size_t i = 0; i < crowd.size(); ++i) {
                const Vec3 p = crowd[i]->transform()->position();
                // The phase depends on the index, so capsules sway against each other, and the
                // last x term pulls them back towards x = 0.
                crowd[i]->Move({0.04f * std::sin(0.1f * step + i) - 0.01f * p.x, -0.05f, 0.1f});
            }
            Step();
        }
        // Positions are copied out because the next run tears down the capsules.
        std::vector<Vec3> out;
        for (CharacterController* c : crowd) out.push_back(c->transform()->position());
        return out;
    };
    const auto a = run();
    const auto b = run();
    // Compared exactly, with no tolerance: the same moves in the same order must give identical
    // floats.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}
