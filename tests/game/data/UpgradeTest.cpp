/*
 * Drives the attack, defence and gold-income upgrades of a DataManager built by the fixture and
 * checks all they touch: the user data, the callbacks, the analytics lines and the stored save.
 * The flag passed to each upgrade is true for a free one, which skips the gold but still raises
 * the level and the next price. The returned bool does not report the purchase: it follows whether
 * a sword or shield index is set, so a paid upgrade can succeed and still return false.
 */
#include "DataTestFixture.h"

#include "game/data/UserDataJson.h"

using namespace rookmarch::managers;

TEST_F(DataTest, UnaffordablePaidUpgradeChangesAndLogsNothing) {
    DataManager* dm = Make();
    int stat = 0;
    dm->UpdateStatCallback.AddListener([&] { ++stat; });
    // A fresh UserData cannot pay the first price of 150.
    EXPECT_FALSE(dm->CanUpgradeAtk());
    EXPECT_FALSE(dm->UpgradeAttack(false));
    EXPECT_FALSE(dm->UpgradeDefend(false));
    EXPECT_FALSE(dm->UpgradeGold(false));
    EXPECT_EQ(dm->userData(), UserData{});
    EXPECT_EQ(stat, 0);
    EXPECT_TRUE(analytics->lines.empty());
    // A refused purchase must not write a save either, so the key is still absent.
    EXPECT_FALSE(Prefs().HasKey("USER_DATA"));
}

TEST_F(DataTest, PaidAttackUpgrade) {
    DataManager* dm = Make();
    dm->userData().Gold = 150;
    dm->userData().CurrentLevel = 2;
    std::vector<std::string> order;
    // Both listeners append to one list, so the comparison below pins their order as well as their
    // values: the balance left by the purchase, 150 - 150 = 0, is announced before the stats.
    dm->UpdateGoldCallback.AddListener([&](int g) { order.push_back("gold " + std::to_string(g)); });
    dm->UpdateStatCallback.AddListener([&] { order.push_back("stat " + std::to_string(dm->GetAttackHero())); });
    EXPECT_TRUE(dm->CanUpgradeAtk());
    EXPECT_TRUE(dm->UpgradeAttack(false));
    const UserData& u = dm->userData();
    EXPECT_EQ(u.Gold, 0);
    EXPECT_EQ(u.Attack, 1);
    EXPECT_EQ(u.AttackRequired, 300);
    EXPECT_EQ(u.SwordIndex, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"gold 0", "stat 2"}));
    EXPECT_EQ(analytics->lines, (std::vector<std::string>{"event_gold(level_map=2,out_upgrade_attack=150)"}));
    // Compared with the data as it stands after the call, so a save written before the last field
    // changed would fail here.
    EXPECT_EQ(Stored(), UserDataToJson(u));
}

TEST_F(DataTest, FreeUpgradesNeverCheckGoldAndLogTheVideo) {
    DataManager* dm = Make();
    dm->userData().Gold = 0;
    int goldCalls = 0;
    dm->UpdateGoldCallback.AddListener([&](int) { ++goldCalls; });
    EXPECT_TRUE(dm->UpgradeAttack(true));
    EXPECT_TRUE(dm->UpgradeDefend(true));
    EXPECT_TRUE(dm->UpgradeGold(true));
    const UserData& u = dm->userData();
    EXPECT_EQ(u.Gold, 0);
    EXPECT_EQ(goldCalls, 0);
    EXPECT_EQ(u.Attack, 1);
    EXPECT_EQ(u.AttackRequired, 300);
    EXPECT_EQ(u.Defend, 1);
    EXPECT_EQ(u.DefendRequired, 300);
    EXPECT_EQ(u.GoldIncrease, 1);
    EXPECT_EQ(u.GoldRequired, 300);
    // A free upgrade logs a count of 1 under event_open_ads, where a paid one logs the price under
    // event_gold.
    EXPECT_EQ(analytics->lines,
              (std::vector<std::string>{"event_open_ads(level_map=0,upgrade_attack=1)",
                                        "event_open_ads(level_map=0,upgrade_defense=1)",
                                        "event_open_ads(level_map=0,upgrade_gold=1)"}));
    EXPECT_EQ(Stored(), UserDataToJson(u));
}

TEST_F(DataTest, PaidDefenceAndGoldIncomeLogTheirPrice) {
    DataManager* dm = Make();
    dm->userData().Gold = 1000;
    int stat = 0;
    dm->UpdateStatCallback.AddListener([&] { ++stat; });
    EXPECT_FALSE(dm->UpgradeGold(false));  // follows the sword, not the purchase
    // Gold income changes no hero stat, so it leaves the stat callback alone.
    EXPECT_EQ(stat, 0);
    EXPECT_EQ(dm->userData().GoldIncrease, 1);
    EXPECT_EQ(dm->userData().GoldRequired, 300);
    EXPECT_TRUE(dm->UpgradeDefend(false));
    EXPECT_EQ(stat, 1);
    EXPECT_EQ(dm->userData().ShieldIndex, 0);
    EXPECT_EQ(dm->userData().SwordIndex, -1);
    // Two first-step prices are gone: 1000 - 150 - 150 = 700. Each kind of upgrade keeps its own
    // price.
    EXPECT_EQ(dm->userData().Gold, 700);
    EXPECT_EQ(analytics->lines, (std::vector<std::string>{"event_gold(level_map=0,out_upgrade_gold=150)",
                                                          "event_gold(level_map=0,out_upgrade_defense=150)"}));
    // Free, so the 700 gold stays whole and covers the second gold-income price of 300 on the next
    // line.
    EXPECT_TRUE(dm->UpgradeAttack(true));
    EXPECT_TRUE(dm->UpgradeGold(false));  // now the sword is there
}

