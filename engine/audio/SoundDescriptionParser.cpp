/*
 * Turns a JSON sound description into the layer settings the synthesiser renders. The top-level
 * object is read into a set of defaults, then each entry of "layers" is read onto its own copy of
 * them, both through the same field reader. Plain numbers go through one table of names, members
 * and ranges; the other kinds of field have branches of their own. Notices added before a
 * DataError is thrown stay in the caller's list.
 */
#include "engine/audio/SoundDescriptionParser.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

using Json = nlohmann::json;

// A null `member` marks a field that can't be kept as a float; Reader::Apply stores it separately.
struct FloatField {
    const char* name;
    float SfxParams::*member;
    float min, max;
};

// The ranges repeat the notes in SfxParams.h and have to change together with them. Some lower
// bounds also keep the synthesiser from dividing by zero: it divides by noteLength, resonance and,
// when fitting a loop, frequency. The array size must match the number of rows, since a spare row
// would give the lookup in Apply a null name to compare.
constexpr std::array<FloatField, 22> kFloatFields{{
    {"volume", &SfxParams::volume, 0.0f, 1.0f},
    {"delay", &SfxParams::delay, 0.0f, 5.0f},
    {"attack", &SfxParams::attack, 0.0f, 5.0f},
    {"sustain", &SfxParams::sustain, 0.0f, 5.0f},
    {"punch", &SfxParams::punch, 0.0f, 1.0f},
    {"decay", &SfxParams::decay, 0.0f, 5.0f},
    {"frequency", &SfxParams::frequency, 20.0f, 8000.0f},
    {"minFrequency", &SfxParams::minFrequency, 20.0f, 8000.0f},
    {"slide", &SfxParams::slide, -40.0f, 40.0f},
    {"deltaSlide", &SfxParams::deltaSlide, -400.0f, 400.0f},
    {"vibratoDepth", &SfxParams::vibratoDepth, 0.0f, 12.0f},
    {"vibratoSpeed", &SfxParams::vibratoSpeed, 0.0f, 50.0f},
    {"noteLength", &SfxParams::noteLength, 0.01f, 2.0f},
    {"duty", &SfxParams::duty, 0.05f, 0.95f},
    {"dutySweep", &SfxParams::dutySweep, -5.0f, 5.0f},
    {"lowPass", &SfxParams::lowPass, 20.0f, 22050.0f},
    {"lowPassSweep", &SfxParams::lowPassSweep, -20.0f, 20.0f},
    {"resonance", &SfxParams::resonance, 0.5f, 10.0f},
    {"highPass", &SfxParams::highPass, 0.0f, 20000.0f},
    {"repeat", &SfxParams::repeat, 0.0f, 5.0f},
    {"length", &SfxParams::length, 0.0f, 10.0f},
    {"seed", nullptr, 0.0f, 4294967295.0f},
}};

// Refers to the caller's file name and notice list, so it must not outlive them.
struct Reader {
    const std::string& file;
    std::vector<std::string>& notices;

    float Number(const Json& v, const std::string& place, float min, float max) const {
        if (!v.is_number()) throw DataError(file, place, fmt::format("expected a number, found {}", v.type_name()));
        const double raw = v.get<double>();
        if (!std::isfinite(raw)) throw DataError(file, place, "expected a finite number");
        // A volume of 1.5 becomes 1 with a notice; a value within the range adds none.
        const double clamped = std::clamp(raw, double(min), double(max));
        if (clamped != raw)
            notices.push_back(fmt::format("{}: {} = {} is outside [{}, {}], clamped to {}", file, place, raw, min,
                                          max, clamped));
        return float(clamped);
    }

    SfxWave Wave(const Json& v, const std::string& place) const {
        static constexpr std::array<std::pair<const char*, SfxWave>, 5> kNames{{{"square", SfxWave::Square},
                                                                                 {"saw", SfxWave::Saw},
                                                                                 {"sine", SfxWave::Sine},
                                                                                 {"triangle", SfxWave::Triangle},
                                                                                 {"noise", SfxWave::Noise}}};
        if (v.is_string()) {
            for (const auto& [name, wave] : kNames)
                if (v.get<std::string>() == name) return wave;
        }
        throw DataError(file, place,
                        fmt::format("unknown wave {}; expected square, saw, sine, triangle or noise", JsonShort(v)));
    }

