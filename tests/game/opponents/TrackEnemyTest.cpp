// Track enemies on the shipped run scene: the camp trades its enemies for crowd members one for one.
#include "OpponentsFixture.h"

#include <map>

using engine::Vec3;
using rookmarch::controller::EnemyController;
using rookmarch::managers::GameplayManager;
using Stridewell::PlayerController;
using Stridewell::State;

TEST_F(OpponentsTest, TrackEnemyAndTheMemberItPicksDieTogether) {
    Load(2);  // [recruits, enemy camp, saws | castle]
    Step();
    std::vector<EnemyController*> camp;
    for (Stridewell::Controller* c : gm->enemiesList) camp.push_back(static_cast<EnemyController*>(c));
    ASSERT_EQ(camp.size(), 6u);
    const float campEnd = gm->modules()[1]->GetMinZ() + 2.0f * gm->modules()[1]->length;
    std::map<const EnemyController*, const PlayerController*> picked;
    std::map<const Stridewell::Controller*, bool> wasDead;
    int trades = 0;
    Press();
    for (int frame = 0; frame < 900; ++frame) {
        const std::vector<Stridewell::Controller*> crowd = gm->playersList;
        const size_t enemiesBefore = gm->enemiesList.size();
        Step();
        if (!gm->playersList.empty() && gm->playersList.front()->transform()->position().z > campEnd) break;
        for (EnemyController* e : camp) {
            if (e->target && picked[e] != e->target.Get()) {
                picked[e] = e->target.Get();
                // The claim is written and the member pulled into a charge at this enemy (unless
                // they met in the very frame of the pick and are gone already).
                if (!e->target->death) {
                    EXPECT_EQ(gm->players.ClaimerOf(e->target.Get()), e);
                    EXPECT_EQ(e->target->state, State::Attack_1);
                    EXPECT_EQ(e->target->target, e);
                }
            }
        }
        int enemiesDied = 0, membersDied = 0;
        for (EnemyController* e : camp) {
            if (!e->death || wasDead[e]) continue;
            wasDead[e] = true;
            ++enemiesDied;
            const PlayerController* m = picked[e];
            ASSERT_NE(m, nullptr) << "an enemy died without a target";
            EXPECT_TRUE(m->death) << "its member outlived the trade";
            EXPECT_LT(engine::math::SqrMagnitude(m->transform()->position() - e->transform()->position()), 1.5f);
            EXPECT_FALSE(gm->players.ContainsKey(m));
        }
        for (Stridewell::Controller* c : crowd)
            if (c->death && !wasDead[c]) {
                wasDead[c] = true;
                ++membersDied;
            }
        EXPECT_EQ(enemiesDied, membersDied) << "frame " << frame;
        EXPECT_EQ(gm->enemiesList.size(), enemiesBefore - static_cast<size_t>(enemiesDied));
        trades += enemiesDied;
    }
    EXPECT_GE(trades, 3);
    EXPECT_FALSE(GameplayManager::EndGame);  // the track's losses do not end a run that goes on
}
