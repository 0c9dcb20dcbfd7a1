// The castle finale on the shipped run scene, headless, with a scripted finger.
#include "OpponentsFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "game/opponents/KingController.h"

using engine::Vec3;
using rookmarch::controller::EnemyController;
using rookmarch::managers::GameplayManager;
using Stridewell::PlayerController;
using Stridewell::PlayerInput;
using Stridewell::State;

namespace {

// "name:type=value,..." of an analytics event line.
std::string Params(const nlohmann::ordered_json& line) {
    std::string s;
    for (const auto& p : line["params"]) {
        if (!s.empty()) s += ",";
        s += p["name"].get<std::string>() + ":" + p["type"].get<std::string>();
        if (p["type"] == "int") s += "=" + p["value"].dump();
    }
    return s;
}

}  // namespace

// A crowd far stronger than its garrison wins once, with the reward of its gold-income level and
// one "event_win"; the winner climbs, the others cheer, the king jumps out and lands.
TEST_F(OpponentsTest, StrongCrowdWinsOnceAndTheWinnerClimbsWhileTheKingJumpsOut) {
    data->runtimeData().Refesh();
    data->userData().Attack = 100;  // 42 a hit: every castle enemy (armor 20) falls to one
    data->userData().Defend = 100;
    data->userData().GoldIncrease = 2;
    Load(0);
    const float start = engine::Time::time();
    CrowdAtTheCastle();
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 200));
    const int garrison = data->GetCurrentEnemiesCount();
    EXPECT_EQ(garrison, data->GetCurrentLevelBossConfig().front().sum_crept);
    EXPECT_FALSE(PlayerInput::canControl);
    for (Stridewell::Controller* c : gm->playersList) EXPECT_EQ(c->state, State::Attack_2);
    Step();
    EXPECT_EQ(GarrisonAlive(), garrison);
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 1200));
    const float endedAt = engine::Time::time();
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    EXPECT_EQ(screens.ends[0].reward, 150 * 2 + 450);
    EXPECT_EQ(GarrisonAlive(), 0);
    EXPECT_EQ(data->userData().CurrentCountEnemies, 0);  // the next level starts from its table

    // The winner is the first registered member; everyone else active cheers.
    PlayerController* winner = gm->playersList.front()->AsPlayerController();
    ASSERT_NE(winner, nullptr);
    EXPECT_EQ(winner->state, State::GoToCastle);
    EXPECT_EQ(winner->gameObject()->layer(), engine::Layers::NameToLayer("IgnoreCollision"));

    const std::vector<nlohmann::ordered_json> events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "event_win");
    EXPECT_EQ(Params(events[0]), "level_map:int=0,time_win:double,time_lose:double,point_map_die_0:int=1");
    EXPECT_NEAR(events[0]["params"][1]["value"].get<double>(), endedAt - start, 0.05);
    EXPECT_EQ(events[0]["params"][2]["value"].get<double>(), 0.0);

    engine::GameObject* king = castle->King();
    ASSERT_NE(king, nullptr);
    EXPECT_FALSE(king->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return winner->onCastle; }, 600));
    EXPECT_TRUE(king->activeSelf());
    EXPECT_NEAR(engine::math::Magnitude(winner->transform()->position() - castle->UpPosition()->position()), 0.0f, 1e-3f);
    int climbed = 0;
    for (Stridewell::Controller* c : gm->playersList) climbed += c->AsPlayerController()->onCastle;
    EXPECT_EQ(climbed, 1);

    // The king jumps off towards the crowd, lands below the wall and stands.
    auto* k = king->GetComponent<rookmarch::controller::KingController>();
    ASSERT_NE(k, nullptr);
    const Vec3 top = king->transform()->position();
    // It comes out beside the winner, never through its body.
    float nearest = 1e9f;
    ASSERT_TRUE(StepUntil(
        [&] {
            const Vec3 d = king->transform()->position() - winner->transform()->position();
            nearest = std::min(nearest, engine::math::Magnitude(Vec3(d.x, 0.0f, d.z)));
            return k->moveDir == Vec3(0.0f);
        },
        600));
    EXPECT_GE(nearest, rookmarch::controller::KingController::kClearOfWinner);
    const Vec3 landed = king->transform()->position();
    EXPECT_LT(landed.y, top.y - 2.0f);
    EXPECT_LT(landed.z, top.z);
    Step(10);  // the last of its speed runs out
    const Vec3 standing = king->transform()->position();
    Step(60);
    EXPECT_LT(engine::math::Magnitude(king->transform()->position() - standing), 1e-3f);
    EXPECT_EQ(k->armor, 200);  // never hurt, never registered
    EXPECT_FALSE(gm->players.ContainsKey(k));

    Step(120);
    EXPECT_EQ(screens.ends.size(), 1u);
    EXPECT_EQ(AnalyticsEvents().size(), 1u);
}

