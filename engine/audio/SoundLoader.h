#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/SfxParams.h"

#include <string>

namespace engine {

// Reads a sound description file; notices (clamped or unknown fields) go to the log, one line each.
// `file` names the file in messages, `fullPath` is where it is read from. Throws DataError on a bad file.
SoundDescription LoadSoundDescription(const std::string& fullPath, const std::string& file);

// Reads and synthesises; the clip is named after `file`.
AudioClipPtr LoadSoundClip(const std::string& fullPath, const std::string& file);

// The same from text already read (the asset database reads files itself).
AudioClipPtr MakeSoundClip(const std::string& text, const std::string& file);

}  // namespace engine
