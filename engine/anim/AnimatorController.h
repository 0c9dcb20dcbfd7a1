#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationClip;
class AssetDatabase;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
    // Set by the parser, so a check reads the parameter's value alone:
    bool intParameter = false;  // the parameter is an int (greater/less compare its value as a float)
    int intThreshold = 0;       // the threshold rounded, for equals/notEqual
};

struct AnimatorTransition {
    int destination = -1;          // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;         // normalised time of the source state
    float duration = 0.1f;         // cross-fade length
    bool fixedDuration = true;     // duration in seconds; false: in source-state lengths
    float offset = 0.0f;           // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions only
    // A bit per parameter the conditions read (bit 63 stands for every parameter from the 64th on);
    // set by the parser. While none of them changes, the conditions keep their result.
    uint64_t parameterMask = 0;
};

struct AnimatorBlendMotion {
    int clip = -1;        // index into the controller's clips
    float threshold = 0.0f;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    int fullPathHash = 0;  // "Layer.State"
    std::string tag;
    int tagHash = 0;
    float speed = 1.0f;
    bool loop = false;
    int clip = -1;                               // a single clip, or
    int blendParameter = -1;                     // a 1D blend tree over a float parameter
    std::vector<AnimatorBlendMotion> motions;    // sorted by threshold
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::vector<std::string> mask;  // bones this layer overrides; empty: all of them

    int FindState(std::string_view name) const;
};

// An animator controller asset: parameters, layers of states and the transitions between them.
//
//   {"parameters": [{"name": "Speed", "type": "float"}, {"name": "Jump", "type": "trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Move",
//      "states": [
//        {"name": "Move", "blend": {"parameter": "Speed", "motions": [{"clip": "anim/clips/idle.json", "threshold": 0},
//                                                                     {"clip": "anim/clips/run.json", "threshold": 1}]},
//         "transitions": [{"to": "Jump", "duration": 0.1, "conditions": [{"parameter": "Jump", "mode": "if"}]}]},
//        {"name": "Jump", "clip": "anim/clips/jump.json", "tag": "Air", "speed": 1.2, "loop": false,
//         "transitions": [{"to": "Move", "exitTime": 0.9, "duration": 0.2}]}],
//      "anyState": [{"to": "Jump", "conditions": [...]}]}]}
//
// Types: "float", "int", "bool", "trigger" (with "default"). Condition modes: "if", "ifNot" (bools
// and triggers), "greater", "less" (numbers), "equals", "notEqual" (ints), with "threshold".
// A transition with "exitTime" waits for the source state to reach it; "fixedDuration": false
// measures "duration" in source-state lengths. A later layer overrides the bones of its "mask"
// (all bones without one) by its "weight".
class AnimatorController {
public:
    std::string path;
    std::vector<AnimatorParameter> parameters;
    // parameters[i]'s id and type, side by side for the look-ups every Set and Get makes.
    struct ParameterId {
        int nameHash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
    };
    std::vector<ParameterId> parameterIds;
    std::vector<AnimatorLayer> layers;
    std::vector<std::shared_ptr<AnimationClip>> clips;  // each clip once

    int FindParameter(int nameHash) const;
    // Appends a parameter to parameters and parameterIds and to the table FindParameter reads.
    void AddParameter(AnimatorParameter p);
    // The bit of parameter `index` in a transition's parameterMask.
    static uint64_t ParameterBit(int index) { return uint64_t{1} << (index < 63 ? index : 63); }

    static std::shared_ptr<AnimatorController> Parse(const std::string& file, AssetDatabase& db);
    // The same from a document already parsed; `file` names it in errors, clips load from `db`.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& file,
                                                        AssetDatabase& db);

private:
    std::vector<int> parameterSlots_;  // open addressing by id: index into parameterIds, -1 empty
};

}  // namespace engine