// A crowd far weaker than its garrison loses once, paying 50 and reporting nothing; the
// survivors are what the next attempt meets. That attempt, won, reports the lost one's time and
// the module where the crowd fell, and leaves the next level its full garrison.
TEST_F(OpponentsTest, WeakCrowdLosesOnceAndTheNextAttemptMeetsOnlyTheSurvivors) {
    data->runtimeData().Refesh();
    data->userData().CurrentCountEnemies = 40;
    data->userData().Attack = 10;  // 6 a hit: a member fells an enemy or so before it falls
    Load(0);
    const float start = engine::Time::time();
    CrowdAtTheCastle();
    Press();
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 3000));
    const float lostAfter = engine::Time::time() - start;
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_FALSE(screens.ends[0].isWin);
    EXPECT_EQ(screens.ends[0].reward, 50);
    const int survivors = GarrisonAlive();
    EXPECT_GT(survivors, 0);
    EXPECT_LT(survivors, 40);
    EXPECT_EQ(data->userData().CurrentCountEnemies, survivors);
    EXPECT_NE(engine::Prefs::Instance().GetString("USER_DATA").find("\"CurrentCountEnemies\":" + std::to_string(survivors)),
              std::string::npos);
    EXPECT_TRUE(AnalyticsEvents().empty());
    Step(120);
    EXPECT_EQ(screens.ends.size(), 1u);

    // The next attempt of the same session: only the survivors stand in the castle.
    Release();
    data->userData().Attack = 100;
    data->userData().Defend = 100;
    Load(0);
    const float secondStart = engine::Time::time();
    CrowdAtTheCastle();
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 200));
    Step();
    EXPECT_EQ(static_cast<int>(castle->enemies.size()), survivors);
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 1500));
    ASSERT_EQ(screens.ends.size(), 2u);
    EXPECT_TRUE(screens.ends[1].isWin);
    EXPECT_EQ(screens.ends[1].reward, 450);
    EXPECT_EQ(data->userData().CurrentCountEnemies, 0);
    const std::vector<nlohmann::ordered_json> events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 1u);
    // Lost in the castle, the third module: flag 2, so N = 3.
    EXPECT_EQ(Params(events[0]), "level_map:int=0,time_win:double,time_lose:double,point_map_die_3:int=1");
    EXPECT_NEAR(events[0]["params"][1]["value"].get<double>(), engine::Time::time() - secondStart, 0.05);
    EXPECT_NEAR(events[0]["params"][2]["value"].get<double>(), lostAfter, 0.05);
}

// The garrison count a lost attempt stored is read again by a new start of the app.
TEST_F(OpponentsTest, GarrisonLeftByALostAttemptSurvivesARestart) {
    data->userData().CurrentCountEnemies = 40;
    data->userData().Attack = 10;
    Load(0);
    CrowdAtTheCastle();
    Press();
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 3000));
    const int survivors = GarrisonAlive();
    ASSERT_GT(survivors, 0);
    ASSERT_LT(survivors, 40);
    Release();
    RestartApp();
    EXPECT_EQ(data->userData().CurrentCountEnemies, survivors);
    Load(0);
    CrowdAtTheCastle();
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 200));
    EXPECT_EQ(static_cast<int>(castle->enemies.size()), survivors);
}

// The gate opens for a second before the garrison comes out; every member touching the trigger
// after the first changes nothing.
TEST_F(OpponentsTest, BattleStartsOnceASecondAfterTheCrowdArrives) {
    Load(0);
    CrowdAtTheCastle();
    const float gateZ = castle->castleGate->localPosition().z;
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->inCastle; }, 120));
    const float arrived = engine::Time::time();
    EXPECT_FALSE(castle->started);
    EXPECT_FALSE(gm->CanEndGame);
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 120));
    EXPECT_NEAR(engine::Time::time() - arrived, 1.0f, 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(castle->castleGate->localPosition().z, -1.5f);
    EXPECT_NE(gateZ, -1.5f);
    EXPECT_TRUE(gm->CanEndGame);
    const size_t spawned = castle->enemies.size();
    Step(120);  // the rest of the crowd walks through the trigger too
    EXPECT_EQ(castle->enemies.size(), spawned);
}

