/*
 * Checks that a CheckObstacle looks up the PlayerController on its parent during the first frame
 * and not when it is added. One component hangs under a crowd member and one has no parent, so the
 * found and the empty result come from the same step.
 */
#include "CharacterTestFixture.h"

#include "game/characters/CheckObstacle.h"
#include "game/characters/PlayerController.h"

namespace {

using CheckObstacleTest = CharacterTest;

}  // namespace

TEST_F(CheckObstacleTest, RemembersTheCrowdMemberOfItsParentOnItsFirstFrame) {
    engine::GameObject* body = engine::GameObject::Create("Member");
    Stridewell::PlayerController* member = body->AddComponent<Stridewell::PlayerController>();
    auto* check = engine::GameObject::Create("Check", body->transform())->AddComponent<CheckObstacle>();
    auto* loose = engine::GameObject::Create("Loose")->AddComponent<CheckObstacle>();
    EXPECT_EQ(check->playerController, nullptr);
    Step();
    EXPECT_EQ(check->playerController, member);
    EXPECT_EQ(member->AsPlayerController(), member);
    EXPECT_NE(check->playerController, nullptr);
    EXPECT_EQ(loose->playerController, nullptr);
}
