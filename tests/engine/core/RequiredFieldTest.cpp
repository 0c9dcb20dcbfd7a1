/*
 * Checks that fields registered as required stop a load when they are unset, with an error giving
 * the path of the field. A probe component and a row struct are registered through reflection, and
 * a complete JSON document serves as the baseline. Each case spoils one part of a fresh copy of it
 * and compares the place in the resulting DataError, for single object trees and for scenes. The
 * last test uses the same document to check that references nested in structs, lists and bindings
 * follow an instantiated copy.
 */
#include "EngineTestFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/DataError.h"
#include "engine/core/ObjectLoader.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// A screen-like component: one widget, a row record of widgets, a list of widgets and a binding.
struct Row {
    Ref<GameObject> label;
    Ref<GameObject> button;
    Ref<GameObject> optional;
};

class ScreenProbe : public Behaviour {
public:
    Ref<GameObject> title;
    Row row;
    std::vector<Ref<GameObject>> slots;
    MethodBinding onOpen;
    // Empty because the tests only need a method that the binding can find by its registered name.
    void Open() {}
};

}  // namespace

// Marking the members here, and not just the row in its owner, is what lets an error point inside
// the struct, as in "components[0].row.button".
ENGINE_REGISTER_STRUCT(Row, "test.Row") {
    t.Field("label", &Row::label).Required();
    t.Field("button", &Row::button).Required();
    t.Field("optional", &Row::optional);
}

ENGINE_REGISTER_COMPONENT(ScreenProbe, "test.RequiredScreen", engine::Behaviour) {
    t.Field("title", &ScreenProbe::title).Required();
    t.Field("row", &ScreenProbe::row).Required();
    // For a list, required covers both the list and its elements: an empty array fails at "slots",
    // while a null second element fails at "slots[1]".
    t.Field("slots", &ScreenProbe::slots).Required();
    t.Field("onOpen", &ScreenProbe::onOpen).Required();
    t.Method("Open", &ScreenProbe::Open);
}

namespace {

// Builds a new document on each call, so a case can edit its own without affecting the next.
// References are relative to the object holding the component: "A" is a child and "." is the
// object itself.
nlohmann::json Complete() {
    return nlohmann::json::parse(R"({
      "name": "Screen",
      "components": [{"type": "test.RequiredScreen",
        "title": {"ref": "A"},
        "row": {"label": {"ref": "A"}, "button": {"ref": "B"}},
        "slots": [{"ref": "A"}, {"ref": "B"}],
        "onOpen": {"target": {"ref": "."}, "component": "test.RequiredScreen", "method": "Open"}}],
      "children": [{"name": "A"}, {"name": "B"}]
    })");
}

TEST_F(EngineTest, RequiredFieldsLeftUnsetFailAtLoadNamingTheField) {
    Scene& scene = *Engine::Get().scenes().activeScene();
    // The untouched document must load first; otherwise the failures below could come from
    // something other than the changed field.
    ASSERT_NE(ObjectLoader::LoadTree(Complete(), scene, nullptr, "screens/ok.json"), nullptr);

    struct Case {
        const char* pointer;  // member of the component entry to change
        nlohmann::json value;
        const char* place;
    } cases[] = {
        {"/title", nullptr, "components[0].title"},
        {"/row/button", nullptr, "components[0].row.button"},
        {"/slots/1", nullptr, "components[0].slots[1]"},
        {"/slots", nlohmann::json::array(), "components[0].slots"},
        {"/onOpen/target", nullptr, "components[0].onOpen.target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        nlohmann::json doc = Complete();
        // The pointer is resolved within the component entry, so "/row/button" replaces just that
        // member and leaves the rest of the row valid.
        doc["components"][0][nlohmann::json::json_pointer(c.pointer)] = c.value;
        try {
            ObjectLoader::LoadTree(doc, scene, nullptr, "screens/menu.json");
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "screens/menu.json");
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(std::string(e.what()).find("test.RequiredScreen"), std::string::npos) << e.what();
        }
    }
    // A field left out of the file altogether counts as unset too; optional ones may stay empty.
    nlohmann::json doc = Complete();
    doc["components"][0].erase("title");
    EXPECT_THROW(ObjectLoader::LoadTree(doc, scene, nullptr, "screens/menu.json"), DataError);

    // A binding naming a method the component does not register fails at load as well.
    doc = Complete();
    doc["components"][0]["onOpen"]["method"] = "Opne";
    try {
        ObjectLoader::LoadTree(doc, scene, nullptr, "screens/menu.json");
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.place(), "components[0].onOpen.method");
    }
}

TEST_F(EngineTest, RequiredFieldsAreCheckedInScenesToo) {
    // Paths in a scene file start at a root object's name.
    nlohmann::json screen = Complete();
    // A reference into the document, so the edits below change "screen" itself. They must come
    // before the scene is built, because that copies it.
    nlohmann::json& c = screen["components"][0];
    c["title"]["ref"] = c["slots"][0]["ref"] = "Screen/A";
    c["row"]["button"]["ref"] = c["slots"][1]["ref"] = "Screen/B";
    c["onOpen"]["target"]["ref"] = "Screen";
    // The single defect; every other reference was rewritten to a valid scene path, so the error
    // can only concern the label.
    c["row"]["label"] = nullptr;
    nlohmann::json scene = {{"objects", nlohmann::json::array({screen})}};
    try {
        ObjectLoader::LoadScene(scene, *Engine::Get().scenes().activeScene(), "scenes/menu.json");
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "scenes/menu.json");
        // In a scene the place gains the index of the root object in front of the component path.
        EXPECT_EQ(e.place(), "objects[0].components[0].row.label");
    }
}

}  // namespace

namespace {

TEST_F(EngineTest, ReferencesInsideStructsPointIntoTheCopyOfATemplate) {
    Scene& scene = *Engine::Get().scenes().activeScene();
    GameObject* original = ObjectLoader::LoadTree(Complete(), scene, nullptr, "screens/ok.json");
    GameObject* copy = Instantiate(original);
    const ScreenProbe* s = copy->GetComponent<ScreenProbe>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->row.label.Get(), copy->transform()->Find("A")->gameObject());
    EXPECT_EQ(s->row.button.Get(), copy->transform()->Find("B")->gameObject());
    EXPECT_EQ(s->slots[1].Get(), copy->transform()->Find("B")->gameObject());
    // The target was written as ".", so in the copy it has to be the copy's own root and not the
    // original's.
    EXPECT_EQ(s->onOpen.target.Get(), copy);
}

}  // namespace