// Enemies beyond the garrison spots stand on random spots; the first ones take them in order.
TEST_F(OpponentsTest, GarrisonTakesItsSpotsInOrderAndDoublesUpPastTheLast) {
    data->userData().CurrentCountEnemies = 5;
    Load(0);
    castle->spawnPositions.resize(3);
    CrowdAtTheCastle();
    PlayerInput::canControl = false;  // nobody walks in: the battle is started by hand
    castle->StartBattle();
    ASSERT_EQ(castle->enemies.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const Vec3 p = castle->enemies[i]->transform()->position();
        bool onSomeSpot = false;
        for (size_t s = 0; s < 3; ++s) onSomeSpot = onSomeSpot || engine::math::Magnitude(p - castle->spawnPositions[s]->position()) < 1e-4f;
        EXPECT_TRUE(onSomeSpot) << i;
        if (i < 3) {
            EXPECT_LT(engine::math::Magnitude(p - castle->spawnPositions[i]->position()), 1e-4f) << i;
        }
        EXPECT_EQ(castle->enemies[i]->GetComponent<EnemyController>()->state, State::Attack_2);
    }
}

// Four win effects start 0.2 s apart; the win sounds all at once, muted while sound is off.
TEST_F(OpponentsTest, WinEffectsShowOneAfterAnotherAndTheFanfareFollowsTheSoundSetting) {
    Load(0);
    const size_t effects = castle->winEffects.size();
    ASSERT_GE(effects, 4u);  // enough fireworks to fill the sky
    ASSERT_FALSE(castle->winSounds.empty());
    for (const auto& fx : castle->winEffects) EXPECT_FALSE(fx->gameObject()->activeSelf());
    engine::Prefs::Instance().SetInt("SOUND", 0);
    castle->PlayEffectWin();
    EXPECT_TRUE(castle->winEffects[0]->gameObject()->activeSelf());
    EXPECT_FALSE(castle->winEffects[1]->gameObject()->activeSelf());
    for (const auto& s : castle->winSounds) EXPECT_EQ(s->volume, 0.0f);
    for (size_t shown = 2; shown <= effects; ++shown) {
        Step(12);  // 0.2 s
        for (size_t i = 0; i < effects; ++i)
            EXPECT_EQ(castle->winEffects[i]->gameObject()->activeSelf(), i < shown) << shown << " " << i;
    }
    engine::Prefs::Instance().SetInt("SOUND", 1);
    castle->PlayEffectWin();
    for (const auto& s : castle->winSounds) EXPECT_EQ(s->volume, 1.0f);
}

// Track enemies the crowd ran past are not part of the finale: killing the garrison still wins.
TEST_F(OpponentsTest, TrackEnemiesLeftBehindDoNotHoldUpTheWin) {
    data->userData().Attack = 100;
    data->userData().Defend = 100;
    Load(2);  // its second module is the enemy camp
    Step();
    const std::vector<Stridewell::Controller*> camp = gm->enemiesList;
    ASSERT_FALSE(camp.empty());
    for (Stridewell::Controller* e : camp) ASSERT_EQ(e->state, State::Attack_1);
    CrowdAtTheCastle();  // past the camp without meeting it
    Press();
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 1500));
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
    for (Stridewell::Controller* e : camp) EXPECT_FALSE(e->death);  // still standing in their camp
}

// A member left far behind the battle against a wall across its way can never fight; once the
// members that could have fallen, it does not keep the lost run going: the run ends as a loss,
// once, while it still stands behind its wall.
TEST_F(OpponentsTest, MemberStrandedBehindAWallDoesNotHoldUpALostBattle) {
    data->userData().CurrentCountEnemies = 40;
    data->userData().Attack = 10;
    Load(0);
    CrowdAtTheCastle();
    PlayerController* straggler = gm->playersList.back()->AsPlayerController();
    const Vec3 back = castle->transform()->position() + Vec3(0.0f, 0.05f, -40.0f);
    Teleport(straggler->gameObject(), back);
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition(back + Vec3(0.0f, 1.0f, 1.0f));
    wall->AddComponent<engine::BoxCollider>()->size = {8.0f, 3.0f, 0.5f};
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 200));
    EXPECT_EQ(straggler->state, State::Attack_2);
    EXPECT_FALSE(straggler->stranded());
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 4000)) << "the stranded member held the run";
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_FALSE(screens.ends[0].isWin);
    EXPECT_EQ(gm->playersList, std::vector<Stridewell::Controller*>{straggler});
    EXPECT_FALSE(straggler->death);
    EXPECT_TRUE(straggler->stranded());
    EXPECT_LT(straggler->transform()->position().z, back.z + 1.0f);  // never got past its wall
    EXPECT_EQ(data->userData().CurrentCountEnemies, GarrisonAlive());
    Step(120);
    EXPECT_EQ(screens.ends.size(), 1u);
}

