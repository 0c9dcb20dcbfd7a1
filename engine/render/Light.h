#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

// The scene's sun: a directional light shining along its object's +Z.
class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    // The first enabled light on an active object, or null.
    static Light* Sun();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

// Fog and ambient light of the loaded scene. Scripts change them at run time
// (RenderSettings::fogColor = ...); a scene sets them with a SceneRenderSettings object, and they
// return to the defaults when a scene unloads.
struct RenderSettings {
    static bool fog;
    static Color fogColor;
    static float fogDensity;  // exponential squared past a clear 20 m (the curve: GLBackend.cpp)
    static Color ambientLight;
    static void ResetToDefaults();
};

// Scene data for RenderSettings: copied in when the object wakes, which on a root object is before
// the scene's other objects wake (a behaviour may recolour the fog as it wakes).
class SceneRenderSettings : public Behaviour {
public:
    bool fog = true;
    Color fogColor{0.62f, 0.78f, 0.92f, 1.0f};
    float fogDensity = 0.01f;
    Color ambientLight{0.42f, 0.44f, 0.5f, 1.0f};

    void Awake() override;
    bool IsSceneSettings() const override { return true; }
};

} // namespace engine
