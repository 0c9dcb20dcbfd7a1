#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class RectTransform;
}

namespace rookmarch::ui {

// Coins flying over a screen from one widget into another (the bonus coin into the reward as the
// reward is counted up). The coins are a fixed set of images under this rect, hidden while they
// rest; a launch takes a resting one, bows it up along an arc and lands it on the target's centre,
// following the target if it moves meanwhile, then hides it again. Nothing is made per launch.
class CoinFlight : public engine::Behaviour {
public:
    // Scene data: the coin images, children of this rect, anchored at its bottom-left corner.
    std::vector<engine::Ref<engine::RectTransform>> coins;
    float flightTime = 0.45f;  // seconds from launch to landing
    float arc = 160.0f;        // reference units the path bows up by at its middle
    float endScale = 0.6f;     // a coin shrinks to this as it drops into the counter

    // Sends a coin from `from`'s centre to `to`'s: a resting one, or else the one nearest its
    // landing, which lands at once. False only without a single coin.
    bool Launch(const engine::RectTransform& from, engine::RectTransform& to);

    int inFlight() const;
    int landed() const { return landed_; }
    // Where the last coin came down, on the canvas (reference units, y up).
    engine::Vec2 lastLanding() const { return lastLanding_; }

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Flight {
        engine::Ref<engine::RectTransform> to;
        engine::Vec2 from{0.0f};
        float age = 0.0f;
        bool flying = false;
    };

    engine::Vec2 CanvasCentre(const engine::RectTransform& rect) const;
    void Place(engine::RectTransform& coin, engine::Vec2 at, float scale) const;
    void Land(Flight& f, engine::RectTransform& coin);

    std::vector<Flight> flights_;  // one per coin
    int landed_ = 0;
    engine::Vec2 lastLanding_{0.0f};
};

}  // namespace rookmarch::ui