TEST_F(DataTest, PriceOfTheKthUpgradeIs150kAndKInARowCost75kk1) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        DataManager* dm = Make();
        const int start = 1000000;
        dm->userData().Gold = start;
        for (int k = 1; k <= 6; ++k) {
            const int price = kind == 0 ? dm->userData().AttackRequired
                            : kind == 1 ? dm->userData().DefendRequired
                                        : dm->userData().GoldRequired;
            EXPECT_EQ(price, 150 * k);
            if (kind == 0) dm->UpgradeAttack(false);
            if (kind == 1) dm->UpgradeDefend(false);
            if (kind == 2) dm->UpgradeGold(false);
            // The total is 150 x (1 + ... + k) = 75k(k + 1): after three upgrades 150 + 300 + 450
            // = 900 = 75 x 3 x 4. Six cost 3150, so the starting gold never runs short.
            EXPECT_EQ(start - dm->userData().Gold, 75 * k * (k + 1));
        }
    }
}

TEST_F(DataTest, FreeAndBoughtUpgradesShareOnePriceLadder) {
    DataManager* dm = Make();
    dm->userData().Gold = 10000;
    dm->UpgradeAttack(true);
    dm->UpgradeAttack(false);
    // The free upgrade moved the price from 150 to 300 without spending; the bought one paid that
    // 300 and moved it to 450.
    EXPECT_EQ(dm->userData().Gold, 10000 - 300);
    EXPECT_EQ(dm->userData().AttackRequired, 450);
}

TEST_F(DataTest, EquipmentEveryFiveUpgradesUpToTheLastTemplate) {
    DataManager* dm = Make();  // four swords, two shields
    std::vector<int> swords, shields;
    for (int i = 0; i < 16; ++i) {
        dm->UpgradeAttack(true);
        dm->UpgradeDefend(true);
        swords.push_back(dm->userData().SwordIndex);
        shields.push_back(dm->userData().ShieldIndex);
    }
    // The index is (upgrades - 1) / 5 in whole numbers, held at the last template: upgrade 1 gives
    // 0, upgrade 6 gives 1, upgrade 16 gives 3. With two shields the index stops at 1 from the
    // sixth upgrade on.
    EXPECT_EQ(swords, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(shields, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Ten more make 26 upgrades, where the uncapped index would be 5.
    for (int i = 0; i < 10; ++i) dm->UpgradeAttack(true);
    EXPECT_EQ(dm->userData().SwordIndex, 3);
}

TEST_F(DataTest, EmptyEquipmentListsShowNothing) {
    DataManager* dm = Make(kLevels, kBoss, "config_no_equipment.json");
    for (int i = 0; i < 7; ++i) {
        // False means only that there is nothing to show: the level still rises, as the Attack of
        // 7 below proves.
        EXPECT_FALSE(dm->UpgradeAttack(true));
        EXPECT_FALSE(dm->UpgradeDefend(true));
    }
    EXPECT_EQ(dm->userData().SwordIndex, -1);
    EXPECT_EQ(dm->userData().ShieldIndex, -1);
    EXPECT_EQ(dm->userData().Attack, 7);
}

TEST_F(DataTest, HeroStatsFollowTheUpgradeLevels) {
    DataManager* dm = Make();
    std::vector<int> attack;
    for (int lv = 0; lv <= 9; ++lv) {
        // The level is written straight into the user data, with no upgrade call, so the getter
        // has to work from the current field. Level 3 gives 2 and level 4 gives 4, because 1.6
        // rounds to 2 and 3.5 rounds to 4.
        dm->userData().Attack = lv;
        attack.push_back(dm->GetAttackHero());
    }
    EXPECT_EQ(attack, (std::vector<int>{2, 2, 2, 2, 4, 4, 4, 4, 4, 6}));
    dm->userData().Defend = 25;
    EXPECT_EQ(dm->GetDefendHero(), 35);
}

TEST_F(DataTest, StatSubscriberMayUnsubscribeDuringTheCall) {
    DataManager* dm = Make();
    int calls = 0;
    int h = 0;
    // The handle is declared beforehand and captured by reference, because its value is known only
    // once AddListener has returned. The first upgrade runs the listener, which removes itself;
    // the second finds it gone, so the count stays at 1.
    h = dm->UpdateStatCallback.AddListener([&] { ++calls; dm->UpdateStatCallback.RemoveListener(h); });
    dm->UpgradeAttack(true);
    dm->UpgradeAttack(true);
    EXPECT_EQ(calls, 1);
}
