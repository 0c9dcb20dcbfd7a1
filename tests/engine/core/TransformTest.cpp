/*
 * Checks the maths helpers, the random generator and the transform hierarchy against values worked
 * out by hand or by a full computation. The hierarchy tests change a transform at one level and
 * read world values at another, because a stale cache shows only when a read follows a change
 * elsewhere. Hand-worked poses are compared within a tolerance, whereas the tests of matrices and
 * inverses demand exact equality, so a shortcut that rounds differently fails.
 */
#include "EngineTestFixture.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {
// Each axis is compared on its own. A failure is reported at these lines, not at the caller's, so
// the label is what tells which check went wrong.
void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
}  // namespace

TEST(MathTest, EulerAnglesRoundTripInto0To360) {
    struct Case { Vec3 in; Vec3 out; };
    // Angles outside the range come back wrapped: {-10, 370, 0} returns as {350, 10, 0}. No case
    // has a pitch of 90 or -90, where yaw and roll can no longer be told apart.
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
    // The direction need not have unit length: {1, 0, 1} is about 1.414 long, and the result is
    // compared with its normalised form.
    ExpectNear(math::LookRotation({1, 0, 1}) * math::kForward, glm::normalize(Vec3{1, 0, 1}), 1e-5f, "look");
    // Looking straight up must not produce NaN.
    EXPECT_TRUE(math::IsFinite(math::LookRotation({0, 1, 0})));
}

TEST(RandomTest, RangesAndDeterminism) {
    // A fixed seed makes the spread checked below the same on each run.
    Random::InitState(42);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        // The integer range leaves out its upper bound, while the float range below may reach it.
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
    // 3000 draws over three values average 1000 each, with a standard deviation of about 26, so
    // 120 allows more than four deviations.
    for (int n : seen) EXPECT_NEAR(n, 1000, 120);
    // An empty integer range gives back its bound instead of failing.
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
    // The parent's scale makes {0, 0, 1} into {0, 0, 2}, its yaw turns that to {2, 0, 0}, and its
    // position brings it to {12, 0, 0}.
    ExpectNear(child->transform()->position(), {12, 0, 0}, 1e-4f, "child world position");
    ExpectNear(child->transform()->forward(), {1, 0, 0}, 1e-4f, "child forward");

    // Keeping the world pose while leaving the parent.
    child->transform()->SetParent(nullptr, true);
    ExpectNear(child->transform()->position(), {12, 0, 0}, 1e-4f, "kept position");
    ExpectNear(child->transform()->lossyScale(), {2, 2, 2}, 1e-4f, "kept scale");

    child->transform()->SetPosition({0, 0, 0});
    // Seen from the pivot the child is at {-1, 0, 0}; half a turn puts it at {1, 0, 0}, which is
    // {2, 0, 0} in the world.
    child->transform()->RotateAround({1, 0, 0}, math::kUp, 180.0f);
    ExpectNear(child->transform()->position(), {2, 0, 0}, 1e-4f, "rotate around");
    child->transform()->LookAt({2, 0, 5});
    ExpectNear(child->transform()->forward(), {0, 0, 1}, 1e-4f, "look at");

    child->transform()->SetParent(parent->transform());
    // The child hangs below the parent again, so this call would close a loop.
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
    // a stands at {5, 1, 0} and its turn sends the offsets above it along -X, one unit each.
    // Reading b first refreshes the middle of the chain, and that must not make c look up to date.
    ExpectNear(b->transform()->position(), {4, 1, 0}, 1e-5f, "middle read first");
    ExpectNear(tc->position(), {3, 1, 0}, 1e-5f, "then the leaf");

    root->transform()->SetLocalScale(Vec3(2.0f));
    ExpectNear(root->transform()->position(), {5, 0, 0}, 1e-5f, "root read alone");
    // Doubling the root puts a at {5, 2, 0}, b at {3, 2, 0} and c at {1, 2, 0}. The root was read
    // just before, so c has to notice a change its ancestor has already taken in.
    ExpectNear(tc->position(), {1, 2, 0}, 1e-5f, "scaled above");

    // A new parent, then none.
    GameObject* other = GameObject::Create("other");
    other->transform()->SetPosition({0, 0, 7});
    // Passing false keeps the local position {0, 1, 0}, so the world position changes with the
    // parent.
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
    // Needs a transform that has a parent. The local position must equal the one from a freshly
    // computed inverse exactly; the world position passes through a further multiplication, which
    // may round, so it gets a tolerance.
    const auto place = [](Transform* t, const Vec3& world) {
        t->SetPosition(world);
        const Vec3 expected = Vec3(glm::inverse(t->parent()->localToWorldMatrix()) * Vec4(world, 1.0f));
        EXPECT_EQ(t->localPosition(), expected) << t->name();
        ExpectNear(t->position(), world, 1e-5f, "world position");
    };
    // Switching between the groups on each write catches an inverse remembered from the other
    // parent.
    for (int i = 0; i < 3; ++i) {
        place(ca, {1.0f + static_cast<float>(i), 0, 2});
        place(cb, {0, 0, 1.0f + static_cast<float>(i)});
    }
    // The inverse used in the loop is now out of date, first through a move and then through a
    // turn.
    a->transform()->SetPosition({-7, 2, 0});
    place(ca, {1, 1, 1});
    a->transform()->SetEulerAngles({0, 45, 0});
    place(ca, {1, 1, 1});
    place(cb, {1, 1, 1});
}

