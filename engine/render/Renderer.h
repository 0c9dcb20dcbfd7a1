#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/BlankingList.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQueue.h"

#include <vector>

namespace engine {

// Base of everything that draws meshes. Holds the shared material; material() makes this
// renderer's own copy on first use, so a script can recolour one object without touching the
// others (they keep batching with the shared one).
class Renderer : public Behaviour {
public:
    // The material as loaded (shared with every renderer naming the same asset), or this
    // renderer's own copy once material() made one.
    const MaterialPtr& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own material: a copy of the shared one made on the first call.
    const MaterialPtr& material();
    void SetMaterial(MaterialPtr material) { SetSharedMaterial(std::move(material)); }
    bool hasOwnMaterial() const { return ownsMaterial_; }

    // Adds this renderer's draws for the frame.
    virtual void Collect(RenderQueue& queue) = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

    // Gear on a body: while a body draws this renderer as a piece of itself, the renderer is out
    // of Active(), and the body hears of it being enabled, disabled or destroyed (it is then let go).
    void DrawWith(Renderer* body);
    // Draws on its own again (back in Active() when enabled).
    void DrawAlone();
    Renderer* drawnBy() const { return drawnBy_.Get(); }

    // Enabled renderers on active objects, in the order they were enabled. Enabling and disabling
    // cost O(1); the first read after disables closes the gaps (one pass, order kept). A renderer
    // disabled (or taken in by a body) while the list is walked leaves a null: walk by index and
    // skip them.
    static const std::vector<Renderer*>& Active();
    // While held (the render system walking the list), entries keep their places: the gaps are
    // closed only by the next read.
    static void HoldActive(bool held);

    MaterialPtr sharedMaterial_; // serialized as "material"

protected:
    const Material* DrawMaterial() const { return sharedMaterial_.get(); }
    // False for a kind the render system collects from a list of its own (particle systems, of
    // which only the playing ones draw): it never enters Active().
    bool walkedEachFrame_ = true;
    // A renderer this one draws (DrawWith) was enabled, disabled or destroyed.
    virtual void OnPieceChanged() {}

private:
    void AddToActive();
    void RemoveFromActive();
    static BlankingList<Renderer>& ActiveList();

    bool ownsMaterial_ = false;
    int activeIndex_ = -1;
    Ref<Renderer> drawnBy_;
};

} // namespace engine
