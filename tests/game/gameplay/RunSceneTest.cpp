// The shipped "gameplay" scene played headless with a scripted finger.
#include "RunSceneFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "game/data/Utils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

using engine::GameObject;
using engine::Vec3;
using rookmarch::managers::GameplayManager;
using Stridewell::PlayerController;
using Stridewell::State;

namespace {

// Turns a config path into a name that can be compared with a game object's:
// "templates/modules/module_jump_gap.json" gives "module_jump_gap".
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A trigger volume tagged "Obstacle" across part of the track.
GameObject* MakeObstacle(const Vec3& centre, const Vec3& size) {
    GameObject* go = GameObject::Create("TestObstacle");
    go->SetTag("Obstacle");
    go->transform()->SetPosition(centre);
    auto* box = go->AddComponent<engine::BoxCollider>();
    // Full extents, not half: Touches halves the same figures, so a test that uses both must hand
    // them the same centre and size.
    box->size = size;
    box->isTrigger = true;
    return go;
}

// Does a member's capsule (radius 0.35) reach into the box, give or take `margin`?
bool Touches(const PlayerController* p, const Vec3& centre, const Vec3& size, float margin) {
    // Height is ignored and the capsule is treated as a square of half-width 0.35, so near a
    // corner of the box this says yes slightly before a round capsule would reach it. A negative
    // margin asks for a real overlap, a positive one also accepts a near miss.
    const Vec3 d = p->transform()->position() - centre;
    return std::fabs(d.x) < size.x / 2 + 0.35f + margin && std::fabs(d.z) < size.z / 2 + 0.35f + margin;
}

}  // namespace

