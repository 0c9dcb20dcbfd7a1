#include "AnimTestUtil.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/PosePalette.h"
#include "engine/anim/PoseShare.h"
#include "engine/anim/SkeletonDescription.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>

#include <set>
#include <string>
#include <vector>

using namespace engine;

// Writes down the frame of every footstep its object's animator raises.
class FootProbe : public engine::Behaviour {
public:
    static inline int frame = 0;
    std::vector<int> steps;  // frame * 2, + 1 for the right foot
    void LeftFootStepEvent() { steps.push_back(frame * 2); }
    void RightFootStepEvent() { steps.push_back(frame * 2 + 1); }
};

ENGINE_REGISTER_COMPONENT(FootProbe, "tests.FootProbe", engine::Behaviour) {
    t.Method("LeftFootStepEvent", &FootProbe::LeftFootStepEvent);
    t.Method("RightFootStepEvent", &FootProbe::RightFootStepEvent);
}

namespace {

constexpr const char* kBody = "templates/characters/humanoid_body.json";
constexpr float kDt = 0.02f;

class PosePaletteTest : public AnimTest {
protected:
    void SetUp() override { Start(ROOKMARCH_SOURCE_DIR "/assets"); }

    GameObject* Spawn(Vec3 at, float yawDegrees, float speed) {
        GameObject* go = Instantiate(AssetDatabase::Get().LoadTemplate(kBody));
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(math::Euler(Vec3(0.0f, yawDegrees, 0.0f)));
        go->GetComponent<Animator>()->SetFloat("HorizontalSpeed", speed);
        return go;
    }

    static float MaxDifference(const Mat4& a, const Mat4& b) {
        float d = 0.0f;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) d = std::max(d, std::abs(a[c][r] - b[c][r]));
        return d;
    }
};

// The palette alone places every bone where the bone objects stand, running, swinging, turned
// and moved, for a crowd member (its bones kept posed here) and for an animator posing alone.
TEST_F(PosePaletteTest, PaletteTimesObjectMatrixIsEveryBonesWorldMatrix) {
    for (bool crowd : {true, false}) {
        SCOPED_TRACE(crowd ? "shared poses" : "posed alone");
        GameObject* a = Spawn(Vec3(3.0f, 0.5f, -2.0f), 40.0f, 1.0f);
        GameObject* b = Spawn(Vec3(-1.0f, 0.0f, 4.0f), -110.0f, 0.4f);
        for (GameObject* go : {a, b}) {
            auto* anim = go->GetComponent<Animator>();
            anim->sharePoses = crowd;
            Skeleton* skeleton = go->GetComponent<Skeleton>();
            for (int i = 0; i < skeleton->boneCount(); ++i) anim->KeepBonePosed(skeleton->bone(i));
        }
        a->GetComponent<Animator>()->SetBool("Attack", true);
        for (int frame = 0; frame < 40; ++frame) {
            Step(1, kDt);
            for (GameObject* go : {a, b}) {
                const Animator* anim = go->GetComponent<Animator>();
                Skeleton* skeleton = go->GetComponent<Skeleton>();
                const PoseView pose = anim->pose();
                ASSERT_EQ(pose.boneCount, skeleton->boneCount());
                ASSERT_NE(pose.bones, nullptr);
                const Mat4& toWorld = go->transform()->localToWorldMatrix();
                for (int i = 0; i < pose.boneCount; ++i)
                    EXPECT_LT(MaxDifference(toWorld * pose.bones[i], skeleton->bone(i)->localToWorldMatrix()), 1e-4f)
                        << go->name() << " bone " << skeleton->description->bones[i].name << " frame " << frame;
            }
        }
        engine::Destroy(a);
        engine::Destroy(b);
        Step(1, kDt);
    }
}

