// The animator's pose: sampling the states of its layers, sharing the result with every animator
// in the same pose this frame, the palette, and the few bone objects something reads.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PoseKeyMath.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Shared poses are sampled on a grid of clip time 1/120 s wide: half a frame at 60 frames a second,
// so a member is never more than a quarter frame off its own time and moves on every frame, while
// a crowd spread over a 0.6 s run cycle needs at most 72 poses of it.
constexpr float kTimeBucketSeconds = 1.0f / 120.0f;
// Blend weights, cross-fade progress and layer weights go in steps of 1/32: a step moves a limb
// by well under a degree in the game's clips.
constexpr float kWeightSteps = 32.0f;

// Inverse of a matrix with a bottom row of (0, 0, 0, 1).
Mat4 InverseAffine(const Mat4& m) {
    // Inverts rotation and scale as a 3x3 and turns the translation back through it. Scale 2 with
    // translation (4, 0, 0) gives scale 0.5 and translation (-2, 0, 0). The 3x3 part must be
    // invertible, so no axis may be scaled to zero.
    const glm::mat3 inv = glm::inverse(glm::mat3(m));
    Mat4 out(inv);
    out[3] = glm::vec4(-(inv * Vec3(m[3])), 1.0f);
    return out;
}

int Quantise(float w) { return pose_key::Round(math::Clamp01(w) * kWeightSteps); }
}  // namespace

// Which bones the palette holds and how to pose them

void Animator::BindPalette() {
    // All palette state is cleared first, so each early return below leaves the animator without a
    // palette. keptBones_ is not cleared: those requests are applied again at the end.
    paletteRig_ = nullptr;
    paletteSkeleton_.reset();
    humanBones_.fill(-1);
    boneObjects_.clear();
    posed_.clear();
    palette_ = PosePaletteStore::kNone;
    ownsPalette_ = false;
    shareable_ = false;
    Skeleton* skeleton = gameObject()->GetComponent<Skeleton>();
    if (!skeleton || !skeleton->description || skeleton->description->bones.empty()) return;
    skeleton->Build();
    const SkeletonDescription& d = *skeleton->description;
    if (d.bones.size() > 0xffff) {
        Log::Warn("'{}': a skeleton of {} bones has no palette", gameObject()->name(), d.bones.size());
        return;
    }
    PaletteRig rig;
    rig.bones.resize(d.bones.size());
    rig.rootSlot = rig_.hasRoot() ? AnimationRig::kRootSlot : -1;
    boneObjects_.resize(d.bones.size());
    int slotsInPalette = 0;
    for (size_t i = 0; i < d.bones.size(); ++i) {
        PaletteRig::Bone& b = rig.bones[i];
        b.parent = d.bones[i].parent;
        b.slot = rig_.SlotOf(d.bones[i].name);
        Transform* t = static_cast<int>(i) < skeleton->boneCount() ? skeleton->bone(static_cast<int>(i)) : nullptr;
        boneObjects_[i] = Ref<Transform>(t);
        if (b.slot >= 0) {
            ++slotsInPalette;
            b.restPosition = rig_.restPosition(b.slot);
            b.restRotation = rig_.restRotation(b.slot);
        } else if (t) {
            // A bone no clip moves stays as the template placed it.
            b.restPosition = t->localPosition();
            b.restRotation = t->localRotation();
        } else {
            b.restPosition = d.bones[i].position;
            b.restRotation = d.bones[i].rotation;
        }
        if (t) b.restScale = t->localScale();
    }
    rig.restInObject.resize(rig.bones.size());
    rig.restLocal.resize(rig.bones.size());
    // A bone's parent must come before it in the description, since restInObject[b.parent] is read
    // here while the list is being filled. WritePalette relies on the same order.
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const PaletteRig::Bone& b = rig.bones[i];
        const Mat4 local = math::TRS(b.restPosition, b.restRotation, b.restScale);
        rig.restLocal[i] = local;
        rig.restInObject[i] = b.parent >= 0 ? math::AffineMul(rig.restInObject[b.parent], local) : local;
    }
    paletteRig_ = PoseShare::Intern(rig);
    paletteSkeleton_ = skeleton->description;
    for (int h = 0; h < kHumanBoneCount; ++h)
        humanBones_[h] = BoneIndex(HumanBoneName(static_cast<HumanBodyBones>(h)));
    // Clips moving objects outside the skeleton (a free clip's lid) pose those objects themselves.
    shareable_ = slotsInPalette == rig_.slotCount() && layers_.size() <= kMaxSharedLayers;
    if (sharePoses && !shareable_)
        Log::Warn("'{}': sharePoses needs clips that move skeleton bones only and at most {} layers; posed alone",
                  gameObject()->name(), kMaxSharedLayers);
    // Gear the template hangs under a bone reads that bone.
    for (const Ref<Transform>& bone : boneObjects_) {
        const Transform* t = bone.Get();
        if (!t) continue;
        for (const Transform* c : t->children()) {
            const bool isBone = std::any_of(boneObjects_.begin(), boneObjects_.end(),
                                            [c](const Ref<Transform>& b) { return b.Get() == c; });
            if (!isBone) {
                KeepBonePosed(t);
                break;
            }
        }
    }
    // Requests from before this bind. Each is already in keptBones_, so KeepBonePosed appends
    // nothing to the vector this loop walks.
    for (const Ref<Transform>& kept : keptBones_) KeepBonePosed(kept.Get());
}

