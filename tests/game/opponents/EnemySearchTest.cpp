// The enemy's target search, claim and attack test, on fighters built in code around a registry.
#include "../gameplay/GameplayTestFixture.h"

#include "engine/physics/CharacterController.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/PlayerController.h"
#include "game/opponents/EnemyController.h"

#include <set>

using engine::Vec3;
using rookmarch::controller::EnemyController;
using rookmarch::managers::GameplayManager;
using rookmarch::managers::Mode;
using Stridewell::PlayerController;
using Stridewell::State;

namespace {

// Fighters are placed in the world and given one frame to enter gm's registry. The tests then call
// CheckPlayers, CheckAttack or the damage methods directly and read the outcome from target, the
// claim table and the death flags.
class EnemySearchTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        data = MakeData(0);
        // A bonus-scene manager keeps the registry without laying a track; its win check does
        // not wait for a castle.
        gm = MakeManager(Mode::Canon);
    }

    // A registered crowd member (it registers on its first frame, as in play).
    PlayerController* Member(const Vec3& pos, State state = State::Run) {
        engine::GameObject* go = engine::GameObject::Create("Member");
        go->transform()->SetPosition(pos);
        auto* p = go->AddComponent<PlayerController>();
        // The registering frame runs in State::Run whatever the caller asked for. The wanted state
        // is written after it, so that frame can neither act on it nor change it.
        p->state = State::Run;
        Step();
        p->state = state;
        return p;
    }
    EnemyController* Enemy(const Vec3& pos, State state) {
        engine::GameObject* go = engine::GameObject::Create("Enemy");
        go->transform()->SetPosition(pos);
        auto* e = go->AddComponent<EnemyController>();
        // Unlike in Member, the state is set before the frame, so the enemy's first update already
        // runs in it, ahead of the test's own call.
        e->state = state;
        Step();
        return e;
    }

    // A capsule, an animation layer and a motor, as the fighters' templates give them.
    static Stridewell::CharacterAnimator* Body(Stridewell::Controller* c) {
        engine::GameObject* go = c->gameObject();
        go->AddComponent<engine::CharacterController>();
        auto* anim = go->AddComponent<Stridewell::CharacterAnimator>();
        go->AddComponent<Stridewell::Character>();
        return anim;
    }

    rookmarch::managers::DataManager* data = nullptr;
    GameplayManager* gm = nullptr;
};

}  // namespace