// A crowd member's bones stay still as objects until something reads them; then that bone is
// where the palette puts it, and the others still stay still.
TEST_F(PosePaletteTest, CrowdMembersPoseOnlyTheBoneObjectsSomethingReads) {
    GameObject* go = Spawn(Vec3(0.0f), 0.0f, 1.0f);
    auto* anim = go->GetComponent<Animator>();
    ASSERT_TRUE(anim->sharePoses) << "the fighter body is a crowd member";
    Skeleton* skeleton = go->GetComponent<Skeleton>();
    const SkeletonDescription& d = *skeleton->description;
    Step(20, kDt);
    auto atRest = [&](const char* bone) {
        const int i = d.Find(bone);
        return glm::length(skeleton->bone(i)->localRotation() - d.bones[i].rotation) < 1e-6f;
    };
    EXPECT_TRUE(atRest("LeftUpperLeg"));
    EXPECT_TRUE(atRest("RightLowerArm"));

    Transform* hand = anim->GetBoneTransform(HumanBodyBones::RightHand);
    ASSERT_NE(hand, nullptr);
    Mat4 palette;
    ASSERT_TRUE(anim->GetBoneMatrix(HumanBodyBones::RightHand, palette));
    EXPECT_LT(MaxDifference(hand->localToWorldMatrix(), palette), 1e-4f) << "posed as soon as it is asked for";
    for (int frame = 0; frame < 20; ++frame) {
        Step(1, kDt);
        ASSERT_TRUE(anim->GetBoneMatrix(HumanBodyBones::RightHand, palette));
        EXPECT_LT(MaxDifference(hand->localToWorldMatrix(), palette), 1e-4f) << "frame " << frame;
    }
    EXPECT_TRUE(atRest("RightLowerArm")) << "the hand alone is posed, under its parents at rest";
    EXPECT_TRUE(atRest("LeftUpperLeg"));

    Vec3 foot;
    ASSERT_TRUE(anim->GetBonePosition(HumanBodyBones::LeftFoot, foot));
    ASSERT_TRUE(anim->GetBoneMatrix(HumanBodyBones::LeftFoot, palette));
    EXPECT_LT(glm::length(foot - Vec3(palette[3])), 1e-5f);
    EXPECT_TRUE(atRest("LeftUpperLeg")) << "a foot's position comes from the palette, not its object";
}

TEST_F(PosePaletteTest, BoneNamesMapToTheSkeletonsOrder) {
    GameObject* go = Spawn(Vec3(0.0f), 0.0f, 0.0f);
    const Animator* anim = go->GetComponent<Animator>();
    const SkeletonDescription& d = *go->GetComponent<Skeleton>()->description;
    for (size_t i = 0; i < d.bones.size(); ++i) EXPECT_EQ(anim->BoneIndex(d.bones[i].name), static_cast<int>(i));
    EXPECT_EQ(anim->BoneIndex(""), -1);
    EXPECT_EQ(anim->BoneIndex("Tail"), -1);
}

// The store is what the renderer uploads: one palette a posed animator, a new version each frame,
// nothing stale for an animator that stopped.
TEST_F(PosePaletteTest, StoreHoldsThisFramesPalettesOnly) {
    GameObject* a = Spawn(Vec3(0.0f), 0.0f, 1.0f);
    GameObject* b = Spawn(Vec3(2.0f, 0.0f, 0.0f), 0.0f, 0.2f);
    Step(1, kDt);
    const PosePaletteStore& store = AnimationSystem::Palettes();
    const PoseView pa = a->GetComponent<Animator>()->pose();
    const PoseView pb = b->GetComponent<Animator>()->pose();
    EXPECT_NE(pa.paletteIndex, pb.paletteIndex);
    EXPECT_EQ(pa.bones, store.data() + store.FirstBone(pa.paletteIndex));
    EXPECT_EQ(store.matrixCount(), static_cast<size_t>(pa.boneCount + pb.boneCount));
    const uint64_t version = store.version();
    Step(1, kDt);
    EXPECT_NE(store.version(), version);

    b->GetComponent<Animator>()->SetEnabled(false);
    Step(1, kDt);
    EXPECT_TRUE(b->GetComponent<Animator>()->pose().empty());
    EXPECT_FALSE(a->GetComponent<Animator>()->pose().empty());
    EXPECT_EQ(store.paletteCount(), 1u);
}

