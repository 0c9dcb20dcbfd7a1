#pragma once

#include "engine/anim/AnimationEventBinder.h"
#include "engine/anim/AnimationRig.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/PoseBuffer.h"
#include "engine/anim/PosePalette.h"
#include "engine/anim/PoseShare.h"
#include "engine/core/Ref.h"
#include "engine/core/Behaviour.h"

#include <array>
#include <cstdint>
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
    // A crowd member: its pose is sampled on a grid of time and blend steps and shared with every
    // animator in the same pose this frame, and its bone objects are posed only once something
    // reads them (GetBoneTransform, KeepBonePosed); the palette always holds every bone.
    bool sharePoses = false;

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
    // Two fields of that info without the rest worked out, for a behaviour reading them every frame:
    // the current state's tag hash and normalised time (0 for both without a controller or layer).
    int GetCurrentStateTagHash(int layer) const;
    float GetCurrentStateNormalizedTime(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Jumps to a state now, without a cross-fade.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    // Back to the default states with default parameters; bones are looked up again.
    void Rebind();

    // The bone object of the humanoid skeleton on this object, or null. Asking for it keeps it
    // posed: bone objects of a skeleton with a palette are posed only once something reads them.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    // Keeps a bone object under this object posed every frame (and the bones above it), for a
    // reader of bone transforms: a renderer drawing from them, gear parented to the bone.
    void KeepBonePosed(const Transform* bone);
    // World matrix of a bone of the palette this frame (the last frame's during the pass, before
    // this animator posed again), without touching bone objects; false when there is no palette.
    bool GetBoneMatrix(int boneIndex, Mat4& world) const;
    bool GetBoneMatrix(HumanBodyBones bone, Mat4& world) const;
    // World position of a bone: from the palette when there is one, else from its bone object
    // (which this does not keep posed). False when the skeleton has no such bone.
    bool GetBonePosition(HumanBodyBones bone, Vec3& world) const;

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
        // The state whose transitions without exit time all failed at the last check (-1: none),
        // and the parameters set since (AnimatorController::ParameterBit): a transition reading
        // none of them fails again without a look at its conditions.
        int checkedState = -1;
        uint64_t changedParameters = ~uint64_t{0};
        std::vector<unsigned char> mask;
        PoseBuffer pose, frozen;
    };
    // A state's motion at one moment: its normalised time and blend.
    struct Motion {
        int state = -1;
        float time = 0.0f;
        int m0 = 0, m1 = 0;
        float w0 = 1.0f;
    };
    // What a layer's pose is made of this frame.
    struct LayerPose {
        Motion current, source;
        bool fading = false, frozen = false;
        float fade = 1.0f;    // share of the current state in a cross-fade
        float weight = 1.0f;  // the layer's weight over the layers below
    };
    static constexpr size_t kMaxSharedLayers = 4;

    void Bind();
    void ResetStates();
    int Param(int id, AnimatorParameterType type, const char* op) const;
    float StateLength(const AnimatorState& s) const;
    // The same, and the clip whose events the state raises at its present blend.
    float StateLength(const AnimatorState& s, int& leadingClip) const;
    float MotionLength(const AnimatorState& s, const Motion& m) const;
    void BlendWeights(const AnimatorState& s, float& w0, int& m0, int& m1) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    // Parameter i took a new value: every layer looks at the transitions reading it again.
    void ParameterChanged(int i);
    void StartTransition(LayerRun& run, const AnimatorLayer& layer, const AnimatorTransition& t);
    // Every change of a layer's state goes through here.
    void SetState(LayerRun& run, int state);
    void CheckTransitions(LayerRun& run, const AnimatorLayer& layer, float n0, float n1);
    void FireEvents(const AnimatorState& s, int clip, float n0, float n1, bool fromEntry);
    Motion MotionOf(const AnimatorLayer& layer, int state, float time, PoseKey* key) const;
    LayerPose LayerPoseOf(size_t layer, PoseKey* key) const;
    // What each layer's pose is made of, from GatherPose to Compose (one animator at a time).
    static std::vector<LayerPose>& LayerPoses();
    bool GatherPose(PoseKey* key);
    void MakePose();
    Transform* FindBoneObject(HumanBodyBones bone) const;
    void SampleMotion(const AnimatorLayer& layer, const Motion& m, PoseBuffer& pose) const;
    void SampleLayer(size_t layer, const LayerPose& lp, PoseBuffer& out);
    void Compose();
    void BindPalette();
    uint32_t WritePalette(const PoseBuffer& pose, bool reuseOwn);
    // `shared`: palette_ is this frame's shared palette, whose bone poses other animators reuse.
    void PoseBoneObjects(bool shared) const;

    std::shared_ptr<AnimatorController> bound_;  // the controller the runtime state below belongs to
    std::vector<ParamValue> params_;
    std::vector<LayerRun> layers_;
    AnimationRig rig_;
    AnimationEventBinder events_;
    PoseBuffer scratch_, final_;
    mutable std::vector<int> warnedIds_;
    bool wasEnabled_ = false;

    const PaletteRig* paletteRig_ = nullptr;  // interned; null: no palette
    std::shared_ptr<const SkeletonDescription> paletteSkeleton_;
    std::array<int, kHumanBoneCount> humanBones_{};  // each humanoid bone's index in the palette, or -1
    int baseTagHash_ = 0;                      // the tag of layer 0's state, read every frame by behaviours
    std::vector<Ref<Transform>> boneObjects_;  // parallel to the palette's bones
    std::vector<Ref<Transform>> keptBones_;    // bone objects something reads
    // A bone object kept posed, and the nearest posed bone above it (-1: the object) with the rest
    // pose between the two.
    struct PosedBone {
        int bone = -1;
        int anchor = -1;
        Mat4 anchorToParent{1.0f};
    };
    std::vector<PosedBone> posed_;             // by bone index, parents first
    bool shareable_ = false;                   // every slot the clips move is a palette bone
    uint32_t palette_ = PosePaletteStore::kNone;
    uint64_t paletteFrame_ = 0;
    bool ownsPalette_ = false;                 // no other animator uses palette_ this frame
};

}  // namespace engine
