// The boss of a boss level on the shipped run scene: armor kept across attempts and restarts,
// strikes that reach at most their number of members, missiles that land on their victims.
#include "OpponentsFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "game/characters/CharacterAnimator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/effects/ObjectPool.h"
#include "game/opponents/MissileFire.h"

#include <typeindex>

using engine::Vec3;
using rookmarch::controller::BossController;
using rookmarch::managers::DataManager;
using rookmarch::managers::GameplayManager;
using Stridewell::Controller;
using Stridewell::State;

namespace {

constexpr int kBrute = 4;  // boss row 0 (hammer) at strength 0, in the fortress
constexpr int kMage = 9;   // boss row 1 (magic) at strength 5, in the keep

std::vector<int> Armors(const std::vector<Controller*>& crowd) {
    std::vector<int> out;
    for (const Controller* c : crowd) out.push_back(c->armor);
    return out;
}

}  // namespace

class BossTest : public OpponentsTest {
protected:
    // The level's crowd registered and set down by the castle, the boss placed and loaded.
    BossController* LoadBoss(int level) {
        Load(level);
        if (HasFatalFailure()) return nullptr;
        CrowdAtTheCastle();
        Step();
        BossController* boss = Boss();
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // A spot on the ground short of the castle's trigger, where nothing starts the battle.
    Vec3 Outside() const {
        const Vec3 trigger = castle->transform()->position();
        return {trigger.x, 0.05f, trigger.z - 8.0f};
    }
    // Sets the registered members down around `centre`, at the given offsets, in registration order.
    void Arrange(const Vec3& centre, const std::vector<Vec3>& offsets) {
        for (size_t i = 0; i < offsets.size() && i < gm->playersList.size(); ++i)
            Teleport(gm->playersList[i]->gameObject(), centre + offsets[i]);
    }
};

TEST_F(BossTest, ArmorLeftByALostAttemptCarriesOverToTheNextAttemptAndARestart) {
    BossController* boss = LoadBoss(kBrute);
    ASSERT_NE(boss, nullptr);
    const int full = DataManager::GetDefendBoss(data->GetCurrentLevelBossConfig().front().level_boss);
    EXPECT_EQ(boss->maxArmor, full);
    EXPECT_EQ(boss->armor, full);  // a first attempt starts whole
    EXPECT_EQ(boss->damage, DataManager::GetAttackBoss(data->GetCurrentLevelBossConfig().front().level_boss));
    EXPECT_EQ(data->userData().CurrentBossArmor, full);
    EXPECT_FALSE(boss->canvasbar->activeSelf());
    Press();
    ASSERT_TRUE(StepUntil([&] { return castle->started; }, 200));
    EXPECT_EQ(boss->state, State::Attack_2);  // the boss fights from the arrival on
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 4000));
    ASSERT_EQ(screens.ends.size(), 1u);
    ASSERT_FALSE(screens.ends[0].isWin);  // six fresh members do not fell a boss
    const int left = boss->armor;
    EXPECT_LT(left, full);
    EXPECT_GT(left, 0);
    EXPECT_EQ(data->userData().CurrentBossArmor, left);
    EXPECT_EQ(data->userData().CurrentCountEnemies, 1);  // the boss still stands

    // The next attempt of the session starts from what was left, the bar showing it.
    Release();
    boss = LoadBoss(kBrute);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->armor, left);
    EXPECT_FLOAT_EQ(boss->healthBar->fillAmount, static_cast<float>(left) / static_cast<float>(full));
    EXPECT_EQ(boss->healthText->text, std::to_string(left));

    // So does a new start of the app.
    RestartApp();
    EXPECT_EQ(data->userData().CurrentBossArmor, left);
    boss = LoadBoss(kBrute);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->armor, left);

    // Felled, it stores 0: the next boss level meets its own full armor.
    data->userData().Attack = 100;
    data->userData().Defend = 100;
    for (Controller* c : gm->playersList) c->AsPlayerController()->UpdateStats();
    Press();
    ASSERT_TRUE(StepUntil([&] { return GameplayManager::EndGame; }, 3000));
    ASSERT_TRUE(screens.ends.back().isWin);
    EXPECT_TRUE(boss->death);
    EXPECT_EQ(data->userData().CurrentBossArmor, 0);
    Release();
    boss = LoadBoss(9);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->armor, DataManager::GetDefendBoss(data->GetCurrentLevelBossConfig().front().level_boss));
}

