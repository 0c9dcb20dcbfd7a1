#include "AnimTestUtil.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/PosePalette.h"
#include "engine/anim/SkeletonDescription.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>

#include <set>

using namespace engine;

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

// The palette alone places every bone where the bone objects stand, running, turned and moved.
TEST_F(PosePaletteTest, PaletteTimesObjectMatrixIsEveryBonesWorldMatrix) {
    GameObject* a = Spawn(Vec3(3.0f, 0.5f, -2.0f), 40.0f, 1.0f);
    GameObject* b = Spawn(Vec3(-1.0f, 0.0f, 4.0f), -110.0f, 0.4f);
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

}  // namespace
