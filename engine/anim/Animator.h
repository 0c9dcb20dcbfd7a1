#pragma once

#include "engine/anim/AnimationEventBinder.h"
#include "engine/anim/AnimationRig.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/PoseBuffer.h"
#include "engine/anim/PosePalette.h"
#include "engine/core/Behaviour.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SkeletonDescription;
class Transform;

// Runs an animator controller on its object: parameters drive the states of each layer, the
// states' clips pose the bones and raise their events. The animation system advances every
// enabled animator once a frame, after Update, coroutines and tweens.
class Animator final : public Behaviour {
public:
    std::shared_ptr<AnimatorController> controller;  // asset path in templates
    float speed = 1.0f;                              // playback rate of every layer

    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // Loads and starts another controller (from the default states, with default parameters).
    void SetController(const std::string& path);
    void SetController(std::shared_ptr<AnimatorController> c);

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int id, float value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int id, int value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;  // a trigger reads true while set

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Jumps to a state now, without a cross-fade.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    // Back to the default states with default parameters; bones are looked up again.
    void Rebind();

    // The bone of the humanoid skeleton on this object, or null.
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    // This frame's bone palette (see PosePalette.h): valid from the Animate phase to the next;
    // empty when the animator did not pose this frame or its object has no skeleton description.
    PoseView pose() const;
    // Index of a bone (a BonePart's `bone` name) in this animator's palettes; -1 when the skeleton
    // has no such bone, or for "" (the object itself).
    int BoneIndex(std::string_view boneName) const;

    // One animation pass of dt scaled seconds: states, transitions, events, then the pose.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParamValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = 0;
        float time = 0.0f;      // normalised time of the current state
        bool entered = true;    // events at time 0 still due
        bool fading = false;
        bool sourceFrozen = false;
        int source = -1;
        float sourceTime = 0.0f;
        float fadeElapsed = 0.0f, fadeDuration = 0.0f;
        float weight = 1.0f;
        std::vector<unsigned char> mask;
        PoseBuffer pose, frozen;
    };

    void Bind();
    void ResetStates();
    int Param(int id, AnimatorParameterType type, const char* op) const;
    float StateLength(const AnimatorState& s) const;
    void BlendWeights(const AnimatorState& s, float& w0, int& m0, int& m1) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void StartTransition(LayerRun& run, const AnimatorLayer& layer, const AnimatorTransition& t);
    void CheckTransitions(LayerRun& run, const AnimatorLayer& layer, float n0, float n1);
    void FireEvents(const AnimatorState& s, float n0, float n1, bool fromEntry);
    void SampleState(const AnimatorState& s, float normalizedTime, PoseBuffer& pose) const;
    void BindPalette();
    void WritePalette(const PoseBuffer& pose);

    std::shared_ptr<AnimatorController> bound_;  // the controller the runtime state below belongs to
    std::vector<ParamValue> params_;
    std::vector<LayerRun> layers_;
    AnimationRig rig_;
    AnimationEventBinder events_;
    PoseBuffer scratch_, final_;
    // The palette's bones in skeleton order: parent, rest pose and the rig slot posing it (-1: at rest).
    struct PaletteBone {
        int parent = -1;
        int slot = -1;
        Vec3 restPosition{0.0f};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1.0f};
    };
    std::vector<PaletteBone> paletteBones_;
    std::shared_ptr<const SkeletonDescription> paletteSkeleton_;
    uint32_t palette_ = PosePaletteStore::kNone;
    uint64_t paletteFrame_ = 0;
    mutable std::vector<int> warnedIds_;
    bool wasEnabled_ = false;
};

}  // namespace engine
