#include "CharacterTestFixture.h"

#include "game/characters/CheckObstacle.h"
#include "game/characters/Controller.h"

namespace {

class Member final : public Stridewell::Controller {
public:
    Member() { SetPlayerController(reinterpret_cast<Stridewell::PlayerController*>(this)); }
    void Init() override {}
    void OnCharacterUpdate() override {}
    void OnCharacterFixedUpdate() override {}
    void Death() override {}
    void ReceiveDamage(int) override {}
    void Attack() override {}
    void TakeDamage() override {}
    void Win() override {}
};

using CheckObstacleTest = CharacterTest;

}  // namespace

TEST_F(CheckObstacleTest, RemembersTheCrowdMemberOfItsParentOnItsFirstFrame) {
    engine::GameObject* body = engine::GameObject::Create("Member");
    Member* member = body->AddComponent<Member>();
    auto* check = engine::GameObject::Create("Check", body->transform())->AddComponent<CheckObstacle>();
    auto* loose = engine::GameObject::Create("Loose")->AddComponent<CheckObstacle>();
    EXPECT_EQ(check->playerController, nullptr);
    Step();
    EXPECT_EQ(check->playerController, member->AsPlayerController());
    EXPECT_NE(check->playerController, nullptr);
    EXPECT_EQ(loose->playerController, nullptr);
}
