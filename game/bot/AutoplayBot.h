#pragma once

#include "game/bot/BotFinger.h"
#include "game/bot/TrackLookahead.h"

#include <functional>
#include <string_view>

namespace rookmarch::services {
class AdScreen;
}
namespace rookmarch::managers {
class GameplayManager;
}

namespace rookmarch::bot {

class RunObserver;

// Plays the game as a player would, with one finger on the real screens: buys an upgrade it can
// afford in the menu, starts the run from the menu, steers by what lies ahead, aims the cannon in
// bonus levels, takes Video or Continue at the end by a fixed rule (Video on every second run,
// Continue otherwise or when no video comes), opens the chest's boxes, and sits through the
// ads it is shown. It reads the game to decide and acts only through the finger.
class AutoplayBot {
public:
    struct Settings {
        float steerGain = 10.0f;       // finger pixels per frame per metre off the lane
        float steerMaxStep = 24.0f;    // pixels per frame at most
        float steerDeadBand = 0.2f;    // metres
        float settleSeconds = 0.4f;    // a look at a new screen before tapping
        float menuFadeSeconds = 2.5f;  // the menu fades in; its rows take taps once it is seen
        float noVideoSeconds = 1.5f;   // a Video press that shows nothing by then is given up
        float clearSwept = 0.12f;      // a sweeper meeting at most this share of the crowd is run past
        float standWithin = 0.6f;      // a stand starts when running on would meet a sweeper this soon
        float watchSeconds = 3.4f;     // a stand watches a sweeper this long when its swing is not known
        float goWithin = 0.05f;        // after a watched swing: go when the share is this close to its best
        float holdAgainAfter = 4.0f;   // metres run after a stand before standing again
    };

    AutoplayBot(RunObserver& observer, std::function<services::AdScreen*()> adScreen, Settings settings);
    explicit AutoplayBot(RunObserver& observer, std::function<services::AdScreen*()> adScreen)
        : AutoplayBot(observer, std::move(adScreen), Settings{}) {}

    // Once a frame, before the frame's input step.
    void Input();

    const BotFinger& finger() const { return finger_; }

private:
    void Ad(services::AdScreen& screen);
    void Menu(managers::GameplayManager& gm);
    void Run(managers::GameplayManager& gm);
    void Cannon(managers::GameplayManager& gm);
    void End(managers::GameplayManager& gm);
    void Recover();
    // Taps the button wired to `method` if one shows; true if it did.
    bool Tap(std::string_view method);
    bool TapClosedBox();
    bool Waiting();
    void Wait(float seconds);

    RunObserver& observer_;
    std::function<services::AdScreen*()> adScreen_;
    Settings settings_;
    BotFinger finger_;
    TrackLookahead track_;
    int scannedFor_ = 0;   // the run whose track was catalogued
    int runIndex_ = 0;     // runs seen start, 1-based
    float wait_ = 0.0f;
    int startTries_ = 0;
    int menuTaps_ = 0;
    float menuFor_ = 0.0f;  // seconds the menu of this run has been up
    float blockedFront_ = 0.0f;  // the crowd's front when it last moved on
    float blockedFor_ = 0.0f;
    float holdFor_ = 0.0f;        // seconds the crowd has stood for a sweeper
    float bestSwept_ = 1.0f;      // the least share swept seen while standing
    float noHoldBefore_ = 0.0f;   // front the crowd must pass before it stands again
    bool videoTried_ = false;
    float sinceVideo_ = 0.0f;
    bool moreKeysTried_ = false;
};

}  // namespace rookmarch::bot