// Walking up to the garrison, however far, is not being stranded: a strong crowd sent into the
// battle from far back wins it.
TEST_F(OpponentsTest, MembersWalkingUpFromFarBackStillFightAndWin) {
    data->userData().Attack = 100;
    data->userData().Defend = 100;
    Load(0);
    CrowdAtTheCastle();
    std::vector<Stridewell::Controller*> crowd = gm->playersList;
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 200));
    // All but one go back far along the track once the battle has started.
    for (size_t i = 1; i < crowd.size(); ++i)
        Teleport(crowd[i]->gameObject(), castle->transform()->position() + Vec3(0.0f, 0.05f, -60.0f - float(i)));
    Teleport(crowd[0]->gameObject(), castle->transform()->position() + Vec3(0.0f, 0.05f, -70.0f));
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 3000));
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_TRUE(screens.ends[0].isWin);
}

// After a win the king jumps out of both castles and lands where no cheering member stands: from
// the moment he comes out until he stands, he is never among them nor on their heads.
TEST_F(OpponentsTest, TheKingsJumpStaysClearOfTheCheeringCrowd) {
    for (const int level : {0, 4}) {  // the keep, and the fortress with its boss
        SCOPED_TRACE("level " + std::to_string(level));
        data->userData().Attack = 100;
        data->userData().Defend = 100;
        data->userData().CurrentBossArmor = 0;
        data->userData().CurrentCountEnemies = 0;
        Load(level);
        // The keep's level is run from its start, so the whole crowd it recruits cheers at the
        // foot of the wall; the fortress's track is not safe for a straight run.
        if (level != 0) CrowdAtTheCastle();
        Press();
        ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 4000));
        ASSERT_TRUE(screens.ends.back().isWin);
        engine::GameObject* king = castle->King();
        ASSERT_NE(king, nullptr);
        ASSERT_TRUE(StepUntil([&] { return king->activeSelf(); }, 900));
        auto* k = king->GetComponent<rookmarch::controller::KingController>();
        // Wherever the battle left them: the cheering members stand in two files along the king's
        // way out, from the foot of the wall back, so no landing spot on the ground is free.
        const Vec3 from = king->transform()->position();
        const float foot = castle->UpPosition()->position().z - 1.2f;
        int row = 0;
        for (Stridewell::Controller* c : gm->playersList) {
            if (c->AsPlayerController()->onCastle) continue;
            Teleport(c->gameObject(), {from.x + (row % 2 == 0 ? -0.45f : 0.45f), 0.05f, foot - 1.1f * static_cast<float>(row / 2)});
            ++row;
        }
        const auto clear = [&] {
            const Vec3 at = king->transform()->position();
            for (const Stridewell::Controller* c : gm->playersList) {
                const PlayerController* p = c->AsPlayerController();
                if (!p || p->onCastle || !c->gameObject()->activeInHierarchy()) continue;
                const Vec3 d = at - c->transform()->position();
                const bool apart = engine::math::Magnitude(Vec3(d.x, 0.0f, d.z)) >= 0.8f;  // two bodies
                const bool above = d.y >= 2.0f;                                             // over their heads
                if (!apart && !above) {
                    ADD_FAILURE() << "the king at (" << at.x << ", " << at.y << ", " << at.z << ") is among the crowd at ("
                                  << c->transform()->position().x << ", " << c->transform()->position().z << ")";
                    return false;
                }
            }
            return true;
        };
        int frames = 0;
        while (k->moveDir != Vec3(0.0f) && frames < 600 && clear()) Step(), ++frames;
        ASSERT_EQ(k->moveDir, Vec3(0.0f)) << "the king never landed";
        Step(60);
        EXPECT_TRUE(clear());
        Release();
    }
}
