// A collider switched off keeps its body for its return (a pooled cannon ball): back in the world it
// must be a new body in all but memory, bit for bit.
#include "PhysicsTestFixture.h"

#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

using namespace engine;

namespace {

std::string Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return fmt::format("{:08x}", u);
}
std::string Bits(const Vec3& v) { return Bits(v.x) + "," + Bits(v.y) + "," + Bits(v.z); }
std::string Bits(const Quat& q) { return Bits(q.w) + "," + Bits(q.x) + "," + Bits(q.y) + "," + Bits(q.z); }

class ParkedBodyTest : public PhysicsTest {
protected:
    // Made inactive and switched on whole, as a pool's first ball is: its parts enter in the order
    // they come back in.
    GameObject* Ball(const std::string& name, const Vec3& at, float radius = 0.5f) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<SphereCollider>()->radius = radius;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 4.2f;
        rb->drag = 0.6f;
        recorders.push_back(go->AddComponent<PhysicsRecorder>());
        go->SetActive(true);
        return go;
    }

    // What the world shows of the ball and around it after a step.
    void Record(GameObject* ball, std::vector<std::string>& out) {
        auto* rb = ball->GetComponent<Rigidbody>();
        out.push_back("ball " + Bits(ball->transform()->position()) + " " + Bits(ball->transform()->rotation()) +
                      " v " + Bits(rb->velocity()) + " w " + Bits(rb->angularVelocity()));
        for (CharacterController* cc : capsules) {
            cc->Move({0, -0.1f, 0.3f});
            out.push_back(cc->gameObject()->name() + " " + Bits(cc->transform()->position()) + " " +
                          std::to_string(static_cast<int>(cc->collisionFlags())));
        }
        RaycastHit hit;
        const Vec3 from = ball->transform()->position() + Vec3(0, 3, 0);
        if (Physics::Raycast(from, {0, -1, 0}, hit, 10.0f))
            out.push_back("ray " + hit.collider->gameObject()->name() + " " + Bits(hit.distance) + " " + Bits(hit.normal));
        if (Physics::SphereCast(ball->transform()->position() + Vec3(3, 0, 0), 0.3f, {-1, 0, 0}, hit, 10.0f))
            out.push_back("sphere " + hit.collider->gameObject()->name() + " " + Bits(hit.distance) + " " +
                          Bits(hit.point));
        std::vector<Collider*> near;
        Physics::OverlapSphere(ball->transform()->position(), 1.0f, near);
        for (Collider* c : near) out.push_back("near " + c->gameObject()->name());
        // By receiver's name: a new ball's recorder is listed after the others, a returning one's is not.
        std::vector<PhysicsRecorder*> byName = recorders;
        std::stable_sort(byName.begin(), byName.end(), [](const PhysicsRecorder* x, const PhysicsRecorder* y) {
            return x->gameObject()->name() < y->gameObject()->name();
        });
        for (PhysicsRecorder* r : byName) {
            for (const std::string& line : r->lines) out.push_back(r->gameObject()->name() + " " + line);
            r->lines.clear();
        }
    }

    // A ball flies, bumps a capsule and the wall, settles on the floor and goes to sleep, then is
    // switched off. After `parkedSteps` steps the same ball comes back (`reuse`), or a new one is made
    // in its stead, and both are thrown through a trigger at the capsules again. A trigger switched
    // on beside it hears it and a ball that entered the world before it, in the order they entered.
    std::vector<std::string> Run(bool reuse, int parkedSteps, float radius) {
        Floor();
        Box("Wall", {0, 1, 12}, {20, 2, 1});
        GameObject* gate = Box("Gate", {0, 1, 4}, {6, 2, 0.5f}, "Default", true);
        recorders.push_back(gate->AddComponent<PhysicsRecorder>());
        for (int i = 0; i < 3; ++i) {
            capsules.push_back(Capsule(fmt::format("Walker{}", i), {-1.0f + static_cast<float>(i), 0.0f, 8.0f}));
            recorders.push_back(capsules.back()->gameObject()->AddComponent<PhysicsRecorder>());
        }
        std::vector<std::string> lines;
        GameObject* ball = Ball("Ball", {0, 1, 0});
        ball->GetComponent<Rigidbody>()->SetVelocity({0.3f, 2, 9});
        for (int i = 0; i < 150; ++i) {
            Step();
            Record(ball, lines);
        }
        Ball("Other", {2, 0.5f, -1});
        Step();
        lines.push_back("off");
        ball->SetActive(false);
        for (int i = 0; i < parkedSteps; ++i) {
            Step();
            Record(ball, lines);
        }
        if (reuse) {
            ball->transform()->SetPosition({0.5f, 1, 0});
            ball->transform()->SetRotation(Quat{1, 0, 0, 0});
            ball->GetComponent<SphereCollider>()->radius = radius;
            ball->SetActive(true);
        } else {
            ball = Ball("Ball", {0.5f, 1, 0}, radius);
        }
        GameObject* zone = Box("Zone", {1, 1, -0.5f}, {5, 2, 4}, "Default", true);
        recorders.push_back(zone->AddComponent<PhysicsRecorder>());
        auto* rb = ball->GetComponent<Rigidbody>();
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->AddForce({0.5f, 6, 40}, ForceMode::Impulse);
        for (int i = 0; i < 150; ++i) {
            Step();
            Record(ball, lines);
        }
        lines.push_back(fmt::format("colliders {} bodies {}", world->colliderCount(), world->rigidbodyCount()));
        return lines;
    }

    std::vector<CharacterController*> capsules;
    std::vector<PhysicsRecorder*> recorders;
};