TEST_F(EnemySearchTest, PicksTheNearestUnclaimedMemberWithinItsRadius) {
    struct Case {
        const char* name;
        std::vector<Vec3> members;
        std::vector<int> claimedBefore;  // members another enemy has taken already
        int expected;                    // index of the target, -1 for none
    };
    // The radius is 5 and inclusive. In the tie case all three stand 3 away and index 0 wins. In
    // the 3D case the first member is sqrt(4.5² + 2.5²), about 5.15, away and so out of reach;
    // ignoring height it would be 2.5 away and beat the one at 4.8.
    const Case cases[] = {
        {"exactly at the radius counts", {{5, 0, 0}, {0, 0, 5.01f}}, {}, 0},
        {"nobody in reach", {{5.01f, 0, 0}, {0, 0, -6}}, {}, -1},
        {"the nearer of two", {{4, 0, 0}, {0, 0, 3}}, {}, 1},
        {"a tie goes to the first registered", {{0, 0, 3}, {3, 0, 0}, {0, 0, -3}}, {}, 0},
        {"claimed ones give way to an unclaimed one further off", {{1, 0, 0}, {0, 0, 4}}, {0}, 1},
        {"distance is measured in 3D", {{0, 4.5f, 2.5f}, {0, 0, 4.8f}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->players.Clear();  // a fresh table: its order is the order of registration
        gm->playersList.clear();
        std::vector<PlayerController*> crowd;
        for (const Vec3& p : c.members) crowd.push_back(Member(p));
        // At 50 units this enemy is far out of reach of the members, so its claims come from
        // SetClaimer and not from a search of its own.
        EnemyController* other = Enemy({50, 0, 0}, State::Idle);
        for (int i : c.claimedBefore) gm->players.SetClaimer(crowd[static_cast<size_t>(i)], other);
        // Created after the claims are written, so even its first frame finds them in place.
        EnemyController* e = Enemy({0, 0, 0}, State::Idle);
        e->CheckPlayers();
        if (c.expected < 0) {
            EXPECT_EQ(e->target.Get(), nullptr);
        } else {
            EXPECT_EQ(e->target.Get(), crowd[static_cast<size_t>(c.expected)]);
            EXPECT_EQ(gm->players.ClaimerOf(crowd[static_cast<size_t>(c.expected)]), e);
        }
        // Destroyed at once, so that no fighter of this case is around during the frames of the
        // next one.
        for (PlayerController* p : crowd) engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(e->gameObject());
        engine::DestroyImmediate(other->gameObject());
    }
}

TEST_F(EnemySearchTest, WithEveryMemberInReachClaimedItJoinsOneAtRandomAndTakesTheClaim) {
    std::vector<PlayerController*> crowd = {Member({1, 0, 0}), Member({0, 0, 2}), Member({-3, 0, 0})};
    Member({0, 0, 9});  // out of reach: never picked
    EnemyController* first = Enemy({30, 0, 0}, State::Idle);
    for (PlayerController* p : crowd) gm->players.SetClaimer(p, first);
    std::set<const PlayerController*> chosen;
    // If the draw among the three is even, the chance that 40 picks leave one of them out is about
    // 3 × (2/3)^40, less than one in a million, so the count at the end does not depend on luck in
    // practice.
    for (int i = 0; i < 40; ++i) {
        EnemyController* e = Enemy({0, 0, 0}, State::Idle);
        e->CheckPlayers();
        ASSERT_NE(e->target.Get(), nullptr);
        EXPECT_NE(std::find(crowd.begin(), crowd.end(), e->target.Get()), crowd.end());
        EXPECT_EQ(gm->players.ClaimerOf(e->target.Get()), e);  // the earlier claim is replaced
        chosen.insert(e->target.Get());
        // Switched off, not destroyed, so a claim that names this enemy still refers to an
        // existing object while the next one searches.
        e->gameObject()->SetActive(false);
    }
    EXPECT_EQ(chosen.size(), 3u);  // every one of them comes up
}

TEST_F(EnemySearchTest, KeepsItsTargetWhileItLivesAndLooksAgainOnceItFalls) {
    PlayerController* near = Member({1, 0, 0});
    PlayerController* far = Member({0, 0, 4});
    EnemyController* e = Enemy({0, 0, 0}, State::Idle);
    e->CheckPlayers();
    ASSERT_EQ(e->target.Get(), near);
    // At 4.5 the target is still inside the radius but further off than the other member at 4. A
    // fresh search would switch, so keeping it shows that a living target is not compared again.
    near->transform()->SetPosition({0, 0, 4.5f});  // now the further one
    e->CheckPlayers();
    EXPECT_EQ(e->target.Get(), near);
    near->Death();
    EXPECT_EQ(e->target.Get(), near);  // still there until the next search
    // The search is what notices the death: it lets go of the fallen member and takes the one
    // still in reach.
    e->CheckPlayers();
    EXPECT_EQ(e->target.Get(), far);
}

TEST_F(EnemySearchTest, ItsStateSaysWhetherThePickedMemberIsTold) {
    struct Case {
        // Two separate effects are checked. In the row where both are in Attack_2 the member's
        // state stays the same, and its target pointer alone shows that it was told.
        State enemy, member, memberAfter;
        bool pointedAtEnemy;
    };
    const Case cases[] = {
        {State::Attack_1, State::Run, State::Attack_1, true},       // pulled into a charge
        {State::Attack_1, State::Attack_2, State::Attack_2, false}, // claimed, not told
        {State::Attack_2, State::Run, State::Attack_2, true},
        {State::Attack_2, State::Attack_2, State::Attack_2, true},  // whatever it was doing
        {State::Idle, State::Run, State::Run, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.enemy)) + " picks " + std::to_string(static_cast<int>(c.member)));
        // Two units apart is 4 squared: inside the search radius, but beyond the 1.5 at which an
        // Attack_1 enemy trades.
        PlayerController* m = Member({2, 0, 0}, c.member);
        EnemyController* e = Enemy({0, 0, 0}, c.enemy);
        e->CheckPlayers();
        EXPECT_EQ(e->target.Get(), m);
        EXPECT_EQ(m->state, c.memberAfter);
        EXPECT_EQ(m->target == e, c.pointedAtEnemy);
        engine::DestroyImmediate(m->gameObject());
        engine::DestroyImmediate(e->gameObject());
    }
}

