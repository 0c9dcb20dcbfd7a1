/*
 * Writes small asset files into a temporary asset root and checks what a bad path leads to. A file
 * that names another asset outside the root fails to load with a DataError giving that file and
 * the field. A texture that cannot be read gives a fallback and a message to the warning sink
 * instead. The fixture owns the folder, and each test writes its files there before loading them.
 */
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ProcessId.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace engine;

namespace {

// Must give the same path on each call within a process, since the constructor asks for it twice.
std::filesystem::path TestRoot() {
    return std::filesystem::temp_directory_path() / ("rookmarch-asset-paths-" + std::to_string(support::ProcessId()));
}

// Asset files written into a folder of their own, the asset root (with the shipped shaders).
class AssetPathTest : public support::HeadlessEngineTest {
protected:
    // The base class is constructed before root_, so its options cannot use root_ and call
    // TestRoot() themselves. The body then clears whatever an earlier run with the same process id
    // left behind.
    AssetPathTest() : HeadlessEngineTest({.assetRoot = TestRoot().string(), .seed = 7}), root_(TestRoot()) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::copy(support::AssetsDir() + "/shaders", root_ / "shaders");
        // A valid skeleton and clip for the test cases to refer to, so that the path is the only
        // thing wrong with them.
        Write("skeletons/stick.json", R"({"bones": [{"name": "Root"}]})");
        Write("clips/hold.json", R"({"length": 1, "skeleton": "skeletons/stick.json",
                                     "keys": [{"time": 0, "bones": {"Root": [0, 0, 0]}}]})");
    }
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        // Comes after the base class's SetUp, so that this root is the one in force when the test
        // body runs.
        RenderAssets::Instance().SetRoot(root_);
    }
    ~AssetPathTest() override { std::filesystem::remove_all(root_); }

    // Creates the parent folders first, as a stream does not make them. The unnamed stream closes
    // at the end of its statement, so the file is complete when Write returns.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }

    std::filesystem::path root_;
};

}  // namespace

// A file naming another asset by a path that can never be one (absolute, or climbing out of the
// asset folder) is an error of the naming file at the naming field, and nothing outside is read.
TEST_F(AssetPathTest, PathsOutsideTheAssetFolderAreTheNamingFilesError) {
    AssetDatabase& db = AssetDatabase::Get();
    // Each row carries its own load call because the asset types go through different loaders. The
    // file serves twice, as the path to write and as the file the error must name.
    struct Case { const char* file; const char* text; const char* place; std::function<void()> load; };
    // The clip path shows why counting matters: clips/../../clips/hold.json enters one folder and
    // climbs two, ending beside the root, although it starts with a folder that exists. The
    // leading slash in /skeletons/stick.json makes it absolute, even though the same path without
    // it is a real asset.
    const Case cases[] = {
        {"templates/outside.json", R"({"name": "A", "children": [{"template": "../templates/x.json"}]})",
         "children[0].template", [&] { db.LoadTemplate("templates/outside.json"); }},
        {"templates/absolute_field.json",
         R"({"name": "A", "components": [{"type": "engine.Animator", "controller": "/etc/passwd"}]})",
         "components[0].controller", [&] { db.LoadTemplate("templates/absolute_field.json"); }},
        {"clips/absolute_skeleton.json", R"({"length": 1, "skeleton": "/skeletons/stick.json",
                                             "keys": [{"time": 0, "bones": {"Root": [0, 0, 0]}}]})",
         "skeleton", [&] { db.Load<AnimationClip>("clips/absolute_skeleton.json"); }},
        {"controllers/outside_clip.json",
         R"({"layers": [{"states": [{"name": "A", "clip": "clips/../../clips/hold.json"}]}]})",
         "layers[0].states[0].clip", [&] { db.Load<AnimatorController>("controllers/outside_clip.json"); }},
        {"materials/outside_texture.json", R"({"shader": "unlit", "properties": {"_BaseMap": "../secret.png"}})",
         "properties._BaseMap", [&] { db.Load<Material>("materials/outside_texture.json"); }},
        {"materials/no_texture.json", R"({"shader": "unlit", "properties": {"_BaseMap": ""}})",
         "properties._BaseMap", [&] { db.Load<Material>("materials/no_texture.json"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        try {
            // Returning without an exception is the failure; the place is checked along with the
            // file, so an error at the wrong field does not pass.
            c.load();
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.file) << e.what();
            EXPECT_EQ(e.place(), c.place) << e.what();
        }
    }
    // A texture asked for directly never stops the game: the stand-in, with a message.
    std::vector<std::string> warnings;
    RenderAssets::Instance().SetWarningSink([&](const std::string& w) { warnings.push_back(w); });
    EXPECT_TRUE(RenderAssets::Instance().GetTexture("/etc/hostname")->IsFallback());
    // The sink holds a reference to the local list, so it has to be removed before the list goes
    // out of scope.
    RenderAssets::Instance().SetWarningSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/etc/hostname"), std::string::npos) << warnings[0];
}

// A path that names a folder: a clear message saying so, never the stream library's exception.
TEST_F(AssetPathTest, AFolderNamedAsAFileIsSaidToBeOne) {
    // Writing a file below it turns folder.png into a folder, despite a name that looks like an
    // image.
    Write("textures/folder.png/inside.txt", "");
    Write("materials/folder_texture.json", R"({"shader": "unlit", "properties": {"_BaseMap": "textures"}})");
    std::vector<std::string> warnings;
    RenderAssets::Instance().SetWarningSink([&](const std::string& w) { warnings.push_back(w); });
    // The path stays inside the root, so the material still loads and its texture only causes a
    // warning. That is the first of the two expected below; the direct request for folder.png
    // gives the second.
    const MaterialPtr material = AssetDatabase::Get().Load<Material>("materials/folder_texture.json");
    EXPECT_TRUE(RenderAssets::Instance().GetTexture("textures/folder.png")->IsFallback());
    RenderAssets::Instance().SetWarningSink(nullptr);
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& w : warnings) EXPECT_NE(w.find("is a directory"), std::string::npos) << w;

    AssetDatabase& db = AssetDatabase::Get();
    const std::function<void()> loads[] = {
        [&] { db.LoadTemplate("textures"); },
        [&] { db.Load<Material>("textures"); },
        [&] { db.Load<AnimationClip>("textures"); },
    };
    for (const auto& load : loads) {
        try {
            load();
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            // Nothing else named the folder, so the error belongs to the requested path itself.
            EXPECT_EQ(e.file(), "textures");
            EXPECT_NE(e.problem().find("is a directory"), std::string::npos) << e.what();
        }
    }
}
