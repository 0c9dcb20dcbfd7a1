/*
 * Derives attack and defence numbers from a level by one shared formula that differs only in its
 * constant.
 */
#include "game/data/StatFormulas.h"

#include <cmath>

namespace rookmarch::managers::stats {

int RoundHalfEven(float x) {
    // Not std::nearbyint: that one follows the current rounding mode, which a library may change.
    const float lower = std::floor(x);
    // floor also goes down for negatives: -0.5 gives lower -1 and diff 0.5, and as -1 is odd the
    // result is 0.
    const float diff = x - lower;
    float r;
    if (diff > 0.5f) r = lower + 1.0f;
    else if (diff < 0.5f) r = lower;
    else r = (std::fmod(lower, 2.0f) == 0.0f) ? lower : lower + 1.0f;
    return static_cast<int>(r);
}

// Level 3 with 1.5: 1.2 rounds to 1, and 2.5 rounds to 2.
int Scaled(int level, float constant) {
    const float scaled = static_cast<float>(level) * 0.4f;
    const float sum = static_cast<float>(RoundHalfEven(scaled)) + constant;
    return RoundHalfEven(sum);
}

int AttackHero(int attackLevel) { return Scaled(attackLevel, 1.5f); }
int DefendHero(int defendLevel) { return Scaled(defendLevel, 25.0f); }
int AttackEnemies(int levelCrept) { return Scaled(levelCrept, 1.0f); }
int DefendEnemies(int levelCrept) { return Scaled(levelCrept, 20.0f); }
int AttackBoss(int levelBoss) { return Scaled(levelBoss, 10.0f); }
int DefendBoss(int levelBoss) { return Scaled(levelBoss, 300.0f); }

}  // namespace rookmarch::managers::stats