TEST_F(ParkedBodyTest, ABallBackFromThePoolIsBitForBitANewBall) {
    struct Case {
        int parkedSteps;
        float radius;  // on its return
    };
    for (const Case c : {Case{0, 0.5f}, Case{1, 0.5f}, Case{4, 0.5f}, Case{1, 0.7f}}) {
        SCOPED_TRACE(fmt::format("parked for {} steps, back with radius {}", c.parkedSteps, c.radius));
        TearDown();
        SetUp();
        capsules.clear();
        recorders.clear();
        const std::vector<std::string> fresh = Run(false, c.parkedSteps, c.radius);
        TearDown();
        SetUp();  // a second world
        capsules.clear();
        recorders.clear();
        const std::vector<std::string> reused = Run(true, c.parkedSteps, c.radius);
        ASSERT_EQ(fresh.size(), reused.size());
        for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(fresh[i], reused[i]) << "line " << i;
        // The flight meets what it should: the gate's trigger and a walker or the wall.
        int gateEnters = 0;
        for (const std::string& l : reused) gateEnters += l == "Gate Enter:Ball" ? 1 : 0;
        EXPECT_EQ(gateEnters, 2);
        const auto other = std::find(reused.begin(), reused.end(), "Zone Enter:Other");
        ASSERT_NE(other, reused.end());
        EXPECT_EQ(*(other + 1), "Zone Enter:Ball");
    }
}

// A parked body belongs to its world and its collider: destroying either leaves nothing behind that
// the other would reach.
TEST_F(ParkedBodyTest, AParkedBodyGoesWithItsColliderOrItsWorld) {
    Floor();
    GameObject* destroyed = Ball("Destroyed", {0, 1, 0});
    GameObject* kept = Ball("Kept", {3, 1, 0});
    Step();
    destroyed->SetActive(false);
    kept->SetActive(false);
    Destroy(destroyed);
    Step();
    EXPECT_EQ(world->colliderCount(), 1);

    // A new world: the old one's parked bodies are gone, and the ball enters the new one afresh.
    world = &PhysicsWorld::Install();
    Floor();
    kept->transform()->SetPosition({3, 2, 0});
    kept->SetActive(true);
    EXPECT_TRUE(kept->GetComponent<SphereCollider>()->inWorld());
    EXPECT_EQ(world->colliderCount(), 2);
    EXPECT_EQ(world->rigidbodyCount(), 1);
    Step(60);
    EXPECT_NEAR(kept->transform()->position().y, 0.5f, 0.05f);
    kept->SetActive(false);
    kept->SetActive(true);  // parked in the new world and back
    EXPECT_EQ(world->colliderCount(), 2);
    Destroy(kept);
    Step();
    EXPECT_EQ(world->colliderCount(), 1);
}

}  // namespace
