#pragma once

#include "game/services/IAdsService.h"

namespace rookmarch::services {

enum class AdFormat { RewardedVideo, Interstitial };

// A full-screen ad the network hands to its screen (main thread) to put in front of the game.
struct AdPresentation {
    AdFormat format = AdFormat::Interstitial;
    AdTicket ticket = 0;
    // Rewarded video: the seconds the viewer must watch before it pays.
    float videoSeconds = 0.0f;
    // The close button shows after this many seconds (0: at once).
    float closeButtonDelay = 0.0f;
    // >= 0: the ad closes itself after this many seconds, as a viewer who gives up would.
    float closeItselfAfter = -1.0f;
    // What the ad advertises, picked by the network for this show.
    int creative = 0;
};

}  // namespace rookmarch::services