// Loads each row of the level table in turn and walks its modules along z, carrying the far edge
// of one forward as the near edge expected of the next.
TEST_F(RunSceneTest, TrackOfEveryRowIsItsModulesInOrderEndingInACastle) {
    const rookmarch::util::GameConfig& config = *data->gameConfig;
    for (int level = 0; level < static_cast<int>(data->rawLevels().size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        const std::vector<int>& ids = data->levelConfigs()[static_cast<size_t>(level)];
        const auto& modules = gm->modules();
        ASSERT_EQ(modules.size(), ids.size());
        // Near edge of the first module, the same for every level. As the length is measured from
        // a module's centre to its edge, a first module of length 16.5 is centred at -41.75 + 16.5
        // = -25.25.
        float expectedStart = -41.75f;
        for (size_t i = 0; i < ids.size(); ++i) {
            const bool last = i + 1 == ids.size();
            // The last id of a row indexes the castle list and the ids before it the track list,
            // so the same number names different modules depending on its place.
            const auto& list = last ? config.moduleCastles : config.modules;
            EXPECT_EQ(modules[i]->gameObject()->name(), Stem(list[static_cast<size_t>(ids[i])].path));
            const Vec3 p = modules[i]->transform()->position();
            EXPECT_FLOAT_EQ(p.x, 0.0f);
            EXPECT_FLOAT_EQ(p.y, 0.0f);
            EXPECT_NEAR(modules[i]->GetMinZ(), expectedStart, 1e-3f);  // each starts where the last ended
            // Centre plus length is the far edge: -25.25 + 16.5 = -8.75, where the second module
            // has to begin.
            expectedStart = p.z + modules[i]->length;
        }
        EXPECT_EQ(gm->castleArea, castle);
    }
    // The worked row: [1, 4, 1, 0 | castle 0], every track module 16.5 long, the keep 18.
    Load(2);
    // Neighbouring track modules are 16.5 + 16.5 = 33 apart; the keep's centre is 16.5 + 18 = 34.5
    // past the last of them, 73.75 + 34.5 = 108.25.
    const float centres[] = {-25.25f, 7.75f, 40.75f, 73.75f, 108.25f};
    ASSERT_EQ(gm->modules().size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(gm->modules()[static_cast<size_t>(i)]->transform()->position().z, centres[i], 1e-3f);
}

// Follows every character's state frame by frame and demands that each change from idle has a
// crowd member close by, and that the crowd's size matches the count of such changes on that same
// frame.
TEST_F(RunSceneTest, RecruitingGrowsTheCrowdByExactlyTheRecruitsBrushed) {
    Load(0);
    const std::vector<PlayerController*> all = Characters();
    std::map<PlayerController*, State> before;
    for (PlayerController* p : all) before[p] = p->state;
    Step();  // the starting members register on their first frame
    const size_t starters = gm->playersList.size();
    ASSERT_EQ(starters, 6u);
    Press();
    int recruited = 0;
    for (int frame = 0; frame < 420; ++frame) {
        Step();
        for (PlayerController* p : all) {
            // Passes over those who started out running and those still idle. Storing the new
            // state in the map further down makes each recruit count once.
            if (before[p] != State::Idle || p->state == State::Idle) continue;
            // Just recruited: some running member of the crowd is within reach of its join volume.
            bool brushed = false;
            for (Stridewell::Controller* m : gm->playersList) {
                // The recruit is in the list itself by now, and its zero distance to itself would
                // always pass as a brush.
                if (m == p) continue;
                const Vec3 d = m->transform()->position() - p->transform()->position();
                brushed = brushed || std::hypot(d.x, d.z) < 1.3f;
            }
            EXPECT_TRUE(brushed) << p->gameObject()->name() << " joined at frame " << frame << " with nobody near";
            EXPECT_EQ(p->state, State::Run);
            before[p] = p->state;
            ++recruited;
        }
        // Checked after each frame, so a recruit registered late, registered twice or paired with
        // a lost member fails at the frame where it happens.
        ASSERT_EQ(gm->playersList.size(), starters + static_cast<size_t>(recruited)) << "frame " << frame;
    }
    EXPECT_GE(recruited, 4);
    const auto& player = data->gameConfig->playerTexture;
    const auto& idle = data->gameConfig->idleTexture;
    for (PlayerController* p : all) {
        // Three signs of membership have to agree for each character: its key in the players map,
        // its running state and the texture on its body.
        const bool registered = gm->players.ContainsKey(p);
        EXPECT_EQ(registered, p->state == State::Run);
        engine::Renderer* body = p->meshRenderer.Get();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->material()->GetTexture(rookmarch::util::Utils::SHADER_BASE_MAP),
                  registered ? player : idle);
    }
}

// Brackets the wall's real reach between two sizes: whoever is seen inside the smaller must die,
// whoever never enters the larger must live, and those in between may do either.
TEST_F(RunSceneTest, ObstacleKillsExactlyTheMembersThatTouchIt) {
    Load(0);
    const Vec3 centre{-3.0f, 1.0f, -39.0f}, size{4.0f, 2.0f, 0.6f};  // the left half of the lane
    GameObject* wall = MakeObstacle(centre, size);
    Step();
    // A copy, because the dead leave the manager's own list and still have to be judged at the
    // end.
    const std::vector<Stridewell::Controller*> crowd = gm->playersList;
    ASSERT_EQ(crowd.size(), 6u);
    std::set<const Stridewell::Controller*> touched, grazed;
    Press();
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        for (const Stridewell::Controller* c : crowd) {
            // A dead member is switched off and no longer sampled, so its last position seen is
            // from before the fatal frame. The wider margin below leaves room for that frame's
            // run.
            if (!c->gameObject()->activeSelf()) continue;
            const auto* p = static_cast<const PlayerController*>(c);
            // With this wall the inner reach in x is 2 + 0.35 - 0.05 = 2.3 from its centre at -3,
            // so x below -0.7 counts as touching; the outer reach is 2.55, up to x = -0.45.
            if (Touches(p, centre, size, -0.05f)) touched.insert(c);
            if (Touches(p, centre, size, 0.2f)) grazed.insert(c);
        }
    }
    int dead = 0;
    for (const Stridewell::Controller* c : crowd) {
        const bool died = c->death;
        dead += died;
        EXPECT_EQ(died, !c->gameObject()->activeSelf());
        if (touched.count(c)) {
            EXPECT_TRUE(died) << c->gameObject()->name() << " went through the wall";
        }
        if (!grazed.count(c)) {
            EXPECT_FALSE(died) << c->gameObject()->name() << " died far from the wall";
        }
        EXPECT_EQ(gm->players.ContainsKey(c), !died);
    }
    EXPECT_GT(dead, 0);
    // The wall spans x from -5 to -1 only, so part of the crowd has to get by on the right.
    EXPECT_LT(dead, static_cast<int>(crowd.size()));
    EXPECT_TRUE(wall->activeSelf());  // it kills; it does not break
    EXPECT_FALSE(GameplayManager::EndGame);
}