void Animator::KeepBonePosed(const Transform* bone) {
    if (!bone) return;
    if (std::none_of(keptBones_.begin(), keptBones_.end(), [bone](const Ref<Transform>& k) { return k.Get() == bone; }))
        keptBones_.emplace_back(const_cast<Transform*>(bone));
    // The request is recorded even with no palette yet, for BindPalette to take up later.
    if (!paletteRig_) return;
    int i = -1;
    for (size_t b = 0; b < boneObjects_.size(); ++b)
        if (boneObjects_[b].Get() == bone) i = static_cast<int>(b);
    if (i < 0 || std::any_of(posed_.begin(), posed_.end(), [i](const PosedBone& p) { return p.bone == i; })) return;
    posed_.push_back(PosedBone{i});
    std::sort(posed_.begin(), posed_.end(), [](const PosedBone& x, const PosedBone& y) { return x.bone < y.bone; });
    // Each posed bone hangs from the nearest posed bone above it through bones left at rest.
    const std::vector<PaletteRig::Bone>& bones = paletteRig_->bones;
    const std::vector<Mat4>& rest = paletteRig_->restInObject;
    // All anchors are worked out again, because the new bone may lie between a posed bone and its
    // old anchor. With bones 2 and 7 posed and 4 between them, adding 4 moves the anchor of 7 from
    // 2 to 4.
    for (PosedBone& p : posed_) {
        const int parent = bones[p.bone].parent;
        p.anchor = -1;
        for (int a = parent; a >= 0 && p.anchor < 0; a = bones[a].parent)
            if (std::any_of(posed_.begin(), posed_.end(), [a](const PosedBone& q) { return q.bone == a; })) p.anchor = a;
        const Mat4 parentRest = parent >= 0 ? rest[parent] : Mat4(1.0f);
        // The bones between anchor and parent stay at rest, so this matrix is constant: it takes
        // the parent's frame to the anchor's, and is the identity when the parent is the anchor.
        // With no anchor it is the parent's rest matrix in the object.
        p.anchorToParent = p.anchor >= 0 ? math::AffineMul(InverseAffine(rest[p.anchor]), parentRest) : parentRest;
    }
    // This frame's pose is already made, so the bone is posed now; otherwise its reader would see
    // the old transform until the next pass. An animator that does not share has its bones posed
    // by rig_.Apply.
    if (sharePoses && shareable_ && palette_ != PosePaletteStore::kNone &&
        paletteFrame_ == AnimationSystem::Palettes().frame())
        PoseBoneObjects(false);
}

bool Animator::GetBoneMatrix(int boneIndex, Mat4& world) const {
    if (!paletteRig_ || boneIndex < 0 || boneIndex >= static_cast<int>(paletteRig_->bones.size())) return false;
    const Mat4* bones = AnimationSystem::Palettes().BonesOfFrame(palette_, paletteFrame_);
    if (!bones) return false;
    world = math::AffineMul(transform()->localToWorldMatrix(), bones[boneIndex]);
    return true;
}

bool Animator::GetBoneMatrix(HumanBodyBones bone, Mat4& world) const {
    const int h = static_cast<int>(bone);
    return h >= 0 && h < kHumanBoneCount && GetBoneMatrix(humanBones_[h], world);
}

