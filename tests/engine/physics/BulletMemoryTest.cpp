// Bullet's small blocks come from free lists that keep them: a world that has seen a crowd, boxes
// and flying balls come and go takes nothing more from the heap the next time, and gives every
// block back.
#include "PhysicsTestFixture.h"

#include "engine/physics/BulletMemory.h"
#include "engine/physics/Rigidbody.h"

#include <fmt/format.h>

using namespace engine;

namespace {

class BulletMemoryTest : public PhysicsTest {
protected:
    // Boxes, capsules walking and balls flying among them (the capsules join Bullet's tree while the
    // balls fly), then all of it destroyed.
    void Round() {
        std::vector<GameObject*> made;
        for (int i = 0; i < 200; ++i)
            made.push_back(Box(fmt::format("Box{}", i), {static_cast<float>(i % 20) * 2.0f, 0.5f, 10.0f + static_cast<float>(i / 20) * 2.0f},
                               {1, 1, 1}));
        std::vector<CharacterController*> walkers;
        for (int i = 0; i < 60; ++i) {
            walkers.push_back(Capsule(fmt::format("Walker{}", i), {static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)}));
            made.push_back(walkers.back()->gameObject());
        }
        for (int i = 0; i < 12; ++i) {
            GameObject* ball = GameObject::Create(fmt::format("Ball{}", i));
            ball->transform()->SetPosition({static_cast<float>(i), 2.0f, -3.0f});
            ball->AddComponent<SphereCollider>()->radius = 0.4f;
            ball->AddComponent<Rigidbody>()->SetVelocity({0, 1, 8});
            made.push_back(ball);
        }
        for (int i = 0; i < 60; ++i) {
            for (CharacterController* cc : walkers) cc->Move({0.02f, -0.1f, 0.05f});
            Step();
        }
        for (GameObject* go : made) Destroy(go);
        Step();
    }
};

TEST_F(BulletMemoryTest, ASecondRoundTakesNothingFromTheHeapAndEveryBlockComesBack) {
    if (!phys::BulletMemory().pooled) GTEST_SKIP() << "Bullet allocates from the heap in sanitizer builds";
    Floor();
    Round();
    // What the world keeps of the first round: its arrays' capacity, a spare tree node.
    const phys::BulletMemoryStats first = phys::BulletMemory();
    for (int i = 0; i < 3; ++i) {
        Round();
        EXPECT_EQ(phys::BulletMemory().heapAllocations, first.heapAllocations) << "round " << i + 2;
        EXPECT_EQ(phys::BulletMemory().blocksInUse, first.blocksInUse) << "round " << i + 2;
    }
}

}  // namespace
