// Clip fields in templates and scenes name sound descriptions ("sounds/hit_1.json"); the asset
// database synthesises each once and shares the clip.
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundLoader.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Reflect.h"

namespace engine {
namespace {

std::shared_ptr<void> LoadClipAsset(const std::string& path, AssetDatabase& db) {
    return std::const_pointer_cast<AudioClip>(MakeSoundClip(db.ReadText(path), path));
}

}  // namespace

ENGINE_REGISTER_ASSET_LOADER(AudioClip, LoadClipAsset);

}  // namespace engine