TEST_F(RunSceneTest, WhileBoostingAnObstacleBreaksAndKillsNobody) {
    Load(0);
    const Vec3 centre{0.0f, 1.0f, -38.0f}, size{10.0f, 2.0f, 0.6f};  // the whole lane
    GameObject* wall = MakeObstacle(centre, size);
    Step();
    ASSERT_EQ(gm->playersList.size(), 6u);
    // Set directly, so the test needs no boost gate on the way to the wall.
    gm->isBoosting = true;
    Press();
    Step(90);
    EXPECT_FALSE(wall->activeSelf());
    for (const PlayerController* p : Characters()) EXPECT_FALSE(p->death) << p->gameObject()->name();
    EXPECT_GE(gm->playersList.size(), 6u);  // the run swept up recruits on the way, and lost nobody
    for (const Stridewell::Controller* c : gm->playersList) {
        EXPECT_FALSE(c->death);
        EXPECT_GT(c->transform()->position().z, centre.z + 1.0f);  // through the spot
    }
}

// Watches the crowd from the press until every member is past the gap, stopping at the first loss.
TEST_F(RunSceneTest, JumpPadCarriesTheCrowdOverItsGap) {
    Load(3);  // [recruits_open, jump_gap, ...]
    const rookmarch::controller::TileMap* gap = gm->modules()[1];
    ASSERT_EQ(gap->gameObject()->name(), "module_jump_gap");
    const float gapEnd = gap->transform()->position().z + 2.0f;
    Press();
    size_t most = 0;
    float highest = 0.0f;
    bool across = false;
    for (int frame = 0; frame < 1500 && !across; ++frame) {
        Step();
        most = std::max(most, gm->playersList.size());
        // Compared with the largest size so far rather than the starting size, since recruits may
        // have joined before the loss.
        if (gm->playersList.size() < most) {
            // Each dead member is reported without stopping, to show where all of them fell; FAIL
            // then leaves the test.
            for (PlayerController* p : Characters())
                if (p->death) ADD_FAILURE() << p->gameObject()->name() << " lost at frame " << frame << " at " << p->transform()->position().x << "," << p->transform()->position().y << "," << p->transform()->position().z;
            FAIL();
        }
        // Starts true on each frame and is cleared by a single straggler, so the loop ends only
        // when the whole crowd is over.
        across = true;
        for (const Stridewell::Controller* c : gm->playersList) {
            highest = std::max(highest, c->transform()->position().y);
            across = across && c->transform()->position().z > gapEnd + 1.0f;
        }
    }
    EXPECT_TRUE(across);
    EXPECT_GT(highest, 1.0f);  // they flew
    for (const Stridewell::Controller* c : gm->playersList) EXPECT_GT(c->transform()->position().y, -0.3f);
}

TEST_F(RunSceneTest, KeyIsCountedOnceAndNeverPastThree) {
    Load(0);
    Press();
    // The crowd registers on its first frame, and the list has to be filled before its front is
    // read below.
    Step(5);
    // One count below the cap and one at it: 0 becomes 1, while 3 stays 3. The screen is still
    // told once in both cases.
    for (int stored : {0, 3}) {
        SCOPED_TRACE("keys stored " + std::to_string(stored));
        data->userData().CurrentKeys = stored;
        const Vec3 front = gm->playersList.front()->transform()->position();
        GameObject* key = engine::Instantiate(data->gameConfig->keyPrefab.Get(), {0.0f, 0.0f, front.z + 4.0f},
                                              engine::Quat(1, 0, 0, 0));
        const int updatesBefore = screens.keyUpdates;
        Step(60);
        EXPECT_FALSE(key->activeSelf());
        EXPECT_EQ(data->userData().CurrentKeys, std::min(3, stored + 1));
        EXPECT_EQ(screens.keyUpdates, updatesBefore + 1);
        // Looks in the saved record too, as a count changed only in memory would pass the check
        // above.
        EXPECT_NE(engine::Prefs::Instance().GetString("USER_DATA").find("\"CurrentKeys\":" + std::to_string(std::min(3, stored + 1))),
                  std::string::npos);
    }
}

TEST_F(RunSceneTest, ProgressFillStartsAtZeroNeverShrinksAndReachesOneAtTheCastleFoot) {
    Load(0);
    const float foot = castle->DownPosition()->position().z;
    castle->inCastle = true;  // no battle: the crowd runs on to the castle's foot
    Press();
    // Below any real progress, so the first frame's 0 passes the comparison.
    float last = -1.0f;
    bool atFoot = false;
    for (int frame = 0; frame < 1500 && !atFoot; ++frame) {
        Step();
        if (frame == 0) {
            ASSERT_FALSE(screens.fills.empty());
            EXPECT_FLOAT_EQ(screens.fills.front(), 0.0f);
            EXPECT_FLOAT_EQ(gm->process(), 0.0f);
        }
        ASSERT_GE(gm->process(), last) << "frame " << frame;
        last = gm->process();
        // The window is 0.4 m wide in all; at 60 frames a second a runner would have to exceed 24
        // m/s to step over it.
        atFoot = std::fabs(gm->playersList.front()->transform()->position().z - foot) < 0.2f;
    }
    ASSERT_TRUE(atFoot);
    EXPECT_GT(gm->process(), 0.995f);
    EXPECT_GT(screens.fills.back(), 0.995f);
    EXPECT_EQ(gm->currentPoint(), static_cast<int>(gm->modules().size()) - 1);
}