// A crowd at its own phases: members in the same pose share a palette, members apart do not, and
// every member's footsteps fall on the frames of a twin that poses alone at the same phase.
TEST_F(PosePaletteTest, MembersShareSamePosesAndRaiseEventsAtTheirOwnTimes) {
    constexpr int kPhases = 6;
    std::vector<GameObject*> crowd, twins;
    for (int k = 0; k < kPhases + 2; ++k) {
        const float phase = static_cast<float>(k % kPhases) / kPhases;  // the last two repeat phases 0 and 1
        for (bool shared : {true, false}) {
            if (!shared && k >= kPhases) continue;
            GameObject* go = Spawn(Vec3(2.0f * static_cast<float>(k), 0.0f, shared ? 0.0f : 3.0f), 0.0f, 1.0f);
            go->AddComponent<FootProbe>();
            auto* anim = go->GetComponent<Animator>();
            anim->sharePoses = shared;
            anim->Play("Locomotion", 0, phase);
            (shared ? crowd : twins).push_back(go);
        }
    }
    const PosePaletteStore& store = AnimationSystem::Palettes();
    const PoseShare& share = AnimationSystem::Shared();
    auto paletteOf = [](GameObject* go) { return go->GetComponent<Animator>()->pose().paletteIndex; };
    for (int frame = 0; frame < 90; ++frame) {
        FootProbe::frame = frame;
        Step(1, kDt);
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(paletteOf(crowd[kPhases]), paletteOf(crowd[0])) << "same phase, same palette";
        EXPECT_EQ(paletteOf(crowd[kPhases + 1]), paletteOf(crowd[1]));
        std::set<uint32_t> apart;
        for (int k = 0; k < kPhases; ++k) apart.insert(paletteOf(crowd[k]));
        EXPECT_EQ(apart.size(), static_cast<size_t>(kPhases)) << "members at their own phases do not march in step";
        EXPECT_EQ(share.sampled, 2 * kPhases) << "one pose a phase for the crowd, one a twin";
        EXPECT_EQ(share.reused, 2);
        EXPECT_EQ(store.paletteCount(), static_cast<uint32_t>(2 * kPhases));
        for (int k = 0; k < kPhases; ++k) {
            // The shared pose is the twin's within the grid's half step (1/240 s of a run whose feet
            // swing at up to 6 m/s).
            Mat4 shared, alone;
            ASSERT_TRUE(crowd[k]->GetComponent<Animator>()->GetBoneMatrix(HumanBodyBones::LeftFoot, shared));
            ASSERT_TRUE(twins[k]->GetComponent<Animator>()->GetBoneMatrix(HumanBodyBones::LeftFoot, alone));
            const Vec3 offset = twins[k]->transform()->position() - crowd[k]->transform()->position();
            EXPECT_LT(glm::length(Vec3(alone[3]) - offset - Vec3(shared[3])), 0.03f) << "phase " << k;
        }
    }
    std::set<std::vector<int>> distinct;
    for (int k = 0; k < kPhases; ++k) {
        const auto& steps = crowd[k]->GetComponent<FootProbe>()->steps;
        EXPECT_GE(steps.size(), 5u);
        EXPECT_EQ(steps, twins[k]->GetComponent<FootProbe>()->steps) << "phase " << k;
        distinct.insert(steps);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kPhases));
    EXPECT_EQ(crowd[kPhases]->GetComponent<FootProbe>()->steps, crowd[0]->GetComponent<FootProbe>()->steps);
}

}  // namespace
// Fighters in one pose keeping different bones posed: each bone object still stands where the
// shared palette puts it, whichever fighter worked a bone's pose out first.
TEST_F(PosePaletteTest, FightersSharingAPaletteKeepingOtherBonesPoseEachWhereThePaletteHasIt) {
    const std::vector<std::vector<HumanBodyBones>> kept = {
        {HumanBodyBones::RightHand},
        {HumanBodyBones::RightHand, HumanBodyBones::RightLowerArm},
        {HumanBodyBones::RightLowerArm},
        {HumanBodyBones::RightHand},
    };
    std::vector<GameObject*> fighters;
    for (size_t i = 0; i < kept.size(); ++i) {
        GameObject* go = Spawn(Vec3(1.5f * static_cast<float>(i), 0.0f, 0.0f), 30.0f * static_cast<float>(i), 1.0f);
        for (HumanBodyBones b : kept[i]) go->GetComponent<Animator>()->GetBoneTransform(b);
        fighters.push_back(go);
    }
    for (int frame = 0; frame < 30; ++frame) {
        Step(1, kDt);
        SCOPED_TRACE("frame " + std::to_string(frame));
        const uint32_t palette = fighters[0]->GetComponent<Animator>()->pose().paletteIndex;
        for (size_t i = 0; i < fighters.size(); ++i) {
            const Animator* anim = fighters[i]->GetComponent<Animator>();
            EXPECT_EQ(anim->pose().paletteIndex, palette) << "one pose for all";
            for (HumanBodyBones b : kept[i]) {
                Mat4 world;
                ASSERT_TRUE(anim->GetBoneMatrix(b, world));
                EXPECT_LT(MaxDifference(anim->GetBoneTransform(b)->localToWorldMatrix(), world), 1e-4f)
                    << "fighter " << i << " bone " << HumanBoneName(b);
            }
        }
    }
}

