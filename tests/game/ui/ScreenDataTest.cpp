// Screens set up wrong in their files fail when they load, naming the file and the field.
#include "ScreensFixture.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/ObjectLoader.h"
#include "game/ui/RewardScreen.h"

#include <nlohmann/json.hpp>

namespace {

// The first component entry of `type` anywhere in a template tree.
nlohmann::json* ComponentOf(nlohmann::json& node, const std::string& type) {
    // Depth first, a node's own components before its children. The contains checks matter:
    // indexing a missing key on a mutable node would insert a null and change the document under
    // test. The result points into the tree, so edits through it are edits to the template.
    if (node.contains("components"))
        for (auto& c : node["components"])
            if (c.value("type", "") == type) return &c;
    if (node.contains("children"))
        for (auto& child : node["children"])
            if (nlohmann::json* found = ComponentOf(child, type)) return found;
    // Null when neither this node nor anything below it has the type; the search then goes on with
    // the parent's next child.
    return nullptr;
}

nlohmann::json* Child(nlohmann::json& node, const std::string& name) {
    // The node itself counts, so the search can return the root. With several objects of one name
    // the first in depth-first order wins.
    if (node.value("name", "") == name) return &node;
    if (node.contains("children"))
        for (auto& child : node["children"])
            if (nlohmann::json* found = Child(child, name)) return found;
    return nullptr;
}

}  // namespace

// Loads templates, shipped or edited, into the fixture's live scene and reports a data error as
// text, so a case can compare outcomes without catching anything itself.
class ScreenDataTest : public ScreensTest {
protected:
    nlohmann::json Shipped(const std::string& path) { return engine::AssetDatabase::Get().LoadJson(path); }

    // Loads a template text under the name of its file; the error it raises, or "" when it loads.
    std::string LoadError(const nlohmann::json& j, const std::string& file, std::string* place = nullptr) {
        // A tree that loads is destroyed at once, so repeated loads in one test do not pile up in
        // the scene. When LoadTree throws there is no root to destroy.
        try {
            engine::GameObject* root = engine::ObjectLoader::LoadTree(j, *scene(), nullptr, file);
            engine::DestroyImmediate(root);
        } catch (const engine::DataError& e) {
            // Checked here for all callers: the error must name the file the text was loaded
            // under. `place` is written on this path only and keeps its old value when the load
            // succeeds.
            EXPECT_EQ(e.file(), file);
            if (place) *place = e.place();
            return e.what();
        }
        return "";
    }
};

