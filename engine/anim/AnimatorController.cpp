/*
 * Turns a controller's JSON document into an AnimatorController in which names have become
 * indices, and keeps the hash table that finds a parameter by its id. Parse loads the document and
 * hands it to FromJson, which runs a Parser that writes straight into the new controller.
 * Parameters are read first, because conditions and blends look them up, and within a layer the
 * states come before the transitions that point at them. Bad data ends in the reader's Fail, and
 * the code after such a call relies on it not returning.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimJson.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorHash.h"
#include "engine/core/AssetDatabase.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Compares whole names in order and returns the first match, or -1. Transitions and defaultState
// store the result, so a layer's states must keep their order once parsed.
int AnimatorLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {
// The product is shifted down before masking, so the slot also depends on bits of the id above the
// mask. The cast makes the product wrap as unsigned instead of overflowing an int. `mask` must be
// a power of two minus one.
size_t SlotOf(int hash, size_t mask) { return (static_cast<uint32_t>(hash) * 0x9e3779b1u >> 7) & mask; }
}  // namespace

int AnimatorController::FindParameter(int hash) const {
    // Without this, size() - 1 would wrap for a controller that has no parameters yet.
    if (parameterSlots_.empty()) return -1;
    const size_t mask = parameterSlots_.size() - 1;
    // Probes onward from the home slot and wraps at the end of the table. An empty slot proves the
    // id absent, since entries are not removed one by one, and AddParameter leaves enough slots
    // empty for the loop to end. The result indexes both parameters and parameterIds.
    for (size_t i = SlotOf(hash, mask);; i = (i + 1) & mask) {
        const int p = parameterSlots_[i];
        if (p < 0) return -1;
        if (parameterIds[p].nameHash == hash) return p;
    }
}

// Appends to both vectors, so they stay parallel, then rebuilds the table. Duplicates are not
// looked for: with two equal ids FindParameter would return the earlier, so the parser checks
// before it adds.
void AnimatorController::AddParameter(AnimatorParameter p) {
    parameterIds.push_back({p.nameHash, p.type});
    parameters.push_back(std::move(p));
    // At most a quarter full, so a look-up mostly reads one slot.
    size_t size = 16;
    while (size < parameterIds.size() * 4) size *= 2;
    // The whole table is refilled because a new size changes the mask and with it the home slots.
    // Four parameters fit 16 slots (4 * 4 is not above 16); the fifth asks for 20 and gets 32.
    parameterSlots_.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t p = 0; p < parameterIds.size(); ++p) {
        size_t i = SlotOf(parameterIds[p].nameHash, mask);
        while (parameterSlots_[i] >= 0) i = (i + 1) & mask;
        parameterSlots_[i] = static_cast<int>(p);
    }
}

namespace {

using json = nlohmann::json;

// Holds references to the file name, the database and the controller, so it must not outlive the
// FromJson call that makes it. Its methods take `place`, the path inside the document that an
// error names, such as layers[0].states[2].blend.
struct Parser {
    const std::string& file;
    AssetDatabase& db;
    anim_json::Reader r;
    AnimatorController& out;

    // Loads a clip and returns its index in out.clips, adding it only if it is new. Clips are
    // compared by pointer, so two mentions share an entry when the database returns the same
    // object for both.
    int Clip(const json& j, const std::string& place) {
        if (!j.is_string() || j.get<std::string>().empty()) r.Fail(place, "expected a clip asset path");
        const std::string p = j.get<std::string>();
        if (std::string problem = AssetDatabase::PathProblem(p); !problem.empty()) r.Fail(place, problem);
        std::shared_ptr<AnimationClip> clip;
        try {
            clip = db.Load<AnimationClip>(p);
        } catch (const DataError&) {
            throw;  // names the clip file and the place in it
        } catch (const std::exception& e) {
            r.Fail(place, e.what());
        }
        for (size_t i = 0; i < out.clips.size(); ++i)
            if (out.clips[i] == clip) return static_cast<int>(i);
        out.clips.push_back(clip);
        return static_cast<int>(out.clips.size()) - 1;
    }

    // Resolves the parameter and checks the mode against its type, so a stored condition does not
    // pair a mode with a type it cannot compare. The controller's parameters must already be read.
    AnimatorCondition Condition(const json& j, const std::string& place) {
        r.Object(j, place);
        AnimatorCondition c;
        const std::string name = r.String(j, "parameter", place);
        c.parameter = out.FindParameter(AnimatorHash(name));
        if (c.parameter < 0) r.Fail(place + ".parameter", "unknown parameter '" + name + "'");
        const AnimatorParameterType type = out.parameters[c.parameter].type;
        const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        const std::string mode = r.StringOr(j, "mode", "if", place);
        if (mode == "if") c.mode = AnimatorConditionMode::If;
        else if (mode == "ifNot") c.mode = AnimatorConditionMode::IfNot;
        else if (mode == "greater") c.mode = AnimatorConditionMode::Greater;
        else if (mode == "less") c.mode = AnimatorConditionMode::Less;
        else if (mode == "equals") c.mode = AnimatorConditionMode::Equals;
        else if (mode == "notEqual") c.mode = AnimatorConditionMode::NotEqual;
        else r.Fail(place + ".mode", "unknown mode '" + mode + "'");
        const bool wantsFlag = c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
        if (wantsFlag != flag)
            r.Fail(place + ".mode", "mode '" + mode + "' does not fit parameter '" + name + "'");
        if ((c.mode == AnimatorConditionMode::Equals || c.mode == AnimatorConditionMode::NotEqual) &&
            type != AnimatorParameterType::Int)
            r.Fail(place + ".mode", "'" + mode + "' compares ints; '" + name + "' is not one");
        c.threshold = r.FloatOr(j, "threshold", 0.0f, place);
        c.intParameter = type == AnimatorParameterType::Int;
        // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. It is filled for
        // every type, though equals and notEqual are accepted for ints only.
        c.intThreshold = static_cast<int>(std::lround(c.threshold));
        return c;
    }

    AnimatorTransition Transition(const json& j, const std::string& place, const AnimatorLayer& layer,
                                  bool anyState) {
        r.Object(j, place);
        AnimatorTransition t;
        const std::string to = r.String(j, "to", place);
        t.destination = layer.FindState(to);
        if (t.destination < 0) r.Fail(place + ".to", "unknown state '" + to + "' in layer '" + layer.name + "'");
        t.hasExitTime = j.contains("exitTime") && !j["exitTime"].is_null();
        if (t.hasExitTime) {
            t.exitTime = r.Float(j["exitTime"], place + ".exitTime");
            if (t.exitTime < 0.0f) r.Fail(place + ".exitTime", "cannot be negative");
            if (anyState) r.Fail(place + ".exitTime", "an any-state transition has no source to wait for");
        }
        t.duration = r.FloatOr(j, "duration", 0.1f, place);
        if (t.duration < 0.0f) r.Fail(place + ".duration", "cannot be negative");
        t.fixedDuration = r.BoolOr(j, "fixedDuration", true, place);
        t.offset = r.FloatOr(j, "offset", 0.0f, place);
        t.canTransitionToSelf = r.BoolOr(j, "canTransitionToSelf", false, place);
        const json& conds = r.ArrayOr(j, "conditions", place);
        for (size_t i = 0; i < conds.size(); ++i)
            t.conditions.push_back(Condition(conds[i], fmt::format("{}.conditions[{}]", place, i)));
        // Conditions on parameters 2 and 5 give 4 | 32 = 36. Parameters 63 and 64 share the top
        // bit, so a change to one also counts for transitions that read the other.
        for (const AnimatorCondition& c : t.conditions) t.parameterMask |= AnimatorController::ParameterBit(c.parameter);
        if (!t.hasExitTime && t.conditions.empty())
            r.Fail(place, "a transition needs conditions or an exit time, or it would fire every frame");
        return t;
    }

    void Parameters(const json& j) {
        const json& list = r.ArrayOr(j, "parameters", "");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string place = fmt::format("parameters[{}]", i);
            r.Object(list[i], place);
            AnimatorParameter p;
            p.name = r.String(list[i], "name", place);
            p.nameHash = AnimatorHash(p.name);
            // The test is on the hash, so two different names with the same hash are refused as
            // well; FindParameter could not tell them apart.
            if (out.FindParameter(p.nameHash) >= 0) r.Fail(place + ".name", "parameter '" + p.name + "' appears twice");
            const std::string type = r.String(list[i], "type", place);
            if (type == "float") {
                p.type = AnimatorParameterType::Float;
                p.defaultFloat = r.FloatOr(list[i], "default", 0.0f, place);
            } else if (type == "int") {
                p.type = AnimatorParameterType::Int;
                p.defaultInt = r.IntOr(list[i], "default", 0, place);
            } else if (type == "bool") {
                p.type = AnimatorParameterType::Bool;
                p.defaultBool = r.BoolOr(list[i], "default", false, place);
            } else if (type == "trigger") {
                p.type = AnimatorParameterType::Trigger;
            } else {
                r.Fail(place + ".type", "unknown type '" + type + "' (float, int, bool or trigger)");
            }
            out.AddParameter(std::move(p));
        }
    }

    // Fills all of a state but its transitions, which Layers adds later. Parameters must be
    // loaded, as a blend looks one up.
    void State(const json& j, const std::string& place, const std::string& layerName, AnimatorState& s) {
        s.name = r.String(j, "name", place);
        s.nameHash = AnimatorHash(s.name);
        s.fullPathHash = AnimatorHash(layerName + "." + s.name);
        s.tag = r.StringOr(j, "tag", "", place);
        s.tagHash = AnimatorHash(s.tag);
        s.speed = r.FloatOr(j, "speed", 1.0f, place);
        if (s.speed < 0.0f) r.Fail(place + ".speed", "cannot be negative");
        const bool hasClip = j.contains("clip"), hasBlend = j.contains("blend");
        if (hasClip == hasBlend) r.Fail(place, "a state plays either a \"clip\" or a \"blend\"");
        bool clipLoops = false;
        if (hasClip) {
            s.clip = Clip(j["clip"], place + ".clip");
            clipLoops = out.clips[s.clip]->loop;
        } else {
            const std::string bp = place + ".blend";
            const json& b = r.Object(j["blend"], bp);
            const std::string param = r.String(b, "parameter", bp);
            s.blendParameter = out.FindParameter(AnimatorHash(param));
            if (s.blendParameter < 0) r.Fail(bp + ".parameter", "unknown parameter '" + param + "'");
            if (out.parameters[s.blendParameter].type != AnimatorParameterType::Float)
                r.Fail(bp + ".parameter", "a blend needs a float parameter; '" + param + "' is not one");
            const json& motions = r.Array(b, "motions", bp);
            if (motions.empty()) r.Fail(bp + ".motions", "a blend needs at least one motion");
            for (size_t i = 0; i < motions.size(); ++i) {
                const std::string mp = fmt::format("{}.motions[{}]", bp, i);
                r.Object(motions[i], mp);
                AnimatorBlendMotion m;
                // A const json must not be indexed with a missing key, so an absent clip is passed
                // on as null and Clip reports it with its place.
                m.clip = Clip(r.Object(motions[i], mp).contains("clip") ? motions[i]["clip"] : json(), mp + ".clip");
                // Without thresholds the motions sit at 0, 1, 2 and so on, in the order written.
                m.threshold = r.FloatOr(motions[i], "threshold", static_cast<float>(i), mp);
                s.motions.push_back(m);
            }
            std::stable_sort(s.motions.begin(), s.motions.end(),
                             [](const auto& a, const auto& b2) { return a.threshold < b2.threshold; });
            // Read after the sort: the default comes from the motion with the lowest threshold,
            // which need not be the first one written.
            clipLoops = out.clips[s.motions[0].clip]->loop;
        }
        s.loop = r.BoolOr(j, "loop", clipLoops, place);
    }

    void Layers(const json& j) {
        const json& list = r.Array(j, "layers", "");
        if (list.empty()) r.Fail("layers", "a controller needs a layer");
        for (size_t li = 0; li < list.size(); ++li) {
            const std::string place = fmt::format("layers[{}]", li);
            const json& lj = r.Object(list[li], place);
            AnimatorLayer layer;
            layer.name = r.StringOr(lj, "name", li == 0 ? "Base Layer" : fmt::format("Layer {}", li), place);
            // The first layer has nothing below it to blend with, so a weight given for it is
            // ignored.
            layer.weight = li == 0 ? 1.0f : r.FloatOr(lj, "weight", 1.0f, place);
            for (const json& m : r.ArrayOr(lj, "mask", place)) {
                if (!m.is_string()) r.Fail(place + ".mask", "expected bone names");
                layer.mask.push_back(m.get<std::string>());
            }
            const json& states = r.Array(lj, "states", place);
            if (states.empty()) r.Fail(place + ".states", "a layer needs a state");
            layer.states.resize(states.size());
            for (size_t si = 0; si < states.size(); ++si) {
                const std::string sp = fmt::format("{}.states[{}]", place, si);
                State(r.Object(states[si], sp), sp, layer.name, layer.states[si]);
                // Names must be unique in a layer because FindState stops at the first match, and
                // a second state could not be reached by name.
                for (size_t k = 0; k < si; ++k)
                    if (layer.states[k].name == layer.states[si].name)
                        r.Fail(sp + ".name", "state '" + layer.states[si].name + "' appears twice");
            }
            // Transitions second, so they may name states further down.
            for (size_t si = 0; si < states.size(); ++si) {
                const std::string sp = fmt::format("{}.states[{}]", place, si);
                const json& tl = r.ArrayOr(states[si], "transitions", sp);
                for (size_t ti = 0; ti < tl.size(); ++ti)
                    layer.states[si].transitions.push_back(
                        Transition(tl[ti], fmt::format("{}.transitions[{}]", sp, ti), layer, false));
            }
            const json& any = r.ArrayOr(lj, "anyState", place);
            for (size_t ti = 0; ti < any.size(); ++ti)
                layer.anyStateTransitions.push_back(
                    Transition(any[ti], fmt::format("{}.anyState[{}]", place, ti), layer, true));
            const std::string def = r.StringOr(lj, "defaultState", layer.states[0].name, place);
            layer.defaultState = layer.FindState(def);
            if (layer.defaultState < 0) r.Fail(place + ".defaultState", "unknown state '" + def + "'");
            out.layers.push_back(std::move(layer));
        }
    }
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& file, AssetDatabase& db) {
    return FromJson(db.LoadJson(file), file, db);
}

// `c` leaves this function only after both passes have succeeded; an exception drops the
// half-filled controller. Parameters has to run before Layers.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& file,
                                                                 AssetDatabase& db) {
    auto c = std::make_shared<AnimatorController>();
    c->path = file;
    Parser p{file, db, anim_json::Reader(file), *c};
    p.r.Object(j, "");
    p.Parameters(j);
    p.Layers(j);
    return c;
}

ENGINE_REGISTER_ASSET_LOADER(AnimatorController, AnimatorController::Parse);

}  // namespace engine