bool Animator::GetBonePosition(HumanBodyBones bone, Vec3& world) const {
    Mat4 m;
    if (GetBoneMatrix(bone, m)) {
        world = Vec3(m[3]);
        return true;
    }
    const Transform* t = FindBoneObject(bone);
    if (t) world = t->position();
    return t != nullptr;
}

PoseView Animator::pose() const {
    const PosePaletteStore& store = AnimationSystem::Palettes();
    if (palette_ == PosePaletteStore::kNone || paletteFrame_ != store.frame()) return {};
    return store.View(palette_);
}

int Animator::BoneIndex(std::string_view boneName) const {
    if (!paletteSkeleton_ || boneName.empty()) return -1;
    return paletteSkeleton_->Find(boneName);
}

// What the pose is made of

Animator::Motion Animator::MotionOf(const AnimatorLayer& layer, int state, float time, PoseKey* key) const {
    // With no key the motion keeps its exact time and blend. With a key both are snapped to the
    // grid, and the snapped values are returned as well as pushed: the pose that is sampled must
    // be the one the key describes, because other animators will take it.
    Motion m;
    m.state = state;
    m.time = time;
    const AnimatorState& s = layer.states[state];
    if (s.clip < 0) BlendWeights(s, m.w0, m.m0, m.m1);
    if (!key) return m;
    uint32_t blend = 0;
    if (s.clip < 0) {
        const int w = Quantise(m.w0);
        m.w0 = static_cast<float>(w) / kWeightSteps;
        if (w == 0) m.m0 = m.m1;  // only the second motion shows
        if (w == static_cast<int>(kWeightSteps)) m.m1 = m.m0;
        if (m.m0 == m.m1) m.w0 = 1.0f;
        // Motion indices take bits 0 to 7 and 8 to 15, the weight step the bits above. Motions 1
        // and 2 at step 16 give 1 + 512 + 1048576 = 1049089.
        blend = static_cast<uint32_t>(m.m0) | static_cast<uint32_t>(m.m1) << 8 | static_cast<uint32_t>(w) << 16;
    }
    // The time on the grid, wrapped for a loop, held at the ends otherwise.
    const float f = s.loop ? pose_key::Fraction(time) : math::Clamp01(time);
    // The length is taken after the blend was snapped, so animators with the same blend count the
    // same buckets. A 0.49 s motion gives 58.8, rounded up to 59; time 0.3 then falls on 17.7, so
    // bucket 18, and plays at 18 / 59 = 0.305. The max keeps a motion of no length from dividing
    // by zero.
    const int buckets = std::max(1, pose_key::Ceil(MotionLength(s, m) / kTimeBucketSeconds));
    int b = pose_key::Round(f * static_cast<float>(buckets));
    // The end of a loop is the same moment as its start: 0.995 * 59 rounds to 59 and becomes 0. A
    // motion that does not loop keeps the last bucket, so it can hold its final pose.
    if (s.loop && b >= buckets) b = 0;
    m.time = static_cast<float>(b) / static_cast<float>(buckets);
    key->Push(static_cast<uint32_t>(state) + 1);
    key->Push(static_cast<uint32_t>(b));
    key->Push(blend);
    return m;
}

Animator::LayerPose Animator::LayerPoseOf(size_t li, PoseKey* key) const {
    const AnimatorLayer& layer = bound_->layers[li];
    const LayerRun& run = layers_[li];
    LayerPose lp;
    lp.weight = li == 0 ? 1.0f : run.weight;
    if (li > 0 && key) {
        const int w = Quantise(run.weight);
        // A weight below 1/64 rounds to step 0 and the layer drops out. Only that 0 goes into the
        // key, so members match whatever state their idle layer is in.
        lp.weight = static_cast<float>(w) / kWeightSteps;
        key->Push(static_cast<uint32_t>(w));
    }
    // lp.current still has state -1 here and cannot be sampled; Compose skips the layer by the
    // same test on its weight.
    if (lp.weight <= 0.0f) return lp;  // an idle layer adds nothing
    lp.current = MotionOf(layer, run.state, run.time, key);
    lp.fading = run.fading;
    if (!run.fading) return lp;
    lp.frozen = run.sourceFrozen;
    lp.fade = math::Clamp01(run.fadeElapsed / run.fadeDuration);
    if (key) {
        const int f = Quantise(lp.fade);
        lp.fade = static_cast<float>(f) / kWeightSteps;
        // The top bit sets a fade apart from the weight of the next layer (0 to 32), the word that
        // could stand here without a fade.
        key->Push(0x80000000u | static_cast<uint32_t>(f));
    }
    if (!run.sourceFrozen) lp.source = MotionOf(layer, run.source, run.sourceTime, key);
    return lp;
}

