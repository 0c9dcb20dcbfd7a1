/*
 * Takes a sound description from a file or from text through parsing to a finished, shared,
 * immutable clip. Both routes meet in ReadDescription, so they log the same notices.
 */
#include "engine/audio/SoundLoader.h"

#include "engine/audio/SfxSynth.h"
#include "engine/audio/SoundDescriptionParser.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"

#include <vector>

namespace engine {

namespace {

// Notices are logged only once parsing has succeeded; if it throws, those collected so far are
// dropped and the DataError alone reports the problem.
SoundDescription ReadDescription(const std::string& text, const std::string& file) {
    std::vector<std::string> notices;
    SoundDescription description = ParseSoundDescriptionText(text, file, notices);
    for (const std::string& notice : notices) Log::Warn("{}", notice);
    return description;
}

}  // namespace

SoundDescription LoadSoundDescription(const std::string& fullPath, const std::string& file) {
    std::string text, error;
    // A read failure becomes a DataError under the short name, so callers handle one kind of
    // error.
    if (!ReadWholeFile(fullPath, text, error)) throw DataError(file, "", error);
    return ReadDescription(text, file);
}

AudioClipPtr LoadSoundClip(const std::string& fullPath, const std::string& file) {
    return std::make_shared<const AudioClip>(SynthesizeSound(LoadSoundDescription(fullPath, file), file));
}

AudioClipPtr MakeSoundClip(const std::string& text, const std::string& file) {
    return std::make_shared<const AudioClip>(SynthesizeSound(ReadDescription(text, file), file));
}

}  // namespace engine
