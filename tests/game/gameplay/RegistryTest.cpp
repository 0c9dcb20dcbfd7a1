// The fighter registry, the claim table and the spatial queries.
#include "GameplayTestFixture.h"

using rookmarch::managers::ClaimTable;
using rookmarch::managers::GameplayManager;
using rookmarch::managers::Mode;
using Stridewell::State;
using engine::Vec3;

namespace {

class RegistryTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // The data manager comes first so that it is already there when the gameplay manager
        // wakes.
        MakeData();
        gm = MakeManager(Mode::Canon);
    }
    GameplayManager* gm = nullptr;
};

}  // namespace

TEST_F(RegistryTest, WakeSetsTheMenuPhaseAndInstallsTheRun) {
    // Both flags get the opposite of what is expected, so the checks pass only if waking writes
    // them. The fixture's manager is registered already, and the newer one must take its place.
    GameplayManager::MainMenu = false;
    GameplayManager::EndGame = true;
    GameplayManager* fresh = MakeManager(Mode::Canon);
    EXPECT_EQ(GameplayManager::Instance.Get(), fresh);
    EXPECT_TRUE(GameplayManager::MainMenu);
    EXPECT_FALSE(GameplayManager::EndGame);
    EXPECT_EQ(Stridewell::IRunContext::Current(), fresh);
    EXPECT_EQ(fresh->currentPoint(), -1);
    EXPECT_TRUE(fresh->modules().empty());  // a cannon scene builds no track
}

TEST_F(RegistryTest, PlayersAreRegisteredOnceAndRemovedSafely) {
    Fighter* a = MakeFighter({0, 0, 0});
    Fighter* b = MakeFighter({1, 0, 0});
    gm->AddPlayer(a);
    gm->AddPlayer(b);
    gm->AddPlayer(a);
    ASSERT_EQ(gm->playersList.size(), 2u);
    EXPECT_EQ(gm->players.Count(), 2);
    // Removing a fighter that was never added, or removing one twice, must change nothing; b has
    // to remain in both the list and the claim table.
    gm->RemovePlayer(MakeFighter({5, 0, 0}));  // never registered
    gm->RemovePlayer(a);
    gm->RemovePlayer(a);
    ASSERT_EQ(gm->playersList.size(), 1u);
    EXPECT_EQ(gm->playersList[0], b);
    EXPECT_FALSE(gm->players.ContainsKey(a));
    EXPECT_TRUE(gm->players.ContainsKey(b));

    // A fighter dropped from the players can be registered as an enemy, and the enemy list ignores
    // a second add in the same way.
    gm->AddEnemy(a);
    gm->AddEnemy(a);
    EXPECT_EQ(gm->enemiesList.size(), 1u);
    gm->RemoveEnemy(b);
    gm->RemoveEnemy(a);
    EXPECT_TRUE(gm->enemiesList.empty());
}

TEST_F(RegistryTest, ClaimTableWalksInInsertionOrderAndRefillsTheFreedSlot) {
    ClaimTable table;
    Fighter* f[4] = {MakeFighter({0, 0, 0}), MakeFighter({0, 0, 0}), MakeFighter({0, 0, 0}), MakeFighter({0, 0, 0})};
    for (int i = 0; i < 3; ++i) table.Add(f[i]);
    EXPECT_TRUE(table.SetClaimer(f[1], f[3]));
    EXPECT_FALSE(table.SetClaimer(f[3], f[0]));  // not a key: nothing written
    EXPECT_EQ(table.ClaimerOf(f[1]), f[3]);
    // Removing the middle entry frees its slot and the next add fills it, so the walk gives f[0],
    // f[3], f[2] instead of putting f[3] at the end. The old claim on that slot must not pass to
    // the new entry.
    table.Remove(f[1]);
    table.Add(f[3]);
    std::vector<Stridewell::Controller*> order;
    for (const ClaimTable::Entry& e : table) {
        order.push_back(e.player);
        EXPECT_EQ(e.claimer, nullptr);  // a new entry starts unclaimed
    }
    EXPECT_EQ(order, (std::vector<Stridewell::Controller*>{f[0], f[3], f[2]}));
}

TEST_F(RegistryTest, ClosestSearchesFilterByStateAndKeepTheEarlierOnTies) {
    Fighter* idle = MakeFighter({1, 0, 0}, State::Idle);
    Fighter* farEnemy = MakeFighter({0, 0, 6}, State::Attack_2);
    // Two fighters exactly 3 units away on opposite sides, nearer than the one at 6. Only the
    // order in which they were added can decide between them.
    Fighter* tieFirst = MakeFighter({3, 0, 0}, State::Attack_2);
    Fighter* tieSecond = MakeFighter({-3, 0, 0}, State::Attack_2);
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), nullptr);
    for (Fighter* e : {idle, farEnemy, tieFirst, tieSecond}) gm->AddEnemy(e);
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), tieFirst);  // the idle one is nearer but not fighting
    tieFirst->gameObject()->SetActive(false);
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), tieFirst);  // active flags are not looked at

    EXPECT_EQ(gm->GetClosestPlayer({0, 0, 0}), nullptr);
    Fighter* p1 = MakeFighter({0, 2, 0}, State::Attack_1);
    Fighter* p2 = MakeFighter({0, -2, 0}, State::Run);
    gm->AddPlayer(p1);
    gm->AddPlayer(p2);
    EXPECT_EQ(gm->GetClosestPlayer({0, 0, 0}), p1);  // any state, 3D distance, earlier on a tie
    // Seen from y = -1, p2 is 1 unit away and p1 is 3, so the tie is broken by distance and the
    // later entry wins.
    EXPECT_EQ(gm->GetClosestPlayer({0, -1, 0}), p2);
}

