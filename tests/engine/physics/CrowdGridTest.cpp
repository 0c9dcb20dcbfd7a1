// Capsules find each other through the crowd grid, which is rebuilt at each step: the cases where a
// capsule is not where the grid filed it (teleported, moved far in one move, new, gone).
#include "PhysicsTestFixture.h"

#include <cmath>

using namespace engine;

namespace {

float HorizontalDistance(const CharacterController* a, const CharacterController* b) {
    Vec3 d = a->transform()->position() - b->transform()->position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

class CrowdGridTest : public PhysicsTest {
protected:
    // A packed block of 64 settled capsules at x in [0, 8), z in [0, 8), filed by a step.
    void Block() {
        Floor();
        for (int i = 0; i < 64; ++i) crowd.push_back(Capsule("C" + std::to_string(i), {(i % 8) * 1.1f, 0, (i / 8) * 1.1f}));
        for (CharacterController* c : crowd) Settle(c);
        Step();
    }
    // Walks `who` straight at `target` for a while; it must stop at the target's surface.
    void WalkInto(CharacterController* who, CharacterController* target, int moves = 40) {
        for (int i = 0; i < moves; ++i) {
            Vec3 to = target->transform()->position() - who->transform()->position();
            to.y = 0;
            who->Move(math::SafeNormalize(to) * 0.1f + Vec3{0, -0.05f, 0});
            ASSERT_GE(HorizontalDistance(who, target), 2 * who->radius - 1e-3f) << "move " << i;
        }
    }
    std::vector<CharacterController*> crowd;
};

}  // namespace

TEST_F(CrowdGridTest, CapsulesAwayFromWhereTheyWereFiledStillCollide) {
    Block();
    CharacterController* far = Capsule("Far", {40, 0, 40});
    Settle(far);
    Step();

    struct Case {
        const char* how;
        void (*place)(CharacterController* who, const Vec3& at);
    };
    const Case cases[] = {
        {"teleported by its transform", [](CharacterController* who, const Vec3& at) {
             who->transform()->SetPosition(at);
         }},
        {"moved there in one long move", [](CharacterController* who, const Vec3& at) {
             const Vec3 d = at - who->transform()->position();
             who->Move({d.x, 0, d.z});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Just beside the block's corner member, then into it and into its neighbour, before any step.
        c.place(far, {-2.0f, 0, 0});
        WalkInto(far, crowd[0]);
        WalkInto(crowd[0], far);
        c.place(far, {40, 0, 40});
        Step();
    }
}

TEST_F(CrowdGridTest, NewAndRemovedCapsules) {
    Block();
    // New, before any step: found (as a stray) by a filed member.
    CharacterController* late = Capsule("Late", {-2.0f, 0, 3.3f});
    Settle(late);
    WalkInto(crowd[24], late);
    Step();
    WalkInto(late, crowd[24]);

    // Gone: disabled and destroyed members no longer block, before and after the next step.
    CharacterController* gone = crowd[0];
    gone->SetEnabled(false);
    late->transform()->SetPosition({-1.0f, 0, 0});
    Step();
    for (int i = 0; i < 10; ++i) late->Move({0.1f, -0.05f, 0});
    EXPECT_NEAR(late->transform()->position().x, 0.0f, 1e-3f);  // walked right through its place
    late->transform()->SetPosition({-2.0f, 0, 0});
    Step();
    gone->SetEnabled(true);  // and back: collides again
    WalkInto(late, gone);
    Destroy(crowd[1]->gameObject());
    Step();
    for (CharacterController* c : {crowd[2], crowd[9]}) WalkInto(late, c);
}

TEST_F(CrowdGridTest, AWidelySpreadCrowdStillCollides) {
    // Far-flung pairs make the grid coarse; every pair must still meet.
    Floor();
    std::vector<std::pair<CharacterController*, CharacterController*>> pairs;
    for (int i = 0; i < 40; ++i) {
        const Vec3 at{(i % 2 ? 1 : -1) * 90.0f + (i % 5), 0, (i - 20) * 4.5f};
        pairs.push_back({Capsule("A" + std::to_string(i), at), Capsule("B" + std::to_string(i), at + Vec3{3, 0, 0})});
    }
    for (auto& [a, b] : pairs) {
        Settle(a);
        Settle(b);
    }
    Step();
    for (auto& [a, b] : pairs) WalkInto(a, b);
}

TEST_F(CrowdGridTest, AVolumeCarriedByACapsuleMeetsTheOthers) {
    Block();
    // A join volume on a capsule walking through the block, then carried off by a teleport.
    CharacterController* carrier = Capsule("Carrier", {-3.0f, 0, 3.3f});
    GameObject* volume = GameObject::Create("Volume");
    volume->transform()->SetParent(carrier->transform(), false);
    volume->SetLayer(carrier->gameObject()->layer());
    auto* sphere = volume->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.9f;
    sphere->center = {0, 1, 0};
    sphere->SetEnabled(false);
    sphere->SetEnabled(true);
    auto* seen = volume->AddComponent<PhysicsRecorder>();
    auto* met = crowd[24]->gameObject()->AddComponent<PhysicsRecorder>();  // the block's member at (0, 3.3)
    Settle(carrier);
    Step();
    EXPECT_TRUE(seen->lines.empty());
    for (int i = 0; i < 30 && seen->Count("Enter:C24") == 0; ++i) {
        carrier->Move({0.1f, -0.05f, 0});
        Step();
    }
    EXPECT_EQ(seen->Count("Enter:C24"), 1);
    EXPECT_EQ(met->Count("Enter:Volume"), 1);
    carrier->transform()->SetPosition({-30.0f, 0, 3.3f});
    Step();
    EXPECT_EQ(seen->Count("Exit:C24"), 1);
    EXPECT_EQ(met->Count("Exit:Volume"), 1);
    // A capsule dashing past it in one move passes through the volume: entered and left.
    CharacterController* runner = Capsule("Runner", {-31.5f, 0, 4.5f});
    Settle(runner);
    Step();
    runner->Move({3.0f, 0, 0});
    Step();
    EXPECT_EQ(seen->Count("Enter:Runner"), 1);
    EXPECT_EQ(seen->Count("Exit:Runner"), 1);
    carrier->transform()->SetPosition({0, 0, 1.1f * 5});  // onto the member at (0, 5.5)
    Step();
    EXPECT_EQ(seen->Count("Enter:C40"), 1);
}

// A move reads its neighbours' layers from the grid's copies: a layer changed and synced without a
// step, or changed back, is what the next move meets.
TEST_F(CrowdGridTest, ALayerSyncedBetweenStepsIsWhatTheNextMoveMeets) {
    Block();
    CharacterController* walker = Capsule("Walker", {-2.0f, 0, 0});
    Settle(walker);
    Step();
    CharacterController* ghost = crowd[0];
    ghost->gameObject()->SetLayer(Layers::NameToLayer("IgnoreCollision"));
    Physics::SyncTransforms();
    for (int i = 0; i < 10; ++i) walker->Move({0.1f, -0.05f, 0});
    EXPECT_NEAR(walker->transform()->position().x, -1.0f, 1e-3f);  // into its place: it no longer blocks
    walker->transform()->SetPosition({-2.0f, 0, 0});
    Step();
    ghost->gameObject()->SetLayer(Layers::NameToLayer("Player"));
    Physics::SyncTransforms();
    WalkInto(walker, ghost);
}

namespace {

// Right after a step every capsule sits where the grid filed it, and queries widen by rounding only:
// a query that just reaches a capsule's side still finds it, on every side, at cell edges and far
// from the origin where rounding is coarse. A capsule moved after the step is found as before.
TEST_F(CrowdGridTest, QueriesRightAfterAStepFindCapsulesTheyJustReach) {
    for (const float origin : {0.0f, 30000.0f}) {
        std::vector<CharacterController*> row;
        for (int i = 0; i < 6; ++i)
            row.push_back(Capsule("R" + std::to_string(i), {origin + 2.0f * float(i), 0, origin + 2.0f * float(i % 2)}));
        Step();
        for (CharacterController* c : row) {
            const Vec3 p = c->transform()->position() + c->center;
            for (const Vec3 side : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
                // A sphere 0.02 into the capsule's side.
                std::vector<Collider*> found;
                Physics::OverlapSphere(p + side * (c->radius + 0.2f), 0.22f, found);
                EXPECT_NE(std::find(found.begin(), found.end(), c), found.end())
                    << c->gameObject()->name() << " at " << origin << " from (" << side.x << ", " << side.z << ")";
            }
        }
        // Back across its cell's edge, within the slack: filed where it was, found where it is.
        CharacterController* moved = row[1];
        moved->Move({-0.34f, 0, 0});
        std::vector<Collider*> found;
        Physics::OverlapSphere(moved->transform()->position() + moved->center - Vec3{0.55f, 0, 0}, 0.22f, found);
        EXPECT_NE(std::find(found.begin(), found.end(), moved), found.end()) << "moved, at " << origin;
        for (CharacterController* c : row) Destroy(c->gameObject());
        Step();
    }
}

}  // namespace

namespace {

// The step files the crowd afresh after syncing it; a sync asked between steps files what it moved
// at once, so a query right after finds a carried volume where its capsule was put.
TEST_F(CrowdGridTest, ASyncBetweenStepsFilesTheVolumesItMoved) {
    CharacterController* cc = Capsule("Carrier", {0, 0, 0});
    Capsule("Other", {3, 0, 0});  // a grid of more than one cell
    GameObject* join = GameObject::Create("Join", cc->transform());
    join->transform()->SetLocalPosition({0, 1, 0});
    auto* volume = join->AddComponent<SphereCollider>();
    volume->radius = 0.7f;
    volume->isTrigger = true;
    volume->SetEnabled(false);
    volume->SetEnabled(true);
    Step();
    for (const Vec3 to : {Vec3{0.2f, 0, 0}, Vec3{2.0f, 0, 1.5f}, Vec3{-40, 0, 25}}) {
        cc->transform()->SetPosition(to);
        Physics::SyncTransforms();
        std::vector<Collider*> found;
        // Just inside its far side, and just outside where its near side was.
        Physics::OverlapSphere(to + Vec3{0.75f, 1, 0}, 0.1f, found);
        EXPECT_NE(std::find(found.begin(), found.end(), volume), found.end()) << to.x << ", " << to.z;
        found.clear();
        Physics::OverlapSphere(Vec3{-0.75f, 1, 0}, 0.1f, found);
        EXPECT_EQ(std::find(found.begin(), found.end(), volume), found.end()) << "still at the start, " << to.x;
    }
}

}  // namespace