// The frame's table of shared poses: what one frame put in is found that frame only, also after
// the table grew past what the frame began with (fighters enabled during the pass).
TEST(PoseShareTest, AFramesPosesAreFoundThatFrameOnlyThroughGrowth) {
    PoseShare share;
    auto key = [](uint32_t i) {
        PoseKey k;
        k.Push(i * 7919u);
        k.Push(i % 3u);
        return k;
    };
    share.BeginFrame(4);
    for (uint32_t i = 0; i < 700; ++i) {
        share.Insert(key(i), i + 1000);
        share.InsertBone(i, static_cast<int>(i % 17), static_cast<int>(i % 5) - 1, {Vec3(static_cast<float>(i)), Quat(1, 0, 0, 0)});
    }
    for (uint32_t i = 0; i < 700; ++i) {
        ASSERT_EQ(share.Find(key(i)), i + 1000) << i;
        const PoseShare::BoneLocal* local = share.FindBone(i, static_cast<int>(i % 17), static_cast<int>(i % 5) - 1);
        ASSERT_NE(local, nullptr) << i;
        EXPECT_EQ(local->position.x, static_cast<float>(i));
        EXPECT_EQ(share.FindBone(i, static_cast<int>(i % 17), static_cast<int>(i % 5)), nullptr) << "another anchor";
    }
    EXPECT_EQ(share.Find(key(700)), PoseShare::kNone);
    share.BeginFrame(4);
    for (uint32_t i = 0; i < 700; ++i) {
        ASSERT_EQ(share.Find(key(i)), PoseShare::kNone) << "last frame's pose " << i;
        ASSERT_EQ(share.FindBone(i, static_cast<int>(i % 17), static_cast<int>(i % 5) - 1), nullptr);
    }
    share.Insert(key(3), 1);
    EXPECT_EQ(share.Find(key(3)), 1u);
}


namespace {
// Wakes a waiting squad on its first footstep, in the middle of the animation pass.
class SquadWaker : public engine::Behaviour {
public:
    std::vector<GameObject*> squad;
    void LeftFootStepEvent() {
        for (GameObject* go : squad) go->SetActive(true);
        squad.clear();
    }
    void RightFootStepEvent() {}
};
}  // namespace

ENGINE_REGISTER_COMPONENT(SquadWaker, "tests.SquadWaker", engine::Behaviour) {
    t.Method("LeftFootStepEvent", &SquadWaker::LeftFootStepEvent);
    t.Method("RightFootStepEvent", &SquadWaker::RightFootStepEvent);
}

// Fighters enabled by an event during the pass pose in that same pass, far past the room the
// frame began with; every palette of the frame, theirs and the earlier ones, still places its bones.
TEST_F(PosePaletteTest, FightersEnabledMidPassPoseInThatPass) {
    GameObject* leader = Spawn(Vec3(0.0f), 0.0f, 1.0f);
    auto* waker = leader->AddComponent<SquadWaker>();
    std::vector<GameObject*> all = {leader};
    for (int i = 0; i < 300; ++i) {
        GameObject* go = Spawn(Vec3(0.5f * static_cast<float>(i % 20), 0.0f, 0.5f * static_cast<float>(i / 20)), 0.0f,
                               0.2f + 0.002f * static_cast<float>(i));
        go->GetComponent<Animator>()->GetBoneTransform(HumanBodyBones::RightHand);
        go->SetActive(false);
        waker->squad.push_back(go);
        all.push_back(go);
    }
    const PosePaletteStore& store = AnimationSystem::Palettes();
    int frames = 0;
    while (!waker->squad.empty() && frames < 200) {
        Step(1, kDt);
        ++frames;
    }
    ASSERT_TRUE(waker->squad.empty()) << "the leader stepped";
    for (GameObject* go : all) {
        const Animator* anim = go->GetComponent<Animator>();
        const PoseView pose = anim->pose();
        ASSERT_FALSE(pose.empty()) << "posed in the pass that enabled it";
        ASSERT_LT(pose.paletteIndex, store.paletteCount());
        EXPECT_EQ(pose.bones, store.data() + store.FirstBone(pose.paletteIndex)) << "the store's current matrices";
        const Mat4& toWorld = go->transform()->localToWorldMatrix();
        Skeleton* skeleton = go->GetComponent<Skeleton>();
        for (int b = 0; b < pose.boneCount; ++b)
            if (skeleton->bone(b) == anim->GetBoneTransform(HumanBodyBones::RightHand)) {
                EXPECT_LT(MaxDifference(toWorld * pose.bones[b], skeleton->bone(b)->localToWorldMatrix()), 1e-4f);
            }
    }
}
