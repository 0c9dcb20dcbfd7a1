#include "game/characters/BoostTrail.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "game/characters/Controller.h"
#include "game/characters/IRunContext.h"
#include "game/characters/State.h"

namespace rookmarch::controller {

void BoostTrail::Start() {
    animator_ = gameObject()->GetComponentInChildren<engine::Animator>();
    fighter_ = GetComponent<Stridewell::Controller>();
}

void BoostTrail::Update() {
    const Stridewell::IRunContext* run = Stridewell::IRunContext::Current();
    // An idle recruit standing on a boost stretch has not joined the boost.
    const bool boosting = run && run->IsBoostingRun() && fighter_ && fighter_->state == Stridewell::State::Run;
    if (boosting != showing_) Show(boosting);
}

void BoostTrail::OnDisable() {
    if (showing_) Show(false);
}

void BoostTrail::Show(bool on) {
    showing_ = on;
    if (engine::ParticleSystem* p = trail.Get()) {
        if (on) p->Play(true);
        else p->Stop(true);
    }
    if (animator_) {
        // Keep whatever rate the member had of its own and scale it, so the two never fight.
        if (on) {
            usualSpeed_ = animator_->speed;
            animator_->speed = usualSpeed_ * animationSpeedUp;
        } else {
            animator_->speed = usualSpeed_;
        }
    }
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::BoostTrail, "rookmarch.controller.BoostTrail", engine::Behaviour) {
    using B = rookmarch::controller::BoostTrail;
    t.Field("trail", &B::trail);
    t.Field("animationSpeedUp", &B::animationSpeedUp, engine::FieldRange::Above(0));
}
