#include "EngineTestFixture.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {
void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
}  // namespace

TEST(MathTest, EulerAnglesRoundTripInto0To360) {
    struct Case { Vec3 in; Vec3 out; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 90, 0}, {0, 90, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, 370, 0}, {350, 10, 0}},
        {{0, 0, 180}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        const Vec3 e = math::ToEuler(math::Euler(c.in));
        ExpectNear(e, c.out, 1e-3f, "euler");
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
    }
}

TEST(MathTest, AxesFollowTheLeftHandedFrame) {
    // Yaw 90 turns forward (+Z) to +X; pitch 90 turns it down; roll 90 turns right (+X) up.
    ExpectNear(math::Euler(0, 90, 0) * math::kForward, {1, 0, 0}, 1e-5f, "yaw");
    ExpectNear(math::Euler(90, 0, 0) * math::kForward, {0, -1, 0}, 1e-5f, "pitch");
    ExpectNear(math::Euler(0, 0, 90) * math::kRight, {0, 1, 0}, 1e-5f, "roll");
    ExpectNear(math::LookRotation({1, 0, 1}) * math::kForward, glm::normalize(Vec3{1, 0, 1}), 1e-5f, "look");
    // Looking straight up must not produce NaN.
    EXPECT_TRUE(math::IsFinite(math::LookRotation({0, 1, 0})));
}

TEST(RandomTest, RangesAndDeterminism) {
    Random::InitState(42);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++seen[v];
        const float f = Random::Range(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
        ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(Random::onUnitSphere()), 1.0f, 1e-5f);
    }
    for (int n : seen) EXPECT_NEAR(n, 1000, 120);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(42);
    const int a = Random::Range(0, 1000000);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

TEST_F(EngineTest, WorldValuesFollowParentsAndReparenting) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale(Vec3(2.0f));
    child->transform()->SetLocalPosition({0, 0, 1});
    ExpectNear(child->transform()->position(), {12, 0, 0}, 1e-4f, "child world position");
    ExpectNear(child->transform()->forward(), {1, 0, 0}, 1e-4f, "child forward");

    // Keeping the world pose while leaving the parent.
    child->transform()->SetParent(nullptr, true);
    ExpectNear(child->transform()->position(), {12, 0, 0}, 1e-4f, "kept position");
    ExpectNear(child->transform()->lossyScale(), {2, 2, 2}, 1e-4f, "kept scale");

    child->transform()->SetPosition({0, 0, 0});
    child->transform()->RotateAround({1, 0, 0}, math::kUp, 180.0f);
    ExpectNear(child->transform()->position(), {2, 0, 0}, 1e-4f, "rotate around");
    child->transform()->LookAt({2, 0, 5});
    ExpectNear(child->transform()->forward(), {0, 0, 1}, 1e-4f, "look at");

    child->transform()->SetParent(parent->transform());
    EXPECT_THROW(parent->transform()->SetParent(child->transform()), std::invalid_argument) << "a cycle";
    EXPECT_EQ(parent->transform()->parent(), nullptr) << "a refused parenting changes nothing";
    EXPECT_THROW(parent->transform()->GetChild(3), std::out_of_range);
}

// World values are cached and recomputed on read: whichever ancestor changes, and whatever was
// read in between, a read gives the pose of the hierarchy as it is now.
TEST_F(EngineTest, CachedWorldValuesFollowEveryChangeAboveThem) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject* b = GameObject::Create("b", a->transform());
    GameObject* c = GameObject::Create("c", b->transform());
    for (GameObject* g : {a, b, c}) g->transform()->SetLocalPosition({0, 1, 0});
    Transform* tc = c->transform();
    ExpectNear(tc->position(), {0, 3, 0}, 1e-5f, "first read");

    root->transform()->SetPosition({5, 0, 0});
    ExpectNear(tc->position(), {5, 3, 0}, 1e-5f, "root moved");

    a->transform()->SetLocalEulerAngles({0, 0, 90});  // +Y turns to -X
    ExpectNear(b->transform()->position(), {4, 1, 0}, 1e-5f, "middle read first");
    ExpectNear(tc->position(), {3, 1, 0}, 1e-5f, "then the leaf");

    root->transform()->SetLocalScale(Vec3(2.0f));
    ExpectNear(root->transform()->position(), {5, 0, 0}, 1e-5f, "root read alone");
    ExpectNear(tc->position(), {1, 2, 0}, 1e-5f, "scaled above");

    // A new parent, then none.
    GameObject* other = GameObject::Create("other");
    other->transform()->SetPosition({0, 0, 7});
    tc->SetParent(other->transform(), false);
    ExpectNear(tc->position(), {0, 1, 7}, 1e-5f, "new parent");
    tc->SetParent(nullptr, false);
    ExpectNear(tc->position(), {0, 1, 0}, 1e-5f, "no parent");
}

TEST_F(EngineTest, InversesOfSeveralParentsAskedInTurnStayEachTheirOwn) {
    // Children of two groups placed in turn, and a group moved between two placements: each write
    // must go through its own parent's current inverse, exactly as worked out afresh.
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->transform()->SetPosition({3, 0, 1});
    b->transform()->SetPosition({-2, 1, 5});
    b->transform()->SetEulerAngles({0, 90, 0});
    Transform* ca = GameObject::Create("a child", a->transform())->transform();
    Transform* cb = GameObject::Create("b child", b->transform())->transform();
    const auto place = [](Transform* t, const Vec3& world) {
        t->SetPosition(world);
        const Vec3 expected = Vec3(glm::inverse(t->parent()->localToWorldMatrix()) * Vec4(world, 1.0f));
        EXPECT_EQ(t->localPosition(), expected) << t->name();
        ExpectNear(t->position(), world, 1e-5f, "world position");
    };
    for (int i = 0; i < 3; ++i) {
        place(ca, {1.0f + static_cast<float>(i), 0, 2});
        place(cb, {0, 0, 1.0f + static_cast<float>(i)});
    }
    a->transform()->SetPosition({-7, 2, 0});
    place(ca, {1, 1, 1});
    a->transform()->SetEulerAngles({0, 45, 0});
    place(ca, {1, 1, 1});
    place(cb, {1, 1, 1});
}