// A battle asks for the closest opponent once per member and frame: the opponents are read once a
// frame, but a listing or a removal is seen at once, and moves and state changes by the next frame.
TEST_F(RegistryTest, ClosestEnemySeesTheListAtOnceAndMovesByTheNextFrame) {
    Fighter* a = MakeFighter({4, 0, 0}, State::Attack_2);
    Fighter* b = MakeFighter({0, 0, 8}, State::Attack_2);
    gm->AddEnemy(a);
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), a);
    gm->AddEnemy(b);
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 9}), b);  // listed this frame, after the list was read
    gm->RemoveEnemy(b);
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 9}), a);  // gone at once, never handed out dead
    Fighter* c = MakeFighter({0, 0, 20}, State::Attack_2);
    gm->RemoveEnemy(a);
    gm->AddEnemy(c);  // the list as long as before
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), c);
    gm->RemoveEnemy(c);
    gm->AddEnemy(a);

    gm->AddEnemy(b);
    b->transform()->SetPosition({0, 0, 1});
    b->state = State::Attack_2;
    Step();
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), b);
    b->state = State::GoToCastle;
    Step();
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), a);  // no longer fighting
    a->state = State::Idle;
    Step();
    EXPECT_EQ(gm->GetClosestEnemy({0, 0, 0}), nullptr);
}

TEST_F(RegistryTest, PlayersInRadiusStopAtTheDamageCountAndExcludeTheRim) {
    // Members at x = 0, 0.5, 1, 1.5, 2 and 3, listed in that order.
    for (int i = 0; i < 5; ++i) gm->AddPlayer(MakeFighter({static_cast<float>(i) * 0.5f, 0, 0}));
    gm->AddPlayer(MakeFighter({3, 0, 0}));
    const struct {
        float x;  // centre (x, 0, 0)
        float radius;
        int totalDamage;
        std::vector<size_t> expected;  // indices into playersList
    } cases[] = {
        {0.0f, 3.0f, 2, {0, 1}},
        {0.0f, 3.0f, 0, {0, 1, 2, 3, 4}},  // the one at 3 is on the rim
        {0.0f, 3.0f, -1, {0, 1, 2, 3, 4}},
        {0.0f, 3.0f, 9, {0, 1, 2, 3, 4}},
        // The first listed members out of reach: no limit still means everyone in range.
        {3.0f, 2.2f, 0, {2, 3, 4, 5}},
        {3.0f, 2.2f, -1, {2, 3, 4, 5}},
        {3.0f, 2.2f, 2, {2, 3}},
        {9.0f, 1.0f, 0, {}},
    };
    for (const auto& c : cases) {
        const auto hit = gm->GetAllPlayerInRadius({c.x, 0, 0}, c.radius, c.totalDamage);
        std::vector<Stridewell::Controller*> expected;
        for (size_t i : c.expected) expected.push_back(gm->playersList[i]);
        EXPECT_EQ(hit, expected) << "centre x " << c.x << ", radius " << c.radius << ", totalDamage " << c.totalDamage;
    }
}

TEST_F(RegistryTest, CameraAnchorsFollowOnlyRunningMembers) {
    EXPECT_FALSE(gm->GetPosXCamera().has_value());
    // Places fighters at z = 8, 11 and 14. The camera's x is expected in the middle of the three,
    // (-2 + 1 + 4) / 3 = 1, and its z at the rearmost, 8.
    for (float x : {-2.0f, 1.0f, 4.0f}) gm->AddPlayer(MakeFighter({x, 0, 10 + x}));
    // Far off on both axes but not running; if it were counted, both anchors would shift.
    gm->AddPlayer(MakeFighter({-30, 0, -30}, State::Attack_1));
    ASSERT_TRUE(gm->GetPosXCamera().has_value());
    EXPECT_FLOAT_EQ(*gm->GetPosXCamera(), 1.0f);
    EXPECT_FLOAT_EQ(*gm->GetPosZCamera(), 8.0f);
    // With nobody left in the Run state there is no anchor, and both queries answer with an empty
    // optional instead of a default position.
    gm->SetPlayerState(State::Attack_2);
    EXPECT_FALSE(gm->GetPosXCamera().has_value());
    EXPECT_FALSE(gm->GetPosZCamera().has_value());
}

TEST_F(RegistryTest, SetPlayerStateWritesOnlyActiveMembers) {
    Fighter* a = MakeFighter({0, 0, 0});
    Fighter* b = MakeFighter({1, 0, 0});
    gm->AddPlayer(a);
    gm->AddPlayer(b);
    // The switched-off fighter keeps its state but also its place in the list, so being skipped is
    // not the same as being removed.
    b->gameObject()->SetActive(false);
    gm->SetPlayerState(State::Attack_2);
    EXPECT_EQ(a->state, State::Attack_2);
    EXPECT_EQ(b->state, State::Run);
    EXPECT_EQ(gm->playersList.size(), 2u);
}

TEST_F(RegistryTest, CannonRunIsWonByTheLastEnemyAndEndsOnce) {
    Fighter* enemy = MakeFighter({0, 0, 5}, State::CanonMode);
    gm->AddEnemy(enemy);
    gm->CheckWin();
    EXPECT_TRUE(screens.ends.empty());  // an enemy is still registered
    gm->RemoveEnemy(enemy);
    gm->CheckWin();
    // The second call finds the run already over and must not report another end.
    gm->CheckWin();
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    EXPECT_EQ(screens.ends[0].reward, 450);
    EXPECT_TRUE(GameplayManager::EndGame);
    // No player was ever registered, yet no loss is reported, because the end of the run is
    // settled by the win.
    gm->CheckLose();
    EXPECT_EQ(screens.ends.size(), 1u);  // the run already ended
}