// A move that turns nothing works out only the translation again: every world matrix must still be
// the full product bit for bit, through moves, turns and scalings at any level, in any read order.
TEST_F(EngineTest, WorldMatricesAreTheFullProductBitForBitThroughMovesAndTurns) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->transform());
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    // Root first: the index is the level, and expected relies on each entry being the parent of
    // the next.
    Transform* const chain[] = {root->transform(), mid->transform(), leaf->transform()};
    for (Transform* t : chain) {
        t->SetLocalEulerAngles({10, 33, -7});
        t->SetLocalScale({1.5f, 0.75f, 1.25f});
        t->SetLocalPosition({0.3f, 1.1f, -0.7f});
    }
    // Builds the matrix from local values alone, without reading a cached world matrix. It
    // multiplies from the root down, since floating-point products grouped another way can differ
    // in their last bits.
    const auto expected = [&](int level) {
        Mat4 m = math::TRS(chain[0]->localPosition(), chain[0]->localRotation(), chain[0]->localScale());
        for (int i = 1; i <= level; ++i)
            m = math::AffineMul(m, math::TRS(chain[i]->localPosition(), chain[i]->localRotation(), chain[i]->localScale()));
        return m;
    };
    const auto check = [&](const char* what) {
        // The leaf goes first, so its read must bring the ancestors up to date by itself; the
        // later reads check what that left in their caches.
        for (int level : {2, 1, 0}) {
            const Mat4 want = expected(level);
            EXPECT_TRUE(math::SameBits(chain[level]->localToWorldMatrix(), want)) << what << ", level " << level;
        }
    };
    check("first read");
    struct Change {
        const char* what;
        int level;
        int kind;  // 0 move, 1 turn, 2 scale
    };
    const Change changes[] = {{"leaf moved", 2, 0},   {"mid moved", 1, 0},    {"root moved", 0, 0},
                              {"mid turned", 1, 1},   {"leaf moved again", 2, 0}, {"root scaled", 0, 2},
                              {"root moved again", 0, 0}, {"leaf turned", 2, 1}, {"mid moved last", 1, 0}};
    float step = 0.37f;
    for (const Change& c : changes) {
        Transform* t = chain[c.level];
        // The first change uses 0.48, the next 0.59 and so on, so the moves and turns differ in
        // size.
        step += 0.11f;
        if (c.kind == 0) t->SetLocalPosition(t->localPosition() + Vec3(step, -0.5f * step, 0.25f));
        else if (c.kind == 1) t->SetLocalRotation(t->localRotation() * math::Euler(0, 17.0f * step, 3.0f));
        else t->SetLocalScale(t->localScale() * 1.1f);
        check(c.what);
    }
    // World rotations follow turns above, not only the matrix.
    const Quat want = glm::normalize(glm::normalize(chain[0]->localRotation() * chain[1]->localRotation()) *
                                     chain[2]->localRotation());
    EXPECT_TRUE(math::SameBits(chain[2]->rotation(), want));
}

TEST_F(EngineTest, AWorldStampMovesOnWhenAChangeHereOrAboveIsRead) {
    GameObject* parent = GameObject::Create("parent");
    Transform* child = GameObject::Create("child", parent->transform())->transform();
    Transform* other = GameObject::Create("other")->transform();
    const uint64_t first = child->worldStamp();
    // This transform is not an ancestor of the child, so the child's stamp must stay.
    other->SetLocalPosition({1, 2, 3});  // elsewhere
    EXPECT_EQ(child->worldStamp(), first);
    child->SetLocalPosition({0, 0, 0});  // the same bits again: no change
    EXPECT_EQ(child->worldStamp(), first);
    parent->transform()->SetLocalPosition({0, 1, 0});
    const uint64_t moved = child->worldStamp();
    EXPECT_NE(moved, first) << "moved with its parent";
    // Reading twice with no change between must not advance the stamp.
    EXPECT_EQ(child->worldStamp(), moved);
    // The child sits at its parent's origin, so this turn leaves its world position alone and
    // changes only its rotation; the stamp must still move.
    parent->transform()->SetLocalEulerAngles({0, 90, 0});
    EXPECT_NE(child->worldStamp(), moved) << "turned with its parent";
}
