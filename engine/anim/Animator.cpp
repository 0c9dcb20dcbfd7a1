/*
 * Runs a controller's layered state machines for one object and poses it once a frame. Bind copies
 * the parameter defaults and sizes the buffers to the rig's slots. Setters then mark changed
 * parameters, and Advance moves each layer's time on, fires the clip events passed over, steps a
 * running fade and looks for a transition, before MakePose runs once for all layers. Time in a
 * state is counted in lengths of that state, so 1.0 is one full play. Events run behaviour code in
 * the middle of Advance, which may change parameters, states or the controller itself.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, "engine.Animator", Behaviour) {
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    t.Field("sharePoses", &Animator::sharePoses);
}

namespace {
// Floor for lengths and for the state speed a fade is scaled by, so that a zero-length clip or a
// stopped state does not divide by zero.
constexpr float kMinLength = 1e-3f;
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

void Animator::SetController(const std::string& path) {
    SetController(path.empty() ? nullptr : AssetDatabase::Get().Load<AnimatorController>(path));
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    // Dropping bound_ makes Bind rebuild even when the same controller is set again, so parameters
    // go back to their defaults.
    bound_.reset();
    Bind();
}

void Animator::OnEnable() {
    // A reactivated fighter starts its states over but keeps what its behaviours told it.
    if (bound_ && wasEnabled_) ResetStates();
    // The first enabling skips the reset, so a Play made before it keeps its state.
    wasEnabled_ = true;
    AnimationSystem::Require().Add(this);
}

// During a pass Remove only blanks the list entry, so an event can disable this animator while its
// own Advance is still on the stack.
void Animator::OnDisable() { AnimationSystem::Require().Remove(this); }

// Does nothing when already bound to the current controller. Otherwise the order matters: the rig
// has to be bound before the buffers and masks, which are sized by its slot count, and the layers
// have to exist before ResetStates fills them.
void Animator::Bind() {
    if (bound_ == controller && bound_) return;
    bound_ = controller;
    params_.clear();
    layers_.clear();
    paletteRig_ = nullptr;
    if (!controller) return;
    const AnimatorController& c = *controller;
    params_.resize(c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        params_[i].f = c.parameters[i].defaultFloat;
        params_[i].i = c.parameters[i].defaultInt;
        params_[i].b = c.parameters[i].defaultBool;
    }
    // Kept in the controller's order, so one clip index means the same clip to the states, the rig
    // and the event binder. The pointers are raw and rely on bound_ holding the controller.
    std::vector<const AnimationClip*> clips;
    for (const auto& clip : c.clips) clips.push_back(clip.get());
    rig_.Bind(gameObject(), clips);
    events_.Bind(gameObject(), clips);
    const size_t slots = static_cast<size_t>(rig_.slotCount());
    scratch_.Resize(slots);
    final_.Resize(slots);
    layers_.resize(c.layers.size());
    for (size_t i = 0; i < c.layers.size(); ++i) {
        LayerRun& run = layers_[i];
        run.pose.Resize(slots);
        run.frozen.Resize(slots);
        run.weight = c.layers[i].weight;
        run.mask = rig_.MaskOf(c.layers[i].mask);
    }
    BindPalette();
    ResetStates();
}

// Puts each layer at the start of its default state with no fade. Parameters and layer weights are
// left as they are.
void Animator::ResetStates() {
    if (!bound_) return;
    for (size_t i = 0; i < layers_.size(); ++i) {
        LayerRun& run = layers_[i];
        SetState(run, bound_->layers[i].defaultState);
        run.time = 0.0f;
        run.entered = true;
        run.fading = false;
        run.sourceFrozen = false;
        run.source = -1;
        run.fadeElapsed = run.fadeDuration = 0.0f;
        // No state counts as checked, so the next CheckTransitions looks at every condition again.
        run.checkedState = -1;
    }
}

void Animator::Rebind() {
    if (!controller) return;
    // Has to come before Bind, which takes a bone's current pose as its rest pose when the
    // skeleton's description lacks it; a half-played swing would otherwise become the new rest.
    rig_.ApplyRest();
    bound_.reset();
    Bind();
}

// Parameters

int Animator::Param(int id, AnimatorParameterType type, const char* op) const {
    // Binding on demand lets behaviours use parameters before the first Advance; the cast lets the
    // const getters do so too.
    if (!bound_) const_cast<Animator*>(this)->Bind();
    if (!bound_) return -1;
    const int i = bound_->FindParameter(id);
    // GetBool may read a trigger, which the 'G' of the operation's name lets through; SetBool on a
    // trigger is refused.
    const bool typeOk = i >= 0 && (bound_->parameterIds[i].type == type ||
                                   (type == AnimatorParameterType::Bool &&
                                    bound_->parameterIds[i].type == AnimatorParameterType::Trigger && op[0] == 'G'));
    if (typeOk) return i;
    // One warning per id on this animator, whichever operation failed first; later failures with
    // that id are silent.
    if (std::find(warnedIds_.begin(), warnedIds_.end(), id) == warnedIds_.end()) {
        warnedIds_.push_back(id);
        if (i < 0)
            Log::Warn("'{}': {} of a parameter the controller {} does not have (id {})", gameObject()->name(), op,
                      bound_->path, id);
        else
            Log::Warn("'{}': {} of parameter '{}' of {}, which is a {}", gameObject()->name(), op,
                      bound_->parameters[i].name, bound_->path, TypeName(bound_->parameters[i].type));
    }
    return -1;
}

// Each layer gets its own mark because each clears its own when it checks transitions; a layer not
// yet checked keeps collecting changes.
void Animator::ParameterChanged(int i) {
    const uint64_t bit = AnimatorController::ParameterBit(i);
    for (LayerRun& run : layers_) run.changedParameters |= bit;
}

// A write of the value a parameter already holds changes no condition.
void Animator::SetFloat(int id, float v) {
    // Param gives -1 for an unknown id or a wrong type, so such a write is dropped.
    if (int i = Param(id, AnimatorParameterType::Float, "SetFloat"); i >= 0 && !math::SameBits(params_[i].f, v)) {
        params_[i].f = v;
        ParameterChanged(i);
    }
}
void Animator::SetInteger(int id, int v) {
    if (int i = Param(id, AnimatorParameterType::Int, "SetInteger"); i >= 0 && params_[i].i != v) {
        params_[i].i = v;
        ParameterChanged(i);
    }
}
void Animator::SetBool(int id, bool v) {
    if (int i = Param(id, AnimatorParameterType::Bool, "SetBool"); i >= 0 && params_[i].b != v) {
        params_[i].b = v;
        ParameterChanged(i);
    }
}
// The trigger stays set until a transition uses it up or ResetTrigger clears it; setting it twice
// before then counts once.
void Animator::SetTrigger(int id) {
    if (int i = Param(id, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0 && !params_[i].b) {
        params_[i].b = true;
        ParameterChanged(i);
    }
}
void Animator::ResetTrigger(int id) {
    if (int i = Param(id, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0 && params_[i].b) {
        params_[i].b = false;
        ParameterChanged(i);
    }
}
float Animator::GetFloat(int id) const {
    const int i = Param(id, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? params_[i].f : 0.0f;
}
int Animator::GetInteger(int id) const {
    const int i = Param(id, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? params_[i].i : 0;
}
bool Animator::GetBool(int id) const {
    const int i = Param(id, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[i].b;
}

// State queries

float Animator::StateLength(const AnimatorState& s) const {
    int leading = 0;
    return StateLength(s, leading);
}

// A negative s.clip marks a blend, which needs at least one motion. leadingClip receives the clip
// whose events the state raises.
float Animator::StateLength(const AnimatorState& s, int& leadingClip) const {
    leadingClip = s.clip;
    if (s.clip >= 0) return std::max(kMinLength, bound_->clips[s.clip]->length);
    float w0 = 1.0f;
    int m0 = 0, m1 = 0;
    BlendWeights(s, w0, m0, m1);
    // A blend raises the events of its leading motion only, so idle and run never both step.
    leadingClip = s.motions[w0 >= 0.5f ? m0 : m1].clip;
    // Lengths mix by the same weights as the motions: 1.0 s at 0.75 and 0.6 s at 0.25 give 0.9 s.
    const float l0 = bound_->clips[s.motions[m0].clip]->length;
    const float l1 = bound_->clips[s.motions[m1].clip]->length;
    return std::max(kMinLength, l0 * w0 + l1 * (1.0f - w0));
}

// The length of a state at a given blend.
float Animator::MotionLength(const AnimatorState& s, const Motion& m) const {
    if (s.clip >= 0) return std::max(kMinLength, bound_->clips[s.clip]->length);
    const float l0 = bound_->clips[s.motions[m.m0].clip]->length;
    const float l1 = bound_->clips[s.motions[m.m1].clip]->length;
    return std::max(kMinLength, l0 * m.w0 + l1 * (1.0f - m.w0));
}

// Finds the two neighbouring motions around the blend parameter and the share w0 of the lower one;
// thresholds have to ascend. With thresholds 0, 2 and 6 and a value of 3, m0 is 1, m1 is 2 and w0
// is 1 - 1/4 = 0.75. Values beyond either end play the end motion alone.
void Animator::BlendWeights(const AnimatorState& s, float& w0, int& m0, int& m1) const {
    const float v = params_[s.blendParameter].f;
    const int n = static_cast<int>(s.motions.size());
    m0 = m1 = 0;
    w0 = 1.0f;
    if (n == 1 || v <= s.motions[0].threshold) return;
    // Returning here also keeps m1 in range below: a value under the last threshold stops the
    // search at n - 2 or earlier.
    if (v >= s.motions[n - 1].threshold) {
        m0 = m1 = n - 1;
        return;
    }
    int i = 0;
    while (i + 1 < n && s.motions[i + 1].threshold < v) ++i;
    m0 = i;
    m1 = i + 1;
    const float span = s.motions[m1].threshold - s.motions[m0].threshold;
    w0 = span > 0.0f ? 1.0f - (v - s.motions[m0].threshold) / span : 1.0f;
}

// In a fade this describes the state being entered, since StartTransition switches run.state at
// once. A bad layer or an unbound animator gives the default info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const LayerRun& run = layers_[layer];
    const AnimatorState& s = bound_->layers[layer].states[run.state];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = run.time;
    info.speed = s.speed * speed;
    // Seconds at the current speed: a 1.2 s state at speed 2 reports 0.6. At zero or negative
    // speed the unscaled length is given.
    info.length = info.speed > 0.0f ? StateLength(s) / info.speed : StateLength(s);
    info.loop = s.loop;
    return info;
}

// State changes go through here so that baseTagHash_ stays in step with layer 0, which is
// recognised by its address; run therefore has to be an element of layers_, not a copy.
void Animator::SetState(LayerRun& run, int state) {
    run.state = state;
    if (&run == layers_.data()) baseTagHash_ = bound_->layers[0].states[state].tagHash;
}

int Animator::GetCurrentStateTagHash(int layer) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return AnimatorStateInfo{}.tagHash;
    return layer == 0 ? baseTagHash_ : bound_->layers[layer].states[layers_[layer].state].tagHash;
}

float Animator::GetCurrentStateNormalizedTime(int layer) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return AnimatorStateInfo{}.normalizedTime;
    return layers_[layer].time;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].fading;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[layer].weight : 0.0f;
}

// Layer 0 is ignored and keeps the weight its controller gave it.
void Animator::SetLayerWeight(int layer, float w) {
    if (layer > 0 && layer < static_cast<int>(layers_.size())) layers_[layer].weight = math::Clamp01(w);
}

// Cuts to the state with no fade and drops one in progress. Parameters and set triggers stay, so
// the next check may leave the state again.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!bound_) Bind();
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return;
    const int s = bound_->layers[layer].FindState(stateName);
    if (s < 0) {
        Log::Warn("'{}': Play of state '{}', which layer {} of {} does not have", gameObject()->name(), stateName,
                  layer, bound_->path);
        return;
    }
    LayerRun& run = layers_[layer];
    SetState(run, s);
    run.time = normalizedTime;
    run.entered = true;
    run.fading = false;
    run.checkedState = -1;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    Transform* t = FindBoneObject(bone);
    // Handing the bone out also passes it to KeepBonePosed; FindBoneObject is the lookup without
    // that step.
    if (t) const_cast<Animator*>(this)->KeepBonePosed(t);
    return t;
}

Transform* Animator::FindBoneObject(HumanBodyBones bone) const {
    Skeleton* s = gameObject()->GetComponent<Skeleton>();
    if (s) return s->GetBone(bone);
    // A template may spell the bones out without a Skeleton component.
    const std::string_view name = HumanBoneName(bone);
    if (name.empty()) return nullptr;
    // Walks all descendants with the last child first, so of two bones with the same name the
    // later sibling's branch wins. The animator's own object is not tested.
    std::vector<Transform*> stack(transform()->children().begin(), transform()->children().end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->name() == name) return t;
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
    return nullptr;
}

// The pass

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // All conditions have to hold, and an empty list does, which lets a transition depend on exit
    // time alone. Greater and Less are strict.
    for (const AnimatorCondition& c : t.conditions) {
        const ParamValue& p = params_[c.parameter];
        const float v = c.intParameter ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = p.i == c.intThreshold; break;
            case AnimatorConditionMode::NotEqual: ok = p.i != c.intThreshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::StartTransition(LayerRun& run, const AnimatorLayer& layer, const AnimatorTransition& t) {
    // Triggers are used up by the transition they fire.
    for (const AnimatorCondition& c : t.conditions)
        if (bound_->parameters[c.parameter].type == AnimatorParameterType::Trigger && params_[c.parameter].b) {
            params_[c.parameter].b = false;
            ParameterChanged(c.parameter);
        }
    const AnimatorState& from = layer.states[run.state];
    // A duration that is not fixed is a fraction of the state being left: 0.25 of a 1.2 s state at
    // speed 1.5 is 0.2 s. At state speed 0 the floor applies, which makes the fade very long.
    float duration = t.fixedDuration ? t.duration : t.duration * StateLength(from) / std::max(kMinLength, from.speed);
    if (run.fading) {
        // Interrupting a fade: fade on from the pose as it stands.
        const size_t li = static_cast<size_t>(&run - layers_.data());
        // Sampled before SetState and the new times below, while the layer still describes the old
        // fade; final_ is borrowed to hold the result.
        SampleLayer(li, LayerPoseOf(li, nullptr), final_);
        run.frozen.rotations = final_.rotations;
        run.frozen.rootOffset = final_.rootOffset;
        run.sourceFrozen = true;
    } else {
        // An ordinary fade remembers the old state and its time, and Advance keeps that state
        // playing underneath.
        run.source = run.state;
        run.sourceTime = run.time;
        run.sourceFrozen = false;
    }
    SetState(run, t.destination);
    run.time = t.offset;
    run.entered = true;
    run.fadeElapsed = 0.0f;
    run.fadeDuration = duration;
    // A zero duration is a plain cut.
    run.fading = duration > 0.0f;
}

void Animator::CheckTransitions(LayerRun& run, const AnimatorLayer& layer, float n0, float n1) {
    // Conditions read parameters only: in the state checked last time, a transition without exit
    // time that failed then and reads no parameter set since fails again. The first transition
    // whose conditions hold is the same as with every one of them looked at.
    const uint64_t changed = run.checkedState == run.state ? run.changedParameters : ~uint64_t{0};
    // Cleared before the tests, so that the mark StartTransition leaves when it uses up a trigger
    // survives to the next check.
    run.changedParameters = 0;
    // Stays -1 when a transition fires, so the next check starts from scratch in the new state.
    run.checkedState = -1;
    // Transitions from any state go before the state's own, and list order decides among them; at
    // most one fires per check.
    for (const AnimatorTransition& t : layer.anyStateTransitions) {
        if (t.destination == run.state && !t.canTransitionToSelf) continue;
        if ((t.parameterMask & changed) == 0) continue;
        if (ConditionsHold(t)) {
            StartTransition(run, layer, t);
            return;
        }
    }
    const AnimatorState& s = layer.states[run.state];
    const int checked = run.state;
    for (const AnimatorTransition& t : s.transitions) {
        // An exit time can be reached with no parameter set, so these transitions are looked at
        // every time.
        if (!t.hasExitTime && (t.parameterMask & changed) == 0) continue;
        if (t.hasExitTime) {
            bool reached;
            // With exit time 0.75, a step from 1.7 to 1.8 passes it, as floor(1.05) is above
            // floor(0.95); the next step to 1.9 does not. If the conditions fail at that moment,
            // the chance returns one loop later. The last clause covers exit time 0 on entry,
            // where no whole number is crossed.
            if (s.loop && t.exitTime < 1.0f) {
                // Each loop offers the exit once, at the same point of the clip.
                reached = std::floor(n1 - t.exitTime) > std::floor(n0 - t.exitTime) || (n0 == 0.0f && t.exitTime == 0.0f);
            } else {
                // Once passed, this exit stays open, so conditions that come true later still fire
                // it. For a looping state, 2.5 means after two and a half plays.
                reached = n1 >= t.exitTime;
            }
            if (!reached) continue;
        }
        if (ConditionsHold(t)) {
            StartTransition(run, layer, t);
            return;
        }
    }
    // Reached only when nothing fired, which is what allows the next check to skip transitions
    // whose parameters have not changed.
    run.checkedState = checked;
}

void Animator::FireEvents(const AnimatorState& s, int clip, float n0, float n1, bool fromEntry) {
    const AnimationClip& c = *bound_->clips[clip];
    c.ForEachEvent(n0, n1, s.loop, fromEntry, [&](int e) { events_.Fire(clip, e); });
}

void Animator::Advance(float dt) {
    if (!bound_ || bound_ != controller) Bind();
    if (!bound_) return;
    // A negative speed pauses and does not play backwards.
    const float rate = std::max(0.0f, speed);
    for (size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = bound_->layers[li];
        LayerRun& run = layers_[li];
        const AnimatorState& s = layer.states[run.state];
        const float n0 = run.time;
        int leadingClip = 0;  // no event has run since the blend was weighed
        // Seconds become a share of the state: 0.02 s at state speed 1.5 in a 0.6 s state adds
        // 0.05.
        const float n1 = n0 + dt * rate * s.speed / StateLength(s, leadingClip);
        const bool fromEntry = run.entered;
        run.entered = false;
        // Stored before the events run, so that a receiver's Play sets the time last and is not
        // overwritten.
        run.time = n1;
        FireEvents(s, leadingClip, n0, n1, fromEntry);
        if (!bound_ || bound_ != controller) return;  // an event swapped or dropped the controller
        if (run.fading) {
            // Fades run on the animator's speed alone, not on the state's.
            run.fadeElapsed += dt * rate;
            if (!run.sourceFrozen) {
                // The state being left keeps moving in the fade but raises no events.
                const AnimatorState& src = layer.states[run.source];
                run.sourceTime += dt * rate * src.speed / StateLength(src);
            }
            // Ended before the transition check, so a transition starting on this frame fades from
            // the state itself and not from a frozen pose.
            if (run.fadeElapsed >= run.fadeDuration) run.fading = false;
        }
        CheckTransitions(run, layer, n0, n1);
    }
    // Runs after all layers have moved, so the pose includes a transition begun in this same pass.
    MakePose();
}

}  // namespace engine
