/*
 * Builds the scene that the canvas tests share and offers helpers to place boxes and compare
 * rects. SetUp registers an event system, sets the screen and creates a canvas root, which Box and
 * ImageBox use as the default parent. The screen is half the reference size on both axes, so the
 * canvas scale is 0.5 and lengths in pixels are half those in canvas units.
 */
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

// A headless engine with an event system, a 540 x 960 screen and a canvas at the 1080 x 1920 reference.
class CanvasFixture : public support::HeadlessEngineTest {
protected:
    CanvasFixture() : HeadlessEngineTest({.assetRoot = "", .scene = "ui"}) {}

    // The base set-up runs first, since the lines after it use the engine and create objects. An
    // override has to call this one before it uses the canvas.
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        // The engine gets the address of a fixture member, so events_ must live as long as the
        // engine uses it.
        engine::Engine::Get().AddSystem(&events_);
        engine::Screen::Set(540, 960, 220.0f);
        canvasObject_ = engine::GameObject::Create("Canvas");
        canvasObject_->AddComponent<engine::RectTransform>();
        canvas_ = canvasObject_->AddComponent<engine::Canvas>();
        canvasObject_->AddComponent<engine::GraphicRaycaster>();
    }

    // A child with a RectTransform placed by pivot point in canvas units (anchors at bottom-left).
    engine::GameObject* Box(const char* name, engine::Transform* parent, engine::Rect r) {
        // A null parent means the canvas root.
        engine::GameObject* go = engine::GameObject::Create(name, parent ? parent : canvasObject_->transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        // With anchors and pivot at zero, r.x and r.y give the bottom-left corner measured from
        // the parent's: {100, 100, 200, 200} on the canvas covers pixels 50..150 both ways.
        rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return go;
    }
    engine::UiImage* ImageBox(const char* name, engine::Transform* parent, engine::Rect r) {
        return Box(name, parent, r)->AddComponent<engine::UiImage>();
    }

    engine::EventSystem events_;
    engine::GameObject* canvasObject_ = nullptr;
    engine::Canvas* canvas_ = nullptr;
};

// EXPECT_NEAR does not stop the test, so one call can report several wrong sides.
inline void ExpectRect(const engine::Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}
