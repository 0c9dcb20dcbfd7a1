/*
 * Builds a chain of 50,000 nested objects and puts it through position changes, activation,
 * component search, copying, a change of scene, reparenting and destruction, then loads a tree
 * just as deep from JSON. The checks mostly look at the far end, since a change made at the top
 * has to get there through every link. Bottom and Depth follow the first child in a loop, so the
 * tests themselves use no deep call stack.
 */
#include "EngineTestFixture.h"
#include "TestBehaviours.h"

#include "engine/core/ObjectLoader.h"

#include <nlohmann/json.hpp>

using namespace engine;
using coretest::Recorder;

namespace {

// Far deeper than the call stack allows for a recursive walk.
constexpr int kDepth = 50000;

Transform* Bottom(GameObject* root) {
    Transform* t = root->transform();
    while (t->childCount() > 0) t = t->GetChild(0);
    return t;
}

int Depth(GameObject* root) {
    // Starts at 1 to count the root, so a lone object has depth 1.
    int n = 1;
    for (Transform* t = root->transform(); t->childCount() > 0; t = t->GetChild(0)) ++n;
    return n;
}

}  // namespace

TEST_F(EngineTest, ChainsFiftyThousandDeepRefreshActivateCopyAndDestroy) {
    GameObject* root = GameObject::Create("Link");
    Transform* t = root->transform();
    // Starts at 1 because the root is the first link. It stays at z 0 and the other 49,999 add 1
    // each, a sum a float still holds exactly.
    for (int i = 1; i < kDepth; ++i) {
        t = GameObject::Create("Link", t)->transform();
        t->SetLocalPosition({0, 0, 1});
    }
    Transform* bottom = Bottom(root);
    EXPECT_FLOAT_EQ(bottom->position().z, float(kDepth - 1));
    root->transform()->SetPosition({5, 0, 0});  // dirties the whole chain at once
    EXPECT_FLOAT_EQ(bottom->position().x, 5.0f);
    EXPECT_TRUE(bottom->IsChildOf(*root->transform()));

    Journal::Clear();
    // Added after the journal is cleared, so its Awake and first OnEnable count. That is why
    // OnEnable stands at 2 after one reactivation, and Awake at 2 once the chain is copied.
    Recorder* deepest = bottom->gameObject()->AddComponent<Recorder>();
    Step();
    EXPECT_EQ(Journal::Count("r:Start"), 1);
    root->SetActive(false);
    EXPECT_FALSE(bottom->gameObject()->activeInHierarchy());
    EXPECT_EQ(Journal::Count("r:OnDisable"), 1);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), deepest);
    root->SetActive(true);
    EXPECT_EQ(Journal::Count("r:OnEnable"), 2);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);

    GameObject* copy = Instantiate(root);
    EXPECT_EQ(Depth(copy), kDepth);
    EXPECT_FLOAT_EQ(Bottom(copy)->position().z, float(kDepth - 1));
    EXPECT_EQ(Journal::Count("r:Awake"), 2);
    DontDestroyOnLoad(copy);
    EXPECT_EQ(Bottom(copy)->gameObject()->scene(), &Engine::Get().scenes().persistent());

    // Moving the top of a chain moves the bottom; reparenting it under another object too.
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 10, 0});
    root->transform()->SetParent(holder->transform(), false);
    EXPECT_FLOAT_EQ(bottom->position().y, 10.0f);

    // Takes the original chain along with the holder. The copy's Destroy below is only queued, so
    // it needs a frame before its OnDestroy shows.
    DestroyImmediate(holder);
    EXPECT_EQ(Journal::Count("r:OnDestroy"), 1);
    Destroy(copy);
    Step();
    EXPECT_EQ(Journal::Count("r:OnDestroy"), 2);
    EXPECT_EQ(Engine::Get().scenes().activeScene()->objectCount(), 0);
    EXPECT_EQ(Engine::Get().scenes().persistent().objectCount(), 0);
}

// Text that deep never gets past the parser (LoaderParseErrorTest); a description built in code
// still shows that loading a tree walks it without recursion.
TEST_F(EngineTest, DescriptionsFiftyThousandDeepLoad) {
    nlohmann::json j = {{"name", "Link"}, {"transform", {{"position", {0, 1, 0}}}}};
    for (int i = 1; i < kDepth; ++i) {
        nlohmann::json parent = {{"name", "Link"}, {"transform", {{"position", {0, 1, 0}}}}};
        parent["children"] = nlohmann::json::array();
        // Wraps from the innermost object outwards. Moving keeps each round from copying
        // everything built so far.
        parent["children"].push_back(std::move(j));
        j = std::move(parent);
    }
    GameObject* root = ObjectLoader::LoadTree(j, *Engine::Get().scenes().activeScene(), nullptr, "deep.json");
    EXPECT_EQ(Depth(root), kDepth);
    // Here the root is offset too, so the sum is 50,000 and not 49,999.
    EXPECT_FLOAT_EQ(Bottom(root)->position().y, float(kDepth));
    DestroyImmediate(root);
}
