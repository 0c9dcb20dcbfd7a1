#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/effects/EffectManager.h"
#include "game/effects/Sound.h"

// One-shot sounds of the effect manager started within the last EffectManager::kSoundTime seconds
// with `clip` (their carriers are still out), as a player has heard them.
inline int SoundsInFlight(const engine::AudioClipPtr& clip) {
    const rookmarch::managers::EffectManager* fx = rookmarch::managers::EffectManager::Instance.Get();
    if (!fx || !clip) return 0;
    int n = 0;
    for (engine::Transform* child : fx->transform()->children()) {
        const auto* sound = child->gameObject()->GetComponent<rookmarch::controller::Sound>();
        if (sound && sound->inFlight() && sound->source && sound->source->clip == clip) ++n;
    }
    return n;
}
