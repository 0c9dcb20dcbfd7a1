#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/SfxParams.h"

#include <string>

namespace engine {

// Renders a description into a clip at 44.1 kHz. Pure: the same description always gives the same samples.
AudioClip SynthesizeSound(const SoundDescription& description, std::string name);

// Length in samples the description renders to (loop rounding included).
size_t SynthesizedLength(const SoundDescription& description);

}  // namespace engine