// The bar shows a hit at once and a lighter drain behind the fill runs down to it smoothly after a
// moment: it never jumps, never shows less than the fill, and a bar shown afresh has no drain.
TEST_F(BossTest, TheBarDrainsSmoothlyDownToTheFillAfterEachHit) {
    BossController* boss = LoadBoss(kBrute);
    ASSERT_NE(boss, nullptr);
    boss->canvasbar->SetActive(true);
    engine::Transform* drainAt = boss->canvasbar->transform()->Find("Panel/Drain");
    ASSERT_NE(drainAt, nullptr);
    const engine::UiImage* drain = drainAt->gameObject()->GetComponent<engine::UiImage>();
    const engine::UiImage* fill = boss->healthBar.Get();
    ASSERT_NE(drain, nullptr);
    Step();
    EXPECT_FLOAT_EQ(drain->fillAmount, fill->fillAmount);  // whole: nothing to drain

    const float before = fill->fillAmount;
    boss->ReceiveDamage(boss->maxArmor / 4);
    const float after = fill->fillAmount;
    EXPECT_NEAR(after, before - 0.25f, 0.01f);  // the fill shows the hit at once
    float last = drain->fillAmount;
    int frames = 0;
    bool moved = false;
    while (drain->fillAmount > after && frames < 180) {
        Step();
        ++frames;
        EXPECT_GE(drain->fillAmount, after);
        EXPECT_LE(drain->fillAmount, last);
        EXPECT_LT(last - drain->fillAmount, 0.02f) << "the drain jumped at frame " << frames;
        if (frames <= 10) {
            EXPECT_FLOAT_EQ(drain->fillAmount, before) << "no hold after the hit";
        }
        moved = moved || drain->fillAmount < last;
        last = drain->fillAmount;
    }
    EXPECT_TRUE(moved);
    EXPECT_FLOAT_EQ(drain->fillAmount, after) << "still draining after " << frames << " frames";
    EXPECT_GT(frames, 20);   // it took its time...
    EXPECT_LT(frames, 120);  // ...but not long

    // Hidden and shown again, as a new attempt shows it, the bar starts without a drain.
    boss->ReceiveDamage(boss->maxArmor / 4);
    boss->canvasbar->SetActive(false);
    boss->canvasbar->SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(drain->fillAmount, fill->fillAmount);
}

TEST_F(BossTest, HammerStrikeHurtsAtMostItsNumberOfMembersInsideItsRadius) {
    BossController* boss = LoadBoss(kBrute);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->bossType, BossController::BossType::Hammer);
    ASSERT_EQ(gm->playersList.size(), 6u);
    const float r = boss->radiusDamage;
    const Vec3 at = Outside();
    // Target, three more inside, one exactly on the edge, one outside; on the ground plane.
    Arrange(at, {{0, 0, 0}, {r * 0.5f, 0, 0}, {-r * 0.5f, 0, 0}, {0, 0, r * 0.9f}, {r, 0, 0}, {0, 0, -r * 1.5f}});
    boss->target = gm->playersList[0]->AsPlayerController();
    const std::vector<Controller*> crowd = gm->playersList;
    struct Case { int totalDamage; std::vector<bool> hit; };
    const Case cases[] = {
        {3, {true, true, true, false, false, false}},  // the first three in registration order
        {2, {true, true, false, false, false, false}},
        {0, {true, true, true, true, false, false}},   // no limit: everyone strictly inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("totalDamage " + std::to_string(c.totalDamage));
        boss->totalDamage = c.totalDamage;
        for (Controller* m : crowd) m->armor = 100;
        const std::vector<int> before = Armors(crowd);
        boss->OnAttackEvent();
        const std::vector<int> after = Armors(crowd);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i] - after[i], c.hit[i] ? boss->damage : 0) << "member " << i;
    }
}