std::vector<Animator::LayerPose>& Animator::LayerPoses() {
    static std::vector<LayerPose> poses;
    return poses;
}

bool Animator::GatherPose(PoseKey* key) {
    // State and motion indices mean something only within one controller, and slots only within
    // one rig, so both pointers lead the key.
    if (key) {
        key->count = 0;
        key->PushPointer(bound_.get());
        key->PushPointer(paletteRig_);
    }
    bool shared = key != nullptr;
    std::vector<LayerPose>& layerPoses = LayerPoses();
    if (layerPoses.size() < layers_.size()) layerPoses.resize(layers_.size());
    for (size_t li = 0; li < layers_.size(); ++li) {
        layerPoses[li] = LayerPoseOf(li, key);
        // A fade from a pose frozen mid-fade is this animator's own.
        if (layerPoses[li].fading && layerPoses[li].frozen) shared = false;
    }
    return shared;
}

// Sampling

void Animator::SampleMotion(const AnimatorLayer& layer, const Motion& m, PoseBuffer& pose) const {
    pose.Zero();
    pose.AddRest(1.0f);
    const AnimatorState& s = layer.states[m.state];
    if (s.clip >= 0) {
        const AnimationClip& c = *bound_->clips[s.clip];
        c.Sample(m.time * c.length, s.loop, 1.0f, rig_.SlotsOf(s.clip), pose);
    } else {
        const AnimationClip& a = *bound_->clips[s.motions[m.m0].clip];
        // Both clips are read at the same normalised time, each scaled by its own length, which
        // keeps them in step: at 0.25 a 0.8 s clip is read at 0.2 s and a 0.4 s clip at 0.1 s.
        a.Sample(m.time * a.length, s.loop, m.w0, rig_.SlotsOf(s.motions[m.m0].clip), pose);
        if (m.m1 != m.m0) {
            const AnimationClip& b = *bound_->clips[s.motions[m.m1].clip];
            b.Sample(m.time * b.length, s.loop, 1.0f - m.w0, rig_.SlotsOf(s.motions[m.m1].clip), pose);
        }
    }
    pose.Normalize();
}

void Animator::SampleLayer(size_t li, const LayerPose& lp, PoseBuffer& out) {
    const AnimatorLayer& layer = bound_->layers[li];
    const LayerRun& run = layers_[li];
    SampleMotion(layer, lp.current, out);
    if (!lp.fading) return;
    if (lp.frozen) {
        // Copied rather than swapped, because the frozen pose is needed again on the later frames
        // of the fade.
        scratch_.rotations = run.frozen.rotations;
        scratch_.rootOffset = run.frozen.rootOffset;
    } else {
        SampleMotion(layer, lp.source, scratch_);
    }
    // Blends from the source towards the current state: a fade of 0.25 is a quarter of the way.
    // The result lies in scratch_, so the swap hands it to `out` without a copy.
    scratch_.BlendTowards(out, lp.fade);
    std::swap(scratch_.rotations, out.rotations);
    std::swap(scratch_.rootOffset, out.rootOffset);
}

// Each layer on its own, then the layers over each other.
void Animator::Compose() {
    const std::vector<LayerPose>& layerPoses = LayerPoses();
    for (size_t li = 0; li < layers_.size(); ++li)
        if (li == 0 || layerPoses[li].weight > 0.0f) SampleLayer(li, layerPoses[li], layers_[li].pose);
    final_.rotations = layers_[0].pose.rotations;
    final_.rootOffset = layers_[0].pose.rootOffset;
    for (size_t li = 1; li < layers_.size(); ++li)
        if (layerPoses[li].weight > 0.0f) final_.BlendTowards(layers_[li].pose, layerPoses[li].weight, &layers_[li].mask);
}