// Blocks the whole lane in the second module and checks the single loss report along with the
// statistics kept for the run.
TEST_F(RunSceneTest, LosingTheLastMemberEndsTheRunAsALossOnce) {
    // Clears the run statistics first, so the loss time and points read at the end belong to this
    // run alone.
    data->runtimeData().Refesh();
    Load(0);
    const float start = engine::Time::time();
    const rookmarch::controller::TileMap* second = gm->modules()[1];
    MakeObstacle({0.0f, 1.0f, second->GetMinZ() + 3.0f}, {12.0f, 3.0f, 1.0f});
    Press();
    float endedAt = -1.0f;
    // Runs the full 15 seconds even after the loss, so that a second report would show up in the
    // count.
    for (int frame = 0; frame < 900; ++frame) {
        Step();
        // The negative start value marks "not ended yet" and keeps the time of the first frame
        // only.
        if (GameplayManager::EndGame && endedAt < 0.0f) endedAt = engine::Time::time();
    }
    ASSERT_GT(endedAt, 0.0f);
    ASSERT_EQ(screens.ends.size(), 1u);
    EXPECT_FALSE(screens.ends[0].isWin);
    EXPECT_EQ(screens.ends[0].reward, 50);
    EXPECT_TRUE(gm->playersList.empty());
    EXPECT_EQ(gm->currentPoint(), 1);
    const auto& stats = data->runtimeData();
    // The tolerance is just over one frame of 1/60 s, about 0.0167.
    EXPECT_NEAR(stats.timeLose, endedAt - start, 0.02f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(stats.point[static_cast<size_t>(i)], i == 1 ? 1 : 0) << i;
    EXPECT_FALSE(castle->started);
    EXPECT_EQ(data->userData().CurrentCountEnemies, 0);  // lost before the castle: nothing stored
}

// However the last members leave the crowd other than by dying (switched off, destroyed), the
// run is decided: a loss, once. Leaving the scene in the middle of a run decides nothing.
TEST_F(RunSceneTest, CrowdLeavingOtherThanByDeathLosesTheRunOnce) {
    const struct {
        const char* name;
        void (*leave)(PlayerController*);
    } ways[] = {
        {"switched off", [](PlayerController* p) { p->gameObject()->SetActive(false); }},
        {"destroyed", [](PlayerController* p) { engine::Destroy(p->gameObject()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The recorded reports outlive a scene load, so each way of leaving starts from an empty
        // list.
        screens.ends.clear();
        Load(0);
        Press();
        Step(30);
        std::vector<PlayerController*> crowd;
        // Copied out first, because leaving changes the manager's list while the members are being
        // removed.
        for (Stridewell::Controller* c : gm->playersList) crowd.push_back(c->AsPlayerController());
        ASSERT_GE(crowd.size(), 2u);
        for (size_t i = 0; i + 1 < crowd.size(); ++i) way.leave(crowd[i]);
        Step();
        EXPECT_FALSE(GameplayManager::EndGame);  // one is left
        way.leave(crowd.back());
        Step();
        EXPECT_TRUE(GameplayManager::EndGame);
        ASSERT_EQ(screens.ends.size(), 1u);
        EXPECT_FALSE(screens.ends[0].isWin);
        Step(30);
        EXPECT_EQ(screens.ends.size(), 1u);
        // Lifts the finger so that the next round's press is a new touch.
        Release();
    }

    // A scene unloaded mid-run: nothing is lost, stored or shown.
    screens.ends.clear();
    data->runtimeData().Refesh();
    Load(0);
    Press();
    Step(30);
    // Taken in mid-run and compared after the unload, which shows that leaving the scene wrote
    // nothing to the saved record.
    const std::string record = engine::Prefs::Instance().GetString("USER_DATA");
    engine::Engine::Get().scenes().LoadSceneNow("demo");
    EXPECT_TRUE(screens.ends.empty());
    EXPECT_EQ(data->runtimeData().timeLose, 0.0f);
    EXPECT_EQ(engine::Prefs::Instance().GetString("USER_DATA"), record);
}