// In the battle itself the hits come from the attack clip's impact event, one strike at a time.
TEST_F(BossTest, StrikesOfTheBattleComeFromTheAttackClipAndNeverHurtMoreThanTheirNumber) {
    BossController* boss = LoadBoss(kBrute);
    ASSERT_NE(boss, nullptr);
    Press();
    int strikes = 0;
    std::vector<Controller*> crowd = gm->playersList;
    for (int frame = 0; frame < 1200 && !GameplayManager::EndGame; ++frame) {
        const std::vector<int> before = Armors(crowd);
        Step();
        int hurt = 0;
        for (size_t i = 0; i < crowd.size(); ++i) hurt += crowd[i]->armor < before[i];
        EXPECT_LE(hurt, boss->totalDamage) << "frame " << frame;
        if (hurt > 0) {
            ++strikes;
            EXPECT_TRUE(boss->Character->CharacterAnim()->isAttacking);
        }
    }
    EXPECT_GE(strikes, 2);
}

TEST_F(BossTest, MissilesHitTheMembersChosenAtLaunchWhereverTheyRanAndComeBackToThePool) {
    BossController* boss = LoadBoss(kMage);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->bossType, BossController::BossType::Magic);
    ASSERT_GE(gm->playersList.size(), 5u);
    ObjectPool::Clear();
    const float r = boss->radiusDamage;
    const Vec3 at = Outside();
    // Target, two more inside the strike, one that will run far from its missile, one outside.
    Arrange(at, {{0, 0, 0}, {r * 0.5f, 0, 0}, {-r * 0.5f, 0, 0}, {0, 0, r * 0.6f}, {0, 0, -r * 1.5f}});
    boss->target = gm->playersList[0]->AsPlayerController();
    boss->totalDamage = 4;
    const std::vector<Controller*> crowd(gm->playersList.begin(), gm->playersList.begin() + 5);
    const std::vector<int> before = Armors(crowd);
    engine::Prefs::Instance().SetInt("SOUND", 0);
    boss->OnAttackEvent();
    std::vector<MissileFire*> missiles;
    for (engine::GameObject* root : engine::Engine::Get().scenes().activeScene()->GetRootGameObjects())
        root->GetComponentsInChildren<MissileFire>(missiles, true);
    ASSERT_EQ(missiles.size(), 4u);
    for (MissileFire* m : missiles) {
        EXPECT_TRUE(m->gameObject()->activeSelf());
        for (const auto& a : m->audios) EXPECT_EQ(a->volume, 0.0f);  // sound is off
        EXPECT_GT(m->BlastRadius(), 0.5f);
    }
    EXPECT_EQ(Armors(crowd), before);  // nothing lands at once
    Teleport(crowd[3]->gameObject(), at + Vec3(0, 0, r * 0.6f + missiles[0]->BlastRadius() + 2.0f));
    Step(29);
    EXPECT_EQ(Armors(crowd), before);  // still in the air
    Step(2);
    const std::vector<int> after = Armors(crowd);
    // The one that ran is hit all the same: the missile was meant for it.
    const bool hit[] = {true, true, true, true, false};
    for (size_t i = 0; i < crowd.size(); ++i) EXPECT_EQ(before[i] - after[i], hit[i] ? boss->damage : 0) << "member " << i;
    for (MissileFire* m : missiles) EXPECT_TRUE(m->explositionFx->gameObject()->activeSelf());

    // Two seconds after launch they are back in the pool, and the next strike takes them from there.
    Step(92);
    EXPECT_EQ(ObjectPool::Count(std::type_index(typeid(MissileFire))), 4);
    for (MissileFire* m : missiles) EXPECT_FALSE(m->gameObject()->activeSelf());
    engine::Prefs::Instance().SetInt("SOUND", 1);
    boss->totalDamage = 2;
    boss->OnAttackEvent();
    EXPECT_EQ(ObjectPool::Count(std::type_index(typeid(MissileFire))), 2);
    int flying = 0;
    for (MissileFire* m : missiles) {
        if (!m->gameObject()->activeSelf()) continue;
        ++flying;
        EXPECT_FALSE(m->explositionFx->gameObject()->activeSelf());  // a clean start
        for (const auto& a : m->audios) EXPECT_EQ(a->volume, 1.0f);
    }
    EXPECT_EQ(flying, 2);

    // A boss felled while its missiles fly does no harm with them.
    const std::vector<int> beforeDeath = Armors(crowd);
    boss->ReceiveDamage(boss->armor + 50);
    EXPECT_TRUE(boss->death);
    EXPECT_EQ(boss->armor, 0);
    Step(40);
    EXPECT_EQ(Armors(crowd), beforeDeath);
    EXPECT_EQ(data->userData().CurrentBossArmor, 0);
}
