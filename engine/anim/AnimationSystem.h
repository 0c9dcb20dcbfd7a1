#pragma once

#include "engine/anim/PosePalette.h"
#include "engine/anim/PoseShare.h"
#include "engine/core/EngineSystem.h"

#include <vector>

namespace engine {

class Animation;
class Animator;

// Advances every enabled animator and clip player once a frame in the engine's Animate phase,
// in the order they were enabled, and owns the frame's bone palettes. Installs itself on first use.
class AnimationSystem final : public EngineSystem {
public:
    // The process's animation system, added to the engine if it is not there (again, after a shutdown).
    static AnimationSystem& Require();

    const char* SystemName() const override { return "animation"; }
    void Animate(float dt) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);

    int animatorCount() const;

    // This frame's bone palettes (see PosePalette.h); begun anew at the start of every Animate.
    static PosePaletteStore& Palettes();
    // The poses animators share this frame.
    static PoseShare& Shared();
    // True while Animate advances the animators: poses are shared only then.
    static bool InPass() { return inPass_; }

private:
    // Removal during a pass (an event deactivating its object) only blanks the entry.
    std::vector<Animator*> animators_;
    std::vector<Animation*> players_;
    bool passing_ = false;
    static inline bool inPass_ = false;
    bool dirty_ = false;
};

}  // namespace engine
