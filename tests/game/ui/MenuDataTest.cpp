/*
 * Loads the shipped UI templates, sprites and scenes headless, then spoils copies of some of them
 * and checks that the load fails with an error that tells where. For templates the spoiling
 * happens in memory: a case edits its own JSON document and LoadChanged feeds it to the object
 * loader, handing the error back as a value. The last case needs a whole game start, so it builds
 * a second asset folder on disk and restarts the engine on that.
 */
#include "GameStartFixture.h"

#include "engine/core/DataError.h"
#include "engine/core/ObjectLoader.h"
#include "engine/ui/Sprite.h"
#include "game/ui/MainMenuScreen.h"
#include "game/ui/PopupSetting.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace rookmarch;

namespace {

class MenuDataTest : public GameStartTest {
protected:
    // Returned by value, so a case can edit its document without touching what the asset database
    // holds.
    static nlohmann::json Template(const std::string& path) { return engine::AssetDatabase::Get().LoadJson(path); }
    // Loads a changed copy of a shipped template under its own name; the error it fails with.
    static std::optional<engine::DataError> LoadChanged(const std::string& path, const nlohmann::json& doc) {
        // The tree is built from `doc` alone; `path` is only the name the error reports. Anything
        // other than a DataError passes through and fails the test.
        try {
            engine::ObjectLoader::LoadTree(doc, engine::AssetDatabase::Get().prototypes(), nullptr, path);
        } catch (const engine::DataError& e) {
            return e;
        }
        // Empty means the changed copy loaded after all; callers assert on that before they read
        // the error.
        return std::nullopt;
    }
};

TEST_F(MenuDataTest, EveryScreenTemplateAndSpriteOfTheGameLoads) {
    for (const auto& e : std::filesystem::directory_iterator(support::AssetsDir() + "/templates/ui")) {
        const std::string path = "templates/ui/" + e.path().filename().string();
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(engine::AssetDatabase::Get().LoadTemplate(path));
    }
    for (const auto& e : std::filesystem::directory_iterator(support::AssetsDir() + "/sprites")) {
        const std::string path = "sprites/" + e.path().filename().string();
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(engine::AssetDatabase::Get().Load<engine::Sprite>(path));
    }
}

TEST_F(MenuDataTest, AWidgetTheMenuBindsLeftOutFailsTheLoadNamingTheFileAndField) {
    const std::string path = "templates/ui/main_menu.json";
    struct Case {
        const char* pointer;
        const char* place;
    } cases[] = {
        {"/components/2/atkUpgrade/btn", "components[2].atkUpgrade.btn"},
        {"/components/2/goldUpgrade/videoUpgrade", "components[2].goldUpgrade.videoUpgrade"},
        {"/components/2/currentGold", "components[2].currentGold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        nlohmann::json doc = Template(path);
        // This lookup adds a missing key instead of failing, so a field renamed in the template
        // shows up only in the expectations on the error below.
        doc[nlohmann::json::json_pointer(c.pointer)] = nullptr;
        const auto error = LoadChanged(path, doc);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->file(), path);
        EXPECT_EQ(error->place(), c.place);
    }
    nlohmann::json doc = Template("templates/ui/settings_popup.json");
    // Here the key is gone altogether, where the cases above keep it with a null value; both must
    // be refused.
    doc["components"][2].erase("privacyPage");
    const auto error = LoadChanged("templates/ui/settings_popup.json", doc);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->place(), "components[2].privacyPage");
}

TEST_F(MenuDataTest, ABindingNamingAnUnregisteredMethodFailsTheLoadNotTheClick) {
    const std::string path = "templates/ui/main_menu.json";
    nlohmann::json doc = Template(path);
    // The attack card's click.
    nlohmann::json& card = doc["children"][1]["children"][0];
    // Points into `doc`, so the edit below reaches the document that is loaded. The button is
    // found by its type, which leaves the order of the card's components free.
    nlohmann::json* button = nullptr;
    for (auto& c : card["components"])
        if (c["type"] == "rookmarch.util.UIButton") button = &c;
    ASSERT_NE(button, nullptr);
    (*button)["onClick"][0]["method"] = "OnClick_UpgradeAttack";
    const auto error = LoadChanged(path, doc);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file(), path);
    EXPECT_NE(error->place().find("onClick[0].method"), std::string::npos) << error->place();
    EXPECT_NE(std::string(error->what()).find("OnClick_UpgradeAttack"), std::string::npos);
}

TEST_F(MenuDataTest, TheLoadingSceneHoldsEveryLongLivedManager) {
    // The loading scene and the list a --scene start uses name the same managers.
    const nlohmann::json& list = engine::AssetDatabase::Get().LoadJson("templates/managers/long_lived.json");
    const nlohmann::json& scene = engine::AssetDatabase::Get().LoadJson("scenes/loading.json");
    std::vector<std::string> inScene;
    // Objects without a template, or whose template path lacks "manager", are left out on the
    // scene's side; the list is taken whole.
    for (const auto& o : scene["objects"])
        if (o.contains("template") && o["template"].get<std::string>().find("manager") != std::string::npos)
            inScene.push_back(o["template"]);
    std::vector<std::string> listed(list["templates"].begin(), list["templates"].end());
    // Sorted because order does not matter here, while a manager named twice on one side still
    // makes the two differ.
    std::sort(inScene.begin(), inScene.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(inScene, listed);
}

TEST_F(MenuDataTest, ABrokenGameplaySceneStopsTheGameAfterTheLoadingScreenWithItsError) {
    // The shipped assets, but a gameplay scene with a bad object.
    namespace fs = std::filesystem;
    // Lies inside the data directory, so TearDown removes it; removing a link leaves the shipped
    // file it points to alone.
    const fs::path root = dataDir_ / "assets";
    fs::create_directories(root / "scenes");
    // Everything but the scenes is linked as whole directories. The scenes folder has to be a real
    // one, or writing gameplay.json below would write into the shipped assets.
    for (const auto& e : fs::directory_iterator(support::AssetsDir()))
        if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(support::AssetsDir() + "/scenes"))
        if (e.path().filename() != "gameplay.json") fs::create_symlink(e.path(), root / "scenes" / e.path().filename());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // restarted engine reads it.
    std::ofstream(root / "scenes" / "gameplay.json") << R"({"objects": [{"name": "Canvas", "components": [{"type": "rookmarch.ui.MainMenuScreen"}]}]})";
    Restart(root.string());
    StartHarness();
    StartThroughLoading();
    EXPECT_EQ(ActiveScene(), "loading") << "the old scene stays";
    // The failed background load arrives as text held by the scene manager, not as an exception,
    // so file and field are searched for within the message.
    const auto failure = engine::Engine::Get().scenes().TakeLoadFailure();
    ASSERT_TRUE(failure.has_value()) << "the app stops with it";
    EXPECT_NE(failure->find("scenes/gameplay.json"), std::string::npos) << *failure;
    EXPECT_NE(failure->find("canvasGroup"), std::string::npos) << *failure;
}

}  // namespace
