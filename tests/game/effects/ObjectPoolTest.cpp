/*
 * Pins down the rules of the static ObjectPool, which keeps entries under either a type or a
 * string key. Entries under a type key come back oldest first, those under a string key newest
 * first, and an empty or unknown key gives nullptr. The tests store objects with Set, take them
 * with Get and compare pointers, so order and identity are both checked. The pool is shared by the
 * whole process, so each test relies on the fixture clearing it in SetUp and TearDown.
 */
#include "game/effects/Effect.h"
#include "game/effects/ObjectPool.h"
#include "game/effects/Sound.h"
#include "tests/game/effects/EffectsTestFixture.h"

#include <typeindex>
#include <typeinfo>
#include <vector>

using rookmarch::controller::Effect;
using rookmarch::controller::Sound;

namespace {

// Each Sound gets a GameObject of its own, so a test can destroy one without touching the others.
Sound* NewSound(const char* name) { return engine::GameObject::Create(name)->AddComponent<Sound>(); }

}  // namespace

TEST_F(EffectsTest, TypeKeysHandOutTheOldestFirst) {
    Sound* a = NewSound("a");
    Sound* b = NewSound("b");
    Sound* c = NewSound("c");
    for (Sound* s : {a, b, c}) ObjectPool::Set(std::type_index(typeid(Sound)), s);

    EXPECT_EQ(ObjectPool::Get<Sound>(), a);
    // The queue is now b, c, a, so a must wait behind both.
    ObjectPool::Set(std::type_index(typeid(Sound)), a);  // back in at the far end
    EXPECT_EQ(ObjectPool::Get<Sound>(), b);
    EXPECT_EQ(ObjectPool::Get<Sound>(), c);
    EXPECT_EQ(ObjectPool::Get<Sound>(), a);
    EXPECT_EQ(ObjectPool::Get<Sound>(), nullptr);
}

// Sounds cycle through the pool all battle long: the oldest still comes first once the stored
// ones wrap around the pool's storage and it grows while wrapped.
TEST_F(EffectsTest, TypeKeysKeepTheirOrderAcrossWrapsAndGrowth) {
    const std::type_index key(typeid(Sound));
    std::vector<Sound*> sounds;
    for (int i = 0; i < 40; ++i) sounds.push_back(NewSound("s"));
    std::vector<Sound*> expected;
    size_t next = 0;
    // The rounds store 6, 9, 12 and 15 sounds and take 4 each, leaving 2, 7, 15 and 26. Taking
    // while storing moves the front along, which is what makes the storage wrap before it has to
    // grow.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 6 + 3 * round; ++i) {
            // 42 stores over 40 sounds reuse the first two, but round 0 has already taken those,
            // so no sound is in the pool twice.
            ObjectPool::Set(key, sounds[next % sounds.size()]);
            expected.push_back(sounds[next++ % sounds.size()]);
        }
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(ObjectPool::Get<Sound>(), expected.front()) << "round " << round << ", take " << i;
            expected.erase(expected.begin());
        }
        EXPECT_EQ(ObjectPool::Count(key), static_cast<int>(expected.size()));
    }
    for (Sound* s : expected) EXPECT_EQ(ObjectPool::Get<Sound>(), s);
    EXPECT_EQ(ObjectPool::Get<Sound>(), nullptr);
}

TEST_F(EffectsTest, StringKeysHandOutTheNewestFirst) {
    engine::GameObject* a = engine::GameObject::Create("a");
    engine::GameObject* b = engine::GameObject::Create("b");
    engine::GameObject* other = engine::GameObject::Create("other");
    ObjectPool::Set("Sword_1_2", a);
    ObjectPool::Set("Sword_1_2", b);
    ObjectPool::Set("Shield_1_2", other);

    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("Sword_1_2"), b);
    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("Sword_1_2"), a);
    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("Sword_1_2"), nullptr);
    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("Shield_1_2"), other);
    // Nothing ever stores under "Enemy": asking is fine and finds nothing.
    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("Enemy"), nullptr);
    EXPECT_EQ(ObjectPool::Get<Sound>(), nullptr);
}

TEST_F(EffectsTest, PoolKeepsWhatItIsGivenAsItIs) {
    engine::GameObject* go = engine::GameObject::Create("kept active");
    ObjectPool::Set("k", go);
    // Two entries mean the same object goes out to two takers; storing once per use is up to the
    // caller.
    ObjectPool::Set("k", go);  // no duplicate check
    EXPECT_EQ(ObjectPool::Count("k"), 2);
    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("k"), go);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("k"), go);
}

TEST_F(EffectsTest, TakingTheWrongKindIsAnInvalidCast) {
    ObjectPool::Set("Upgrade_fx", engine::GameObject::Create("not an effect"));
    EXPECT_THROW(ObjectPool::Get<Effect>("Upgrade_fx"), std::bad_cast);
    // Set accepts a Sound under the Effect key; the mismatch only surfaces as a throw in Get.
    ObjectPool::Set(std::type_index(typeid(Effect)), NewSound("a sound"));
    EXPECT_THROW(ObjectPool::Get<Effect>(std::type_index(typeid(Effect))), std::bad_cast);
}

TEST_F(EffectsTest, DestroyedEntriesAreSkippedNotHandedOut) {
    engine::GameObject* parent = engine::GameObject::Create("button");
    engine::GameObject* underParent = engine::GameObject::Create("fx", parent->transform());
    engine::GameObject* survivor = engine::GameObject::Create("fx2");
    ObjectPool::Set("Upgrade_fx", survivor);
    // Stored last, so it is the first candidate for this key, just as gone is for the Sound key.
    // Both takes therefore meet a destroyed entry before a live one.
    ObjectPool::Set("Upgrade_fx", underParent);
    Sound* gone = NewSound("gone");
    Sound* kept = NewSound("kept");
    ObjectPool::Set(std::type_index(typeid(Sound)), gone);
    ObjectPool::Set(std::type_index(typeid(Sound)), kept);

    // A scene reload takes the parent (and the pooled child) with it.
    engine::Destroy(parent);
    engine::Destroy(gone->gameObject());
    Step();

    EXPECT_EQ(ObjectPool::Get<engine::GameObject>("Upgrade_fx"), survivor);
    EXPECT_EQ(ObjectPool::Get<Sound>(), kept);
    EXPECT_EQ(ObjectPool::Get<Sound>(), nullptr);
}
