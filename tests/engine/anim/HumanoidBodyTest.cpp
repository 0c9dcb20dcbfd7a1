#include "AnimTestUtil.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/SkeletonDescription.h"
#include "engine/core/Transform.h"
#include "engine/render/BonePartRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderQueue.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr const char* kBody = "templates/characters/humanoid_body.json";
constexpr float kDt = 0.02f;

// The body template on the game's own assets, stepped at the game's fixed frame time.
class HumanoidBodyTest : public AnimTest {
protected:
    void SetUp() override {
        Start(ROOKMARCH_SOURCE_DIR "/assets");
        RenderAssets::Instance().SetRoot(ROOKMARCH_SOURCE_DIR "/assets");
    }

    // Awake inside Instantiate builds the skeleton; `frames` then run the animator.
    GameObject* Spawn(int frames = 1) {
        GameObject* go = Instantiate(AssetDatabase::Get().LoadTemplate(kBody));
        Step(frames, kDt);
        return go;
    }
    void StepBody(int frames = 1) { Step(frames, kDt); }

    // Where each part is drawn this frame, in the body's own space.
    std::vector<Mat4> DrawnParts(GameObject* body) {
        auto* r = body->GetComponent<BonePartRenderer>();
        queue_.Clear();
        r->Collect(queue_);
        std::vector<DrawItem> drawn;
        queue_.ExpandBodies(drawn);
        std::vector<Mat4> out;
        const Mat4 toBody = body->transform()->worldToLocalMatrix();
        for (const DrawItem& d : drawn) out.push_back(toBody * d.model);
        return out;
    }
    static int PartOf(GameObject* body, const std::string& bone) {
        const auto& parts = body->GetComponent<BonePartRenderer>()->parts;
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].bone == bone) return static_cast<int>(i);
        return -1;
    }
    // Lowest point of a builtin unit-diameter sphere drawn with `m`.
    static float Bottom(const Mat4& m) {
        const Vec3 rowY(m[0][1], m[1][1], m[2][1]);
        return m[3][1] - 0.5f * glm::length(rowY);
    }

    RenderQueue queue_;
};

}  // namespace

TEST_F(HumanoidBodyTest, TemplateSpellsOutTheHumanoidSkeletonWithAPartOnEveryBone) {
    GameObject* a = Spawn(0);  // still in the rest pose
    GameObject* b = Spawn(0);
    auto* skeleton = a->GetComponent<Skeleton>();
    ASSERT_NE(skeleton, nullptr);
    auto desc = AssetDatabase::Get().Load<SkeletonDescription>("anim/skeletons/humanoid.json");
    ASSERT_EQ(skeleton->boneCount(), static_cast<int>(desc->bones.size()));
    for (size_t i = 0; i < desc->bones.size(); ++i) {
        const auto& bone = desc->bones[i];
        SCOPED_TRACE(bone.name);
        Transform* t = skeleton->bone(static_cast<int>(i));
        ASSERT_NE(t, nullptr);
        // The template's bones are the description's: a drift would bend every clip.
        EXPECT_EQ(t->parent(), bone.parent >= 0 ? skeleton->bone(bone.parent) : a->transform());
        EXPECT_LT(glm::length(t->localPosition() - bone.position), 1e-5f);
        EXPECT_GE(PartOf(a, bone.name), 0) << "every bone shows";
    }
    for (HumanBodyBones h : {HumanBodyBones::LeftHand, HumanBodyBones::RightHand, HumanBodyBones::LeftFoot,
                             HumanBodyBones::RightFoot}) {
        SCOPED_TRACE(std::string(HumanBoneName(h)));
        ASSERT_NE(a->GetComponent<Animator>()->GetBoneTransform(h), nullptr) << "mounts and feet for the game";
    }
    // One shared material across bodies, so a crowd batches.
    auto* ra = a->GetComponent<BonePartRenderer>();
    auto* rb = b->GetComponent<BonePartRenderer>();
    ASSERT_TRUE(ra->sharedMaterial());
    EXPECT_EQ(ra->sharedMaterial().get(), rb->sharedMaterial().get());
    EXPECT_EQ(DrawnParts(a).size(), ra->parts.size());
}

