#pragma once

// What every loader fuzz target shares: a log that formats every message but prints none, the
// shipped assets as the asset root, and the rule that a loader answers bad bytes with its own
// error. Any other exception escapes LLVMFuzzerTestOneInput and libFuzzer reports it as a crash.

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// What the loaders are told the bytes are called; every error message must name it.
inline constexpr const char* kFile = "<fuzz>";
inline constexpr const char* kAssetRoot = ROOKMARCH_SOURCE_DIR "/assets";

inline void QuietLog() {
    // Debug level, so every message is still formatted (a bad format is a finding too).
    engine::Log::SetLevel(engine::LogLevel::Debug);
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

inline engine::EngineSettings Settings() {
    engine::EngineSettings s;
    s.assetRoot = kAssetRoot;
    s.seed = 7;
    s.fixedClock = true;
    return s;
}

// The asset database over the shipped assets with nothing cached, so every input starts alike.
inline engine::AssetDatabase& FreshAssets() {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    db.Clear();
    db.SetRoot(kAssetRoot);
    return db;
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken promise of the loader (not an exception it should have thrown): stop with a message.
[[noreturn]] inline void Broken(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    if (!detail.empty()) std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// A loader's error must name the file it was given.
template <typename Error>
void CheckNamesFile(const Error& e) {
    if (std::string_view(e.what()).find(kFile) == std::string_view::npos) Broken("an error does not name the file", e.what());
}

// Where the bytes may name other assets (a template inside a scene, a clip inside a controller),
// the error may be about one of those instead: it must still name the file it is about.
template <typename Error>
void CheckNamesSomeFile(const Error& e) {
    if (e.file().empty() || std::string_view(e.what()).find(e.file()) == std::string_view::npos)
        Broken("an error does not name a file", e.what());
}

}  // namespace fuzz
