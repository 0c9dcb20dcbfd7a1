/*
 * Keeps a list of enabled lights, whose front entry serves as the sun, and holds the current fog
 * and ambient values as statics. Lights join the list on enable and leave it on disable or
 * destruction. A scene's settings component overwrites the statics once, as it wakes.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"

#include <algorithm>

namespace engine {

ENGINE_REGISTER_COMPONENT(Light, "engine.Light", Behaviour) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
}

ENGINE_REGISTER_COMPONENT(SceneRenderSettings, "engine.SceneRenderSettings", Behaviour) {
    t.Field("fog", &SceneRenderSettings::fog);
    t.Field("fogColor", &SceneRenderSettings::fogColor);
    t.Field("fogDensity", &SceneRenderSettings::fogDensity);
    t.Field("ambientLight", &SceneRenderSettings::ambientLight);
}

namespace {
std::vector<Light*>& Lights() {
    static std::vector<Light*> list;
    return list;
}
} // namespace

Light* Light::Sun() {
    // Enable order decides: with A and then B enabled, switching A off and on again moves it
    // behind B, and B becomes the sun.
    return Lights().empty() ? nullptr : Lights().front();
}

void Light::OnEnable() {
    if (std::find(Lights().begin(), Lights().end(), this) == Lights().end()) {
        Lights().push_back(this);
    }
}

void Light::OnDisable() {
    auto& list = Lights();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Light::~Light() {
    // The list holds raw pointers, so a dying light must take itself out; removing one already
    // gone changes nothing.
    OnDisable();
}

bool RenderSettings::fog = true;
Color RenderSettings::fogColor{0.62f, 0.78f, 0.92f, 1.0f};
float RenderSettings::fogDensity = 0.01f;
Color RenderSettings::ambientLight{0.42f, 0.44f, 0.5f, 1.0f};

void RenderSettings::ResetToDefaults() {
    fog = true;
    fogColor = Color(0.62f, 0.78f, 0.92f, 1.0f);
    fogDensity = 0.01f;
    ambientLight = Color(0.42f, 0.44f, 0.5f, 1.0f);
}

void SceneRenderSettings::Awake() {
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::ambientLight = ambientLight;
}

} // namespace engine
