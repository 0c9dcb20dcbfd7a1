// Sound descriptions, then synthesis of the ones that fit a small budget: the synthesiser's cost
// is the clip length times the layers, both bounded by the parser, and a fuzzer wants many inputs
// a second rather than a few long clips.

#include "FuzzSupport.h"

#include "engine/audio/SfxSynth.h"
#include "engine/audio/SoundDescriptionParser.h"
#include "engine/core/DataError.h"

#include <cmath>
#include <vector>

namespace {
// Layer-samples rendered at most per input: two seconds of one layer at 44.1 kHz.
constexpr size_t kBudget = 2 * 44100;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> notices;
    engine::SoundDescription description;
    try {
        description = engine::ParseSoundDescriptionText(fuzz::Text(data, size), fuzz::kFile, notices);
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesFile(e);
        return 0;
    }
    if (description.layers.empty()) fuzz::Broken("a sound description without layers was accepted");
    const size_t length = engine::SynthesizedLength(description);
    // A loop renders a short tail past its end as well.
    if ((length + 44100 / 20) * description.layers.size() > kBudget) return 0;
    const engine::AudioClip clip = engine::SynthesizeSound(description, fuzz::kFile);
    for (float s : clip.Samples())
        if (!std::isfinite(s) || std::fabs(s) > 1.0f) fuzz::Broken("a synthesised sample is not finite or above full scale");
    return 0;
}
