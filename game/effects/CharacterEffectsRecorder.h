#pragma once

#include "engine/core/Math.h"
#include "game/effects/ICharacterEffects.h"

#include <vector>

namespace Stridewell {

// Keeps every landing and footstep effect the motors asked for, in order. Tests and tools read it;
// it installs itself for its lifetime and restores what was installed before.
class CharacterEffectsRecorder final : public ICharacterEffects {
public:
    enum class Kind { Jump, FootStep };
    struct Entry {
        Kind kind;
        engine::Vec3 position;
    };

    CharacterEffectsRecorder();
    ~CharacterEffectsRecorder() override;
    CharacterEffectsRecorder(const CharacterEffectsRecorder&) = delete;
    CharacterEffectsRecorder& operator=(const CharacterEffectsRecorder&) = delete;

    void SpawnJumpEffect(const engine::Vec3& position) override { entries_.push_back({Kind::Jump, position}); }
    void SpawnFootStepEffect(const engine::Vec3& position) override { entries_.push_back({Kind::FootStep, position}); }

    const std::vector<Entry>& Entries() const { return entries_; }
    int Count(Kind kind) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    ICharacterEffects* previous_;
};

}  // namespace Stridewell
