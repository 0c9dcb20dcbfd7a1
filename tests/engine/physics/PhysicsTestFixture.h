#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records trigger and capsule-bump callbacks as "Enter:<other object>", "Exit:<other>", "Hit:<other>".
class PhysicsRecorder : public engine::Component {
public:
    std::vector<std::string> lines;
    std::vector<engine::ControllerColliderHit> hits;
    void OnTriggerEnter(engine::Collider& other) override { lines.push_back("Enter:" + other.gameObject()->name()); }
    void OnTriggerExit(engine::Collider& other) override { lines.push_back("Exit:" + other.gameObject()->name()); }
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
        hits.push_back(hit);
        lines.push_back("Hit:" + hit.gameObject->name());
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
};

// A fresh engine, one live scene and a fresh physics world; frames of exactly one physics step (0.02 s).
class PhysicsTest : public support::HeadlessEngineTest {
protected:
    PhysicsTest()
        : HeadlessEngineTest({.assetRoot = support::FixturesDir(), .seed = 7, .frameDt = 0.02f, .scene = "physics"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        world = &engine::PhysicsWorld::Install();
    }

    engine::GameObject* Box(const std::string& name, const engine::Vec3& center, const engine::Vec3& size,
                            const char* layer = "Default", bool trigger = false) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetLayer(engine::Layers::NameToLayer(layer));
        go->transform()->SetPosition(center);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        // Fields set after AddComponent: re-enter the world with them.
        box->SetEnabled(false);
        box->SetEnabled(true);
        return go;
    }
    // A flat floor whose top is at y = 0.
    engine::GameObject* Floor(const char* layer = "Ground") {
        return Box("Floor", {0, -0.5f, 0}, {200, 1, 200}, layer);
    }
    // A 2 m capsule of radius 0.5 whose feet are at the object's position.
    engine::CharacterController* Capsule(const std::string& name, const engine::Vec3& feet,
                                         const char* layer = "Player") {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetLayer(engine::Layers::NameToLayer(layer));
        go->transform()->SetPosition(feet);
        auto* cc = go->AddComponent<engine::CharacterController>();
        cc->center = {0, 1, 0};
        cc->SetEnabled(false);
        cc->SetEnabled(true);
        return cc;
    }
    // Moves until grounded (or gives up), the way a motor applies gravity.
    void Settle(engine::CharacterController* cc, int moves = 100) {
        for (int i = 0; i < moves && !cc->isGrounded(); ++i) cc->Move({0, -0.2f, 0});
    }

    engine::PhysicsWorld* world = nullptr;
};