    // Applies every field of `object` onto `p`; unknown keys become notices.
    void Apply(const Json& object, const std::string& prefix, SfxParams& p, bool allowTopLevelKeys) const {
        for (const auto& [key, value] : object.items()) {
            const std::string place = prefix + key;
            // ParseSoundDescription reads these two itself. Inside a layer they aren't skipped and
            // end up as unknown fields.
            if (allowTopLevelKeys && (key == "layers" || key == "loop")) continue;
            if (key == "comment") continue;  // a note from the sound designer
            if (key == "wave") {
                p.wave = Wave(value, place);
                continue;
            }
            if (key == "retrigger") {
                if (!value.is_boolean()) throw DataError(file, place, "expected true or false");
                p.retrigger = value.get<bool>();
                continue;
            }
            if (key == "notes") {
                if (!value.is_array()) throw DataError(file, place, "expected an array of semitone offsets");
                if (value.size() > kMaxSfxNotes)
                    throw DataError(file, place, fmt::format("at most {} notes, found {}", kMaxSfxNotes, value.size()));
                // A layer's list replaces the inherited one instead of extending it, so an empty
                // array removes the default notes.
                p.notes.clear();
                for (size_t i = 0; i < value.size(); ++i)
                    p.notes.push_back(Number(value[i], fmt::format("{}[{}]", place, i), -48.0f, 48.0f));
                continue;
            }
            const std::string& name = key;  // a lambda may not capture a structured binding under clang 14
            auto field = std::find_if(kFloatFields.begin(), kFloatFields.end(),
                                      [&name](const FloatField& f) { return name == f.name; });
            if (field == kFloatFields.end()) {
                notices.push_back(fmt::format("{}: unknown field {} ignored", file, place));
                continue;
            }
            // The seed comes through here for its type check and notice, but the returned float
            // isn't stored. Its bound in the table rounds up to 4294967296 as a float, one more
            // than uint32_t holds, so the double is clamped again below before the conversion.
            const float v = Number(value, place, field->min, field->max);
            if (field->member)
                p.*(field->member) = v;
            else  // the seed is an integer; a float would round it
                p.seed = uint32_t(std::clamp(value.get<double>(), 0.0, 4294967295.0));
        }
    }
};

}  // namespace

SoundDescription ParseSoundDescription(const Json& json, const std::string& file, std::vector<std::string>& notices) {
    if (!json.is_object()) throw DataError(file, "", "a sound description must be a JSON object");
    Reader reader{file, notices};
    SoundDescription d;

    // The whole top level is applied before any layer is read, so a default counts even when it
    // stands after "layers" in the text.
    SfxParams defaults;
    reader.Apply(json, "", defaults, true);

    if (auto loop = json.find("loop"); loop != json.end()) {
        if (!loop->is_boolean()) throw DataError(file, "loop", "expected true or false");
        d.loop = loop->get<bool>();
    }
    auto layers = json.find("layers");
    if (layers == json.end()) {
        d.layers.push_back(defaults);
        return d;
    }
    // An empty list is an error, which keeps the result at one layer or more.
    if (!layers->is_array() || layers->empty()) throw DataError(file, "layers", "expected a non-empty array of layers");
    if (layers->size() > kMaxSfxLayers)
        throw DataError(file, "layers", fmt::format("at most {} layers, found {}", kMaxSfxLayers, layers->size()));
    for (size_t i = 0; i < layers->size(); ++i) {
        const Json& layer = (*layers)[i];
        const std::string place = fmt::format("layers[{}]", i);
        if (!layer.is_object()) throw DataError(file, place, "a layer must be a JSON object");
        // With a top-level volume of 0.4, the layer {} plays at 0.4 and {"volume": 0.8} at 0.8.
        // The defaults are already clamped, so one out of range gives a single notice however many
        // layers copy it.
        SfxParams p = defaults;
        reader.Apply(layer, place + ".", p, false);
        d.layers.push_back(std::move(p));
    }
    return d;
}

SoundDescription ParseSoundDescriptionText(const std::string& text, const std::string& file,
                                           std::vector<std::string>& notices) {
    const Json json = ParseJsonText(text, file);
    return ParseSoundDescription(json, file, notices);
}

}  // namespace engine
