#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Ref.h"

#include <string>

namespace coretest {

enum class Mood { Calm = 0, Angry = 1, Attack_2 = 3 };

// Journals its lifecycle; fields exercise the loader and Instantiate.
class Recorder : public engine::Behaviour {
public:
    std::string label = "r";
    int hits = 0;
    Mood mood = Mood::Calm;
    engine::Ref<engine::GameObject> buddy;
    engine::Ref<Recorder> peer;
    engine::MethodBinding onDone;
    bool throwInUpdate = false;

    void Hit(int n) { hits += n; }
    int updates = 0, fixedUpdates = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Holds scene-wide settings: journals its Awake like a Recorder.
class SceneSettings : public Recorder {
public:
    bool IsSceneSettings() const override { return true; }
};

}  // namespace coretest
