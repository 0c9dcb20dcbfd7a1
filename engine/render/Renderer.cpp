/*
 * Tracks which renderers draw for themselves and which a body draws for them. Enabling, disabling
 * or destroying a taken-in renderer first breaks that tie and tells the body, then updates the
 * shared active list. Materials are shared until a caller asks for a private copy.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Renderer, "engine.Renderer", Behaviour) {
    t.Field("material", &Renderer::sharedMaterial_);
}

// Enabled renderers in enable order (a disable only blanks its slot).
BlankingList<Renderer>& Renderer::ActiveList() {
    static BlankingList<Renderer> active(&Renderer::activeIndex_);
    return active;
}

void Renderer::HoldActive(bool held) {
    ActiveList().Hold(held);
}

const std::vector<Renderer*>& Renderer::Active() {
    return ActiveList().Read();
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    // Clearing the flag makes the next material() copy again, even if the pointer passed in was
    // already a private copy.
    sharedMaterial_ = std::move(material);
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

void Renderer::OnEnable() {
    if (Renderer* body = drawnBy_.Get()) {
        // Let go before the call, so the body already sees drawnBy() as null inside
        // OnPieceChanged().
        drawnBy_.Reset();
        body->OnPieceChanged();
    }
    AddToActive();
}

void Renderer::AddToActive() {
    if (!walkedEachFrame_) return;
    ActiveList().Add(this);
}

void Renderer::OnDisable() {
    if (Renderer* body = drawnBy_.Get()) {
        drawnBy_.Reset();
        body->OnPieceChanged();
    }
    RemoveFromActive();
}

void Renderer::RemoveFromActive() {
    ActiveList().Remove(this);
}

void Renderer::DrawWith(Renderer* body) {
    // A body drawing it before lets it go: it must take its pieces in again.
    if (Renderer* before = drawnBy_.Get(); before != nullptr && before != body) {
        before->OnPieceChanged();
    }
    drawnBy_ = Ref<Renderer>(body);
    // The tie alone does not stop it drawing: left in the list, it would be collected by itself as
    // well.
    RemoveFromActive();
}

void Renderer::DrawAlone() {
    drawnBy_.Reset();
    if (isActiveAndEnabled()) {
        AddToActive();
    }
}

Renderer::~Renderer() {
    // A virtual call from a destructor stops at this class, so overrides in derived classes do not
    // run here.
    OnDisable();
}

} // namespace engine