void Animator::MakePose() {
    PoseShare& share = AnimationSystem::Shared();
    const bool crowd = sharePoses && shareable_;
    if (crowd && AnimationSystem::InPass()) {
        PoseKey key;
        if (GatherPose(&key)) {
            const uint32_t found = share.Find(key);
            if (found != PoseShare::kNone) {
                palette_ = found;
                paletteFrame_ = AnimationSystem::Palettes().frame();
                // Others may be using this palette, so a later pose in the same frame must take a
                // new one instead of writing over it.
                ownsPalette_ = false;
                ++share.reused;
            } else {
                Compose();
                // Passing false gives up ownership at once, since the palette is offered to others
                // in the next line.
                WritePalette(final_, false);
                share.Insert(key, palette_);
                ++share.sampled;
            }
            PoseBoneObjects(true);
            return;
        }
    }
    // Run again even after a crowd gather that could not be shared, which left the layer poses
    // snapped to the grid; this one fills in the exact values.
    GatherPose(nullptr);
    Compose();
    if (paletteRig_) {
        WritePalette(final_, true);
        ++share.sampled;
    }
    if (crowd) PoseBoneObjects(false);
    else rig_.Apply(final_);
}

// The palette and the bone objects

uint32_t Animator::WritePalette(const PoseBuffer& p, bool reuseOwn) {
    PosePaletteStore& store = AnimationSystem::Palettes();
    const auto count = static_cast<uint16_t>(paletteRig_->bones.size());
    const bool reuse = reuseOwn && ownsPalette_ && palette_ != PosePaletteStore::kNone && paletteFrame_ == store.frame();
    if (!reuse) palette_ = store.Add(count);
    paletteFrame_ = store.frame();
    ownsPalette_ = reuseOwn;
    Mat4* out = store.Write(palette_);
    for (uint16_t i = 0; i < count; ++i) {
        const PaletteRig::Bone& b = paletteRig_->bones[i];
        Mat4 local;
        if (b.slot >= 0) {
            const Quat r = b.restRotation * p.rotations[b.slot];
            const Vec3 at = b.slot == paletteRig_->rootSlot ? b.restPosition + p.rootOffset : b.restPosition;
            local = math::TRS(at, r, b.restScale);
        } else {
            local = paletteRig_->restLocal[i];  // a bone no clip moves
        }
        out[i] = b.parent >= 0 ? math::AffineMul(out[b.parent], local) : local;
    }
    return palette_;
}

// A posed bone object's local pose puts it where the palette has it, under bones left at rest.
// Fighters sharing a palette share these poses too: the first works them out, the others copy.
void Animator::PoseBoneObjects(bool shared) const {
    if (posed_.empty()) return;
    const Mat4* palette = AnimationSystem::Palettes().bones(palette_);
    PoseShare& share = AnimationSystem::Shared();
    for (const PosedBone& p : posed_) {
        Transform* t = boneObjects_[p.bone].Get();
        if (!t) continue;
        // The anchor is part of the look-up because it shapes the local pose: members keeping
        // different bones can have different anchors for the same bone.
        if (const PoseShare::BoneLocal* known = shared ? share.FindBone(palette_, p.bone, p.anchor) : nullptr) {
            t->SetLocalPosition(known->position);
            t->SetLocalRotation(known->rotation);
            continue;
        }
        // `parent` is where the bone's parent object ends up with the bones between at rest, which
        // need not be where the palette has it. The local pose taken against it lets the bone
        // reach its palette place all the same.
        const Mat4 parent = p.anchor >= 0 ? math::AffineMul(palette[p.anchor], p.anchorToParent) : p.anchorToParent;
        const Mat4 local = math::AffineMul(InverseAffine(parent), palette[p.bone]);
        // quat_cast needs a pure rotation, so the scale is divided out of the axes first. The
        // scale is not written to the object, which keeps its own.
        const glm::mat3 axes(glm::normalize(Vec3(local[0])), glm::normalize(Vec3(local[1])), glm::normalize(Vec3(local[2])));
        const PoseShare::BoneLocal worked{Vec3(local[3]), glm::normalize(glm::quat_cast(axes))};
        t->SetLocalPosition(worked.position);
        t->SetLocalRotation(worked.rotation);
        if (shared) share.InsertBone(palette_, p.bone, p.anchor, worked);
    }
}

}  // namespace engine
