#include "engine/render/Renderer.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Renderer, "engine.Renderer", Behaviour) {
    t.Field("material", &Renderer::sharedMaterial_);
}

namespace {

// Enabled renderers in enable order. A disable only blanks its slot (a crowd's deaths each cost
// O(1), not a shift of ~20,000 entries); the blanks are squeezed out, keeping the order, the next
// time the list is read.
struct ActiveRenderers {
    std::vector<Renderer*> list;
    size_t blanks = 0;
    bool held = false;  // being walked: entries keep their places
};

ActiveRenderers& ActiveList() {
    static ActiveRenderers active;
    return active;
}

} // namespace

void Renderer::CloseGaps() {
    ActiveRenderers& a = ActiveList();
    size_t out = 0;
    for (Renderer* r : a.list) {
        if (r == nullptr) continue;
        r->activeIndex_ = static_cast<int>(out);
        a.list[out++] = r;
    }
    a.list.resize(out);
    a.blanks = 0;
}

void Renderer::HoldActive(bool held) {
    ActiveList().held = held;
}

const std::vector<Renderer*>& Renderer::Active() {
    if (ActiveList().blanks > 0) {
        CloseGaps();
    }
    return ActiveList().list;
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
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

const Material* Renderer::DrawMaterial() const {
    return sharedMaterial_.get();
}

void Renderer::OnEnable() {
    if (Renderer* body = drawnBy_.Get()) {
        drawnBy_.Reset();
        body->OnPieceChanged();
    }
    AddToActive();
}

void Renderer::AddToActive() {
    if (activeIndex_ >= 0) {
        return;
    }
    ActiveRenderers& a = ActiveList();
    // Nobody may read the list for a while (no render system: tools, benchmarks) while renderers
    // come and go: once blanks are most of it, close the gaps rather than grow.
    if (!a.held && a.blanks > 32 && a.blanks * 2 > a.list.size()) {
        CloseGaps();
    }
    activeIndex_ = static_cast<int>(a.list.size());
    a.list.push_back(this);
}

void Renderer::OnDisable() {
    if (Renderer* body = drawnBy_.Get()) {
        drawnBy_.Reset();
        body->OnPieceChanged();
    }
    RemoveFromActive();
}

void Renderer::RemoveFromActive() {
    ActiveRenderers& a = ActiveList();
    if (activeIndex_ >= 0 && activeIndex_ < static_cast<int>(a.list.size()) && a.list[activeIndex_] == this) {
        a.list[activeIndex_] = nullptr;
        ++a.blanks;
    }
    activeIndex_ = -1;
}

void Renderer::DrawWith(Renderer* body) {
    drawnBy_ = Ref<Renderer>(body);
    RemoveFromActive();
}

void Renderer::DrawAlone() {
    drawnBy_.Reset();
    if (isActiveAndEnabled()) {
        AddToActive();
    }
}

Renderer::~Renderer() {
    OnDisable();
}

} // namespace engine
