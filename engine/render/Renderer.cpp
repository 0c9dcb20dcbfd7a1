/*
 * Keeps the list of active renderers and gives a renderer its own material on demand. OnEnable and
 * OnDisable keep activeIndex_ equal to the renderer's place in the list, or -1 outside it.
 * RenderSystem iterates that list while calling Collect, so no renderer may be enabled or disabled
 * during the walk.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Renderer, "engine.Renderer", Behaviour) {
    t.Field("material", &Renderer::sharedMaterial_);
}

namespace {
std::vector<Renderer*>& ActiveList() {
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

const std::vector<Renderer*>& Renderer::Active() {
    return ActiveList();
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    sharedMaterial_ = std::move(material);
    // Dropping ownership makes the next material() call copy the new material rather than edit it
    // in place.
    ownsMaterial_ = false;
}

const MaterialPtr& Renderer::material() {
    if (!ownsMaterial_) {
        if (sharedMaterial_) {
            sharedMaterial_ = std::make_shared<Material>(*sharedMaterial_);
        } else {
            sharedMaterial_ = std::make_shared<Material>("Default", RenderAssets::Instance().GetShader("lit"));
        }
        ownsMaterial_ = true;
    }
    return sharedMaterial_;
}

const Material* Renderer::DrawMaterial() const {
    return sharedMaterial_.get();
}

void Renderer::OnEnable() {
    if (activeIndex_ < 0) {
        activeIndex_ = static_cast<int>(ActiveList().size());
        ActiveList().push_back(this);
    }
}

void Renderer::OnDisable() {
    auto& list = ActiveList();
    if (activeIndex_ >= 0 && activeIndex_ < static_cast<int>(list.size()) && list[activeIndex_] == this) {
        // Keep enable order: later renderers move up one place.
        list.erase(list.begin() + activeIndex_);
        // Disabling index 1 of four renumbers old 2 and 3 as 1 and 2.
        for (size_t i = static_cast<size_t>(activeIndex_); i < list.size(); ++i) {
            list[i]->activeIndex_ = static_cast<int>(i);
        }
    }
    activeIndex_ = -1;
}

Renderer::~Renderer() {
    // Removes the pointer from the list before the object's memory goes away.
    OnDisable();
}

} // namespace engine
