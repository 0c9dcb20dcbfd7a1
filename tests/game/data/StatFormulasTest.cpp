/*
 * Checks the level-to-stat formulas at three depths: the rounding they rest on, a table of literal
 * values, and sweeps over whole ranges of levels. The sweeps recompute the scaled level with
 * RoundHalfEven itself, so they tie the formulas to that rounding, while the rounding cases and
 * the table tie both to fixed numbers. No DataManager object is made; its getters are called as
 * static functions.
 */
#include "game/data/DataManager.h"
#include "game/data/StatFormulas.h"

#include <gtest/gtest.h>

using rookmarch::managers::DataManager;
namespace stats = rookmarch::managers::stats;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case { float x; int expected; };
    const Case cases[] = {
        {0.5f, 0},  {1.5f, 2},  {2.5f, 2},   {3.5f, 4},   {4.5f, 4},   {11.5f, 12}, {12.5f, 12},
        {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-2.6f, -3}, {7.0f, 7},
        {0.0f, 0},  {-0.2f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(stats::RoundHalfEven(c.x), c.expected) << c.x;
}

TEST(StatFormulas, TableOfTheFirstLevels) {
    struct Row { int level, attackHero, defendHero, attackEnemies, defendEnemies, attackBoss, defendBoss; };
    const Row rows[] = {
        {0, 2, 25, 1, 20, 10, 300},    {1, 2, 25, 1, 20, 10, 300},   {2, 2, 26, 2, 21, 11, 301},
        {3, 2, 26, 2, 21, 11, 301},    {4, 4, 27, 3, 22, 12, 302},   {5, 4, 27, 3, 22, 12, 302},
        {7, 4, 28, 4, 23, 13, 303},    {9, 6, 29, 5, 24, 14, 304},   {12, 6, 30, 6, 25, 15, 305},
        {15, 8, 31, 7, 26, 16, 306},   {25, 12, 35, 11, 30, 20, 310}, {100, 42, 65, 41, 60, 50, 340},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(stats::AttackHero(r.level), r.attackHero);
        EXPECT_EQ(stats::DefendHero(r.level), r.defendHero);
        // Enemy and boss values go through DataManager's getters here, while the last sweep calls
        // the stats functions directly, so both entry points are held to the same numbers.
        EXPECT_EQ(DataManager::GetAttackEnemies(r.level), r.attackEnemies);
        EXPECT_EQ(DataManager::GetDefendEnemies(r.level), r.defendEnemies);
        EXPECT_EQ(DataManager::GetAttackBoss(r.level), r.attackBoss);
        EXPECT_EQ(DataManager::GetDefendBoss(r.level), r.defendBoss);
    }
}

// The hero's +1.5 always lands on a half: crowd members hit for an even amount at every level.
TEST(StatFormulas, HeroAttackIsAlwaysEvenAndFollowsTheInnerRounding) {
    for (int lv = 0; lv <= 500; ++lv) {
        const int inner = stats::RoundHalfEven(static_cast<float>(lv) * 0.4f);
        // Adding 1.5 to an integer lands on a half, which goes to the even neighbour. Level 5
        // scales to 2, and 3.5 becomes 4 (+2); level 7 scales to 2.8, rounds to 3, and 4.5 becomes
        // 4 (+1).
        const int expected = inner + (inner % 2 == 0 ? 2 : 1);
        ASSERT_EQ(stats::AttackHero(lv), expected) << lv;
        ASSERT_EQ(stats::AttackHero(lv) % 2, 0) << lv;
    }
}

// Level x 0.4 never meets a half, so every other formula is R(lv x 0.4) plus its constant.
TEST(StatFormulas, OtherFormulasAddTheirConstantToTheScaledLevel) {
    // Starts below zero so that rounding of negative products is covered too: level -3 gives -1.2,
    // which rounds to -1.
    for (int lv = -10; lv <= 500; ++lv) {
        const int inner = stats::RoundHalfEven(static_cast<float>(lv) * 0.4f);
        ASSERT_EQ(stats::DefendHero(lv), inner + 25) << lv;
        ASSERT_EQ(stats::AttackEnemies(lv), inner + 1) << lv;
        ASSERT_EQ(stats::DefendEnemies(lv), inner + 20) << lv;
        ASSERT_EQ(stats::AttackBoss(lv), inner + 10) << lv;
        ASSERT_EQ(stats::DefendBoss(lv), inner + 300) << lv;
    }
}
