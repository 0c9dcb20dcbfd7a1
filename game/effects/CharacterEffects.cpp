/*
 * Keeps the one shared pointer to the current effects receiver, and lets a recorder take that
 * place for its lifetime.
 */
#include "game/effects/CharacterEffectsRecorder.h"
#include "game/effects/ICharacterEffects.h"

namespace Stridewell {

namespace {
ICharacterEffects* g_effects = nullptr;
}

ICharacterEffects* ICharacterEffects::Current() { return g_effects; }
void ICharacterEffects::SetCurrent(ICharacterEffects* effects) { g_effects = effects; }

CharacterEffectsRecorder::CharacterEffectsRecorder() : previous_(ICharacterEffects::Current()) {
    ICharacterEffects::SetCurrent(this);
}

CharacterEffectsRecorder::~CharacterEffectsRecorder() {
    // Puts the previous receiver back only while this one is still current, so one installed later
    // stays.
    if (ICharacterEffects::Current() == this) ICharacterEffects::SetCurrent(previous_);
}

int CharacterEffectsRecorder::Count(Kind kind) const {
    int n = 0;
    for (const Entry& e : entries_)
        if (e.kind == kind) ++n;
    return n;
}

}  // namespace Stridewell
