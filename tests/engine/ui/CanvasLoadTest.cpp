/*
 * Checks that UI described as JSON text becomes working objects. The main test parses a screen,
 * has ObjectLoader build it in the active scene, activates the tree and steps the engine, then
 * reads the layout from RectTransform and the drawing from UiDrawList before tapping the button.
 * The other tests look up type names in the registry and check the message for a rejected field.
 * Pixel values rest on the 540 x 960 screen that the fixture sets.
 */
#include "CanvasTestFixture.h"

#include "engine/core/DataError.h"
#include "engine/core/ObjectLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

using namespace engine;

namespace {

class CanvasLoad : public CanvasFixture {};

TEST_F(CanvasLoad, EveryUiTypeIsRegistered) {
    for (const char* name : {"engine.Canvas", "engine.RectTransform", "engine.Image", "engine.Text", "engine.CanvasGroup",
                             "engine.Button", "engine.GraphicRaycaster"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(TypeRegistry::Find(name), nullptr);
    }
}

TEST_F(CanvasLoad, AScreenBuiltFromDataLaysOutAndClicks) {
    const nlohmann::json j = nlohmann::json::parse(R"({
      "name": "Menu",
      "components": [
        { "type": "engine.RectTransform" },
        { "type": "engine.Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "sortingOrder": 3 },
        { "type": "engine.GraphicRaycaster" },
        { "type": "engine.CanvasGroup", "alpha": 0.5 }
      ],
      "children": [
        { "name": "Play",
          "components": [
            { "type": "engine.RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
              "anchoredPosition": [0, 200], "sizeDelta": [400, 120] },
            { "type": "engine.Image", "color": "#ff0000", "imageType": "Filled", "fillMethod": "Radial360",
              "fillOrigin": 2, "fillAmount": 0.5 },
            { "type": "engine.Button", "targetGraphic": { "ref": "Play" }, "pressedColor": [0.5, 0.5, 0.5, 1],
              "onClick": [ { "target": { "ref": "Play/Caption" }, "component": "engine.Text", "method": "SetText",
                             "arg": "Go!" } ] }
          ],
          "children": [
            { "name": "Caption",
              "components": [
                { "type": "engine.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "engine.Text", "text": "Play", "fontSize": 48, "alignment": "MiddleCenter",
                  "raycastTarget": false }
              ] }
          ] }
      ]
    })");
    // The JSON is already parsed, so "menu.json" serves here as the name that errors report. The
    // tree is activated before the Step whose draw list is read below.
    GameObject* root = ObjectLoader::LoadTree(j, *Engine::Get().scenes().activeScene(), nullptr, "menu.json");
    ASSERT_NE(root, nullptr);
    Engine::Get().ActivateTree(root);
    Step();

    GameObject* play = root->transform()->GetChild(0)->gameObject();
    // The scale is 0.5. The bottom-centre anchor is at canvas x 540 and the pivot is centred, so
    // the left edge is 540 - 400 / 2 = 340, or 170 pixels; y 200 becomes 100.
    ExpectRect(play->GetComponent<RectTransform>()->ScreenRect(), 170, 100, 200, 60);
    const UiDrawList& l = UiDrawList::Current();
    // One command for the image and one for the caption. The CanvasGroup on the root halves the
    // red's full alpha to 0.5, and font size 48 at scale 0.5 gives 24 pixels.
    ASSERT_EQ(l.commands.size(), 2u);
    EXPECT_EQ(l.quads[0].fillMethod, 3);
    EXPECT_EQ(l.quads[0].fillOrigin, 2);
    EXPECT_FLOAT_EQ(l.quads[0].fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(l.quads[0].color.a, 0.5f);
    EXPECT_EQ(l.texts[0].text, "Play");
    EXPECT_FLOAT_EQ(l.texts[0].pixelSize, 24.0f);

    // (270, 130) is the middle of the button's rect, 170..370 by 100..160 pixels. Press and
    // release get a Step each, so the pressed tint can be seen in between.
    Input::FeedTouchDown(0, {270, 130});
    Step();
    EXPECT_FLOAT_EQ(play->GetComponent<UiImage>()->tint().r, 0.5f);
    Input::FeedTouchUp(0, {270, 130});
    Step();
    // onClick found its target by the path Play/Caption, which starts below the root Menu.
    EXPECT_EQ(play->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->text, "Go!");
}

TEST_F(CanvasLoad, BadFieldNamesTheFileAndPlace) {
    const nlohmann::json j = nlohmann::json::parse(R"({
      "name": "Menu",
      "components": [ { "type": "engine.Image", "fillMethod": "Diagonal" } ]
    })");
    try {
        ObjectLoader::LoadTree(j, *Engine::Get().scenes().activeScene(), nullptr, "menu.json");
        // Reached only if the load accepts the unknown fill method.
        FAIL() << "expected a data error";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("menu.json"), std::string::npos) << what;
        EXPECT_NE(what.find("fillMethod"), std::string::npos) << what;
    }
}

}  // namespace