TEST_F(EnemySearchTest, TradeAndDuelRangesAreStrictSquaredDistances) {
    // Offsets whose squared lengths are exact in float: 1.5 = 1 + 0.25 + 0.25, 40 = 36 + 4.
    struct Case {
        Vec3 offset;
        State enemy;
        bool trade, duel;
    };
    // The near misses in numbers: 1 + 0.25 + 0.2401 = 1.4901 is under 1.5, and 36 + 3.9601 =
    // 39.9601 is under 40. The last row repeats the trading offset with an Attack_2 enemy, so the
    // enemy's state and not the distance picks which rule applies.
    const Case cases[] = {
        {{1, 0.5f, 0.5f}, State::Attack_1, false, false},   // exactly 1.5: no trade
        {{1, 0.5f, 0.49f}, State::Attack_1, true, false},
        {{6, 2, 0}, State::Attack_2, false, false},          // exactly 40: no swing
        {{6, 1.99f, 0}, State::Attack_2, false, true},
        {{1, 0.5f, 0.49f}, State::Attack_2, false, true},    // a duellist only stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset.y) + "/" + std::to_string(c.offset.z));
        // The fall of the last enemy can record a level end, so the record is emptied before each
        // case.
        screens.ends.clear();
        PlayerController* m = Member(c.offset, State::Attack_1);
        EnemyController* e = Enemy({0, 0, 0}, c.enemy);
        // No frame runs between adding the bodies and CheckAttack, so a swing seen below comes
        // from that call.
        Stridewell::CharacterAnimator* memberSwings = Body(m);
        Stridewell::CharacterAnimator* enemySwings = Body(e);
        // Set by hand because a duel reaches further than the search: sqrt(40) is about 6.3, while
        // CheckPlayers stops at 5.
        e->target = m;
        e->CheckAttack();
        EXPECT_EQ(e->death, c.trade);
        EXPECT_EQ(m->death, c.trade);
        EXPECT_EQ(enemySwings->isAttacking, c.duel);
        EXPECT_EQ(memberSwings->isAttacking, c.duel);  // both sides of a duel swing
        // A trade takes the member out of the registry; a duel or a miss leaves it there.
        EXPECT_EQ(gm->players.ContainsKey(m), !c.trade);
        engine::DestroyImmediate(m->gameObject());
        engine::DestroyImmediate(e->gameObject());
    }
}

TEST_F(EnemySearchTest, AHitBeyondItsArmorKillsItOnceAndTheWinCheckRunsOnce) {
    EnemyController* e = Enemy({0, 0, 0}, State::Attack_2);
    EnemyController* other = Enemy({5, 0, 0}, State::Attack_2);
    ASSERT_EQ(gm->enemiesList.size(), 2u);
    // Damage comes off armor first: 7 - 3 leaves 4 and the enemy lives. The next hit of 10 exceeds
    // those 4, so armor stops at 0 instead of going to -6, and the enemy dies.
    e->armor = 7;
    e->ReceiveDamage(3);
    EXPECT_EQ(e->armor, 4);
    EXPECT_FALSE(e->death);
    e->ReceiveDamage(10);
    EXPECT_EQ(e->armor, 0);
    EXPECT_TRUE(e->death);
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_EQ(gm->enemiesList.size(), 1u);
    EXPECT_TRUE(screens.ends.empty());  // another enemy still stands
    // Further damage and a direct Death on a fallen enemy must change nothing; a second removal or
    // win check here would upset the single end expected below.
    e->ReceiveDamage(5);
    e->Death();
    // One more than its armor kills it whatever value it started with.
    other->ReceiveDamage(other->armor + 1);
    ASSERT_EQ(screens.ends.size(), 1u);  // the last one ends the bonus level
    other->Death();
    EXPECT_EQ(screens.ends.size(), 1u);
}