// A phone draws hundreds of fighters: every body keeps to 1,500 triangles near the camera and to
// 400 beyond its level-of-detail distance, and the far body still has every limb.
TEST_F(HumanoidBodyTest, BodyKeepsToItsTriangleBudgetNearAndFar) {
    GameObject* body = Spawn(0);
    auto* r = body->GetComponent<BonePartRenderer>();
    ASSERT_GT(r->lodDistance, 0.0f);
    struct Level { float distance; int level; uint64_t budget; };
    for (const Level& l : {Level{r->lodDistance * 0.5f, 0, 1500}, Level{r->lodDistance * 2.0f, 1, 400}}) {
        SCOPED_TRACE(l.level);
        queue_.Clear();
        queue_.SetLodOrigin(body->transform()->position() + Vec3(0, 0, -l.distance));
        r->Collect(queue_);
        EXPECT_EQ(r->lodLevel(), l.level);
        std::vector<DrawItem> drawn;
        queue_.ExpandBodies(drawn);
        uint64_t triangles = 0;
        for (const DrawItem& d : drawn) triangles += d.mesh->TriangleCount();
        EXPECT_LE(triangles, l.budget);
        EXPECT_GT(triangles, l.budget / 2) << "round enough to look the same";
        EXPECT_GE(drawn.size(), r->parts.size() - 1) << "at most the nose is left out";
        ASSERT_EQ(queue_.Bodies().size(), 1u);
        EXPECT_EQ(queue_.Bodies()[0].shape->TriangleCount(), triangles) << "the merged body draws just those";
    }
}

// A posed body draws straight from its animator's palette of the frame (no bones copied), and
// every part lands where the bone transforms put it.
TEST_F(HumanoidBodyTest, BodySkinsFromItsAnimatorsPaletteWhereItsBonesAre) {
    GameObject* body = Spawn();
    auto* animator = body->GetComponent<Animator>();
    // A crowd member poses its bone objects only for those who read them: this test does.
    Skeleton* skeleton = body->GetComponent<Skeleton>();
    for (int b = 0; b < skeleton->boneCount(); ++b) animator->KeepBonePosed(skeleton->bone(b));
    animator->SetFloat("HorizontalSpeed", 1.0f);
    StepBody(13);  // mid-stride, limbs well away from the rest pose
    body->transform()->SetPositionAndRotation({3, 0, -2}, math::Euler({0, 40, 0}));
    const PoseView pose = animator->pose();
    ASSERT_FALSE(pose.empty());
    const PosePaletteStore& store = AnimationSystem::Palettes();

    std::vector<DrawItem> fromTransforms;
    auto* r = body->GetComponent<BonePartRenderer>();
    queue_.Clear();
    r->Collect(queue_);  // no palettes handed in: the body poses itself from its bone transforms
    queue_.ExpandBodies(fromTransforms);
    EXPECT_EQ(queue_.Bones().size(), static_cast<size_t>(pose.boneCount));

    queue_.Clear();
    queue_.SetSharedBones(store.data(), static_cast<uint32_t>(store.matrixCount()));
    r->Collect(queue_);
    ASSERT_EQ(queue_.Bodies().size(), 1u);
    EXPECT_TRUE(queue_.Bones().empty()) << "nothing copied";
    EXPECT_EQ(queue_.Bodies()[0].firstBone, store.FirstBone(pose.paletteIndex));
    std::vector<DrawItem> fromPalette;
    queue_.ExpandBodies(fromPalette);
    ASSERT_EQ(fromPalette.size(), fromTransforms.size());
    ASSERT_EQ(fromPalette.size(), r->parts.size());
    for (size_t i = 0; i < fromPalette.size(); ++i) {
        SCOPED_TRACE(r->parts[i].bone);
        for (int c = 0; c < 4; ++c)
            EXPECT_LT(glm::length(fromPalette[i].model[c] - fromTransforms[i].model[c]), 1e-4f);
    }
}