// The baseline for the cases below: unedited files give an empty error through the same helper, so
// an error there comes from the edit.
TEST_F(ScreenDataTest, EveryShippedScreenLoads) {
    for (const char* file : {"templates/ui/game_canvas.json", "templates/ui/hud.json", "templates/ui/end_game.json",
                             "templates/ui/chest.json", "templates/ui/chest_box.json"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(LoadError(Shipped(file), file), "");
    }
}

TEST_F(ScreenDataTest, AScreenMissingAWidgetItDrivesNamesIt) {
    struct Case {
        const char* file;
        const char* type;
        const char* field;
    };
    const Case cases[] = {
        {"templates/ui/end_game.json", "rookmarch.ui.EndGameScreen", "rewardTxt"},
        {"templates/ui/end_game.json", "rookmarch.ui.EndGameScreen", "animator"},
        {"templates/ui/hud.json", "rookmarch.ui.TopbarIngame", "process"},
        {"templates/ui/chest.json", "rookmarch.ui.RewardScreen", "nothanks"},
        {"templates/ui/chest_box.json", "rookmarch.ui.BoxItem", "icon"},
        {"templates/ui/game_canvas.json", "rookmarch.managers.UIManager", "endGameScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.field);
        nlohmann::json j = Shipped(c.file);
        nlohmann::json* component = ComponentOf(j, c.type);
        ASSERT_NE(component, nullptr);
        // LoadError takes the document by const reference, so `component` stays valid across the
        // load and can be edited again for the second half.
        component->erase(c.field);
        std::string place;
        EXPECT_NE(LoadError(j, c.file, &place), "");
        EXPECT_NE(place.find(c.field), std::string::npos) << place;
        // A widget set to null is just as missing.
        (*component)[c.field] = nullptr;
        // Without this a second load that raised nothing would leave the first answer in `place`,
        // and the check on it would pass on stale text.
        place.clear();
        EXPECT_NE(LoadError(j, c.file, &place), "");
        EXPECT_NE(place.find(c.field), std::string::npos) << place;
    }
}

TEST_F(ScreenDataTest, AButtonBoundToAMethodTheScreenDoesNotHaveNamesTheBinding) {
    nlohmann::json j = Shipped("templates/ui/end_game.json");
    // Child narrows the search to the object named Continue, so another button earlier in the
    // template is not picked by mistake.
    nlohmann::json* button = ComponentOf(*Child(j, "Continue"), "engine.Button");
    ASSERT_NE(button, nullptr);
    (*button)["onClick"][0]["method"] = "OnClick_Contniue";
    std::string place;
    const std::string error = LoadError(j, "templates/ui/end_game.json", &place);
    EXPECT_NE(error.find("OnClick_Contniue"), std::string::npos) << error;
    EXPECT_NE(place.find("onClick[0].method"), std::string::npos) << place;
}

TEST_F(ScreenDataTest, AChestThatCouldTrapThePlayerFailsWhenItsSceneLoads) {
    // Two rounds of 2 keys after the first 3 open 7 boxes: with 8, the way out never shows.
    for (const int boxes : {8, 2}) {
        SCOPED_TRACE(std::to_string(boxes) + " boxes");
        nlohmann::json j = Shipped("templates/ui/chest.json");
        nlohmann::json& items = (*ComponentOf(j, "rookmarch.ui.RewardScreen"))["items"];
        // Keeps the first `boxes` entries. The shipped list must have at least eight, or the start
        // of this range would lie past its end.
        items.erase(items.begin() + boxes, items.end());
        // This load is expected to go through: each field is bound, and the count is refused only
        // when the UIManager below goes live.
        engine::GameObject* chest = engine::ObjectLoader::LoadTree(j, *scene(), nullptr, "templates/ui/chest.json");
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        // Off while it is put together, so that the manager already has its rewardScreen when the
        // canvas is switched on.
        canvas->SetActive(false);
        auto* screens = canvas->AddComponent<rookmarch::managers::UIManager>();
        screens->rewardScreen = chest->GetComponent<rookmarch::ui::RewardScreen>();
        canvas->SetActive(true);
        // Switching the canvas on does not throw; the engine keeps the error until it is taken
        // here.
        const auto error = engine::Engine::Get().TakeDataError();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find("RewardScreen.items"), std::string::npos) << *error;
        EXPECT_NE(error->find("odd number of boxes"), std::string::npos) << *error;
        // Both go before the next round builds its own pair, the canvas first since its manager
        // refers to the chest.
        engine::DestroyImmediate(canvas);
        engine::DestroyImmediate(chest);
    }
}

namespace {

// Every text of a template tree with its path below the root.
void TextsOf(const engine::Transform* t, const std::string& path, std::vector<std::pair<std::string, const engine::Text*>>& out) {
    // A parent comes before its children, and paths grow by name: a root "A" with a child "B"
    // gives "A" and "A/B". Hidden objects are not skipped, so their captions are held to the same
    // rules. The pointers are borrowed from the tree and last only as long as it does.
    if (const engine::Text* text = t->gameObject()->GetComponent<engine::Text>()) out.emplace_back(path, text);
    for (const engine::Transform* child : t->children()) TextsOf(child, path + "/" + child->gameObject()->name(), out);
}

}  // namespace

TEST_F(ScreenDataTest, EndScreenCaptionsAreBoldAndLightOnesOutlinedLikeTheOtherScreens) {
    for (const char* file : {"templates/ui/end_game.json", "templates/ui/chest.json", "templates/ui/chest_box.json",
                             "templates/ui/hud.json"}) {
        std::vector<std::pair<std::string, const engine::Text*>> texts;
        const engine::GameObject* root = engine::AssetDatabase::Get().LoadTemplate(file);
        TextsOf(root->transform(), root->name(), texts);
        // With no texts the loop below would pass without checking anything.
        ASSERT_FALSE(texts.empty()) << file;
        for (const auto& [path, text] : texts) {
            SCOPED_TRACE(std::string(file) + ": " + path);
            EXPECT_TRUE(text->bold);
            // Light text stands on pictures and panels of any colour: it carries the dark outline.
            const engine::Color c = text->color;
            // Weighted brightness, with weights that add up to 1. For channels from 0 to 1, white
            // gives 1.0 and yellow 0.89, so both need an outline; pure red gives 0.3 and does not.
            // Alpha plays no part.
            if (0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.5f) {
                EXPECT_GT(text->outlineWidth, 0.0f);
            }
        }
    }
}
