#pragma once

// Combat numbers from progression. All arithmetic is 32-bit float and every rounding sends an
// exact half to the even neighbour, so the numbers match on every device.
namespace rookmarch::managers::stats {

// Nearest integer; an exact half goes to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
int RoundHalfEven(float x);

// R(R(level * 0.4) + constant): the shape shared by every formula below.
int Scaled(int level, float constant);

int AttackHero(int attackLevel);    // R(R(Attack * 0.4) + 1.5): crowd damage, always even
int DefendHero(int defendLevel);    // R(R(Defend * 0.4) + 25): crowd armor
int AttackEnemies(int levelCrept);  // R(R(lv * 0.4) + 1)
int DefendEnemies(int levelCrept);  // R(R(lv * 0.4) + 20)
int AttackBoss(int levelBoss);      // R(R(lv * 0.4) + 10)
int DefendBoss(int levelBoss);      // R(R(lv * 0.4) + 300): the boss's maximum armor

}  // namespace rookmarch::managers::stats