TEST_F(HumanoidBodyTest, RunningFeetStrideInTurnsAndStayOnTheGround) {
    GameObject* body = Spawn();
    auto* animator = body->GetComponent<Animator>();
    animator->SetFloat("HorizontalSpeed", 1.0f);
    StepBody(25);  // past the blend into the run
    const int left = PartOf(body, "LeftFoot"), right = PartOf(body, "RightFoot");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    Transform* leftBone = animator->GetBoneTransform(HumanBodyBones::LeftFoot);
    Transform* rightBone = animator->GetBoneTransform(HumanBodyBones::RightFoot);

    float minZ[2] = {1e9f, 1e9f}, maxZ[2] = {-1e9f, -1e9f}, lowest = 1e9f;
    int apart = 0;
    const int frames = static_cast<int>(std::lround(2 * 0.6f / kDt));  // two strides
    for (int f = 0; f < frames; ++f) {
        StepBody();
        const std::vector<Mat4> parts = DrawnParts(body);
        const Mat4 feet[2] = {parts[left], parts[right]};
        Transform* bones[2] = {leftBone, rightBone};
        for (int s = 0; s < 2; ++s) {
            // The part rides its bone: drawn a few centimetres from the bone, wherever the bone went.
            const Vec3 bone = body->transform()->InverseTransformPoint(bones[s]->position());
            EXPECT_LT(glm::length(Vec3(feet[s][3]) - bone), 0.08f) << "frame " << f;
            minZ[s] = std::min(minZ[s], feet[s][3].z);
            maxZ[s] = std::max(maxZ[s], feet[s][3].z);
            lowest = std::min(lowest, Bottom(feet[s]));
        }
        // One foot leads while the other trails.
        if (std::fabs(feet[0][3].z - feet[1][3].z) > 0.4f) ++apart;
    }
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s == 0 ? "left" : "right");
        EXPECT_GT(maxZ[s], 0.25f) << "the foot reaches forward";
        EXPECT_LT(minZ[s], -0.25f) << "and pushes off behind";
    }
    EXPECT_GT(apart, frames / 5);
    EXPECT_GT(lowest, -0.02f) << "no sole sinks into the ground";
    EXPECT_LT(lowest, 0.06f) << "and the feet touch down";
}

TEST_F(HumanoidBodyTest, EverySwingReachesStraightAheadWhileTheHitIsDealt) {
    struct Case {
        const char* name;
        const char* boolParam;
        int attackId;
        bool armed;
        HumanBodyBones hand;
    };
    const Case cases[] = {
        {"right punch", "Attack", 0, false, HumanBodyBones::RightHand},
        {"left punch", "Attack", 1, false, HumanBodyBones::LeftHand},
        {"sword chop", "W_attack", 0, true, HumanBodyBones::RightHand},
        {"sword slash", "W_attack", 1, true, HumanBodyBones::RightHand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* body = Spawn();
        auto* animator = body->GetComponent<Animator>();
        Transform* hand = animator->GetBoneTransform(c.hand);
        ASSERT_NE(hand, nullptr);
        // A sword on the mount follows the hand.
        GameObject* sword = GameObject::Create("Sword", hand);
        if (c.armed) animator->SetFloat("W_value", 1.0f);
        StepBody(20);
        animator->SetInteger("AttackID", c.attackId);
        animator->SetBool(c.boolParam, true);
        // The hit lands in the first fifth of the swing; the fist or blade must be out front by then.
        float reach = -1e9f, side = 0.0f;
        bool entered = false;
        for (int f = 0; f < 40; ++f) {
            StepBody();
            const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
            if (!info.IsTag("Attack")) continue;
            entered = true;
            if (info.normalizedTime > 0.35f) break;
            const Vec3 p = body->transform()->InverseTransformPoint(sword->transform()->position());
            if (p.z > reach) {
                reach = p.z;
                side = p.x;
            }
        }
        ASSERT_TRUE(entered);
        EXPECT_GT(reach, 0.55f) << "in front of the chest";
        EXPECT_LT(std::fabs(side), 0.3f) << "towards the opponent, not out to the side";
        Destroy(body);
        StepBody();
    }
}
