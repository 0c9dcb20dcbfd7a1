/*
 * Animates a fixed pool of coin images from one widget to another. Launch picks a coin and records
 * its start and target, Update moves each flying coin every frame, and Land hides it and counts
 * the arrival. Positions are worked out in canvas space and turned into offsets from this layer's
 * corner only when a coin is placed.
 */
#include "game/ui/CoinFlight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace rookmarch::ui {

void CoinFlight::Awake() {
    // flights_ and coins are matched by index, and the loops run over flights_, so coins must not
    // shrink after this.
    flights_.assign(coins.size(), Flight{});
    for (const engine::Ref<engine::RectTransform>& coin : coins)
        if (engine::RectTransform* c = coin.Get()) c->gameObject()->SetActive(false);
}

void CoinFlight::OnDisable() {
    // A screen hidden mid-flight shows no coin frozen in the air next time.
    for (size_t i = 0; i < flights_.size(); ++i) {
        // Stopped without Land, so a coin cut short is not counted in landed_.
        flights_[i].flying = false;
        if (engine::RectTransform* c = coins[i].Get()) c->gameObject()->SetActive(false);
    }
}

engine::Vec2 CoinFlight::CanvasCentre(const engine::RectTransform& rect) const {
    return rect.CanvasRect().center();
}

void CoinFlight::Place(engine::RectTransform& coin, engine::Vec2 at, float scale) const {
    // Coins hang from this rect's bottom-left corner, so a canvas point is an offset from it.
    const engine::RectTransform* layer = transform()->gameObject()->GetComponent<engine::RectTransform>();
    const engine::Rect base = layer ? layer->CanvasRect() : engine::Rect{};
    coin.anchoredPosition = at - engine::Vec2(base.x, base.y);
    coin.transform()->SetLocalScale(engine::Vec3(scale, scale, 1.0f));
}

bool CoinFlight::Launch(const engine::RectTransform& from, engine::RectTransform& to) {
    // A resting coin, else the one nearest its landing, which lands now to fly again.
    size_t pick = flights_.size();
    for (size_t i = 0; i < flights_.size(); ++i) {
        if (!coins[i].Get()) continue;
        if (!flights_[i].flying) {
            pick = i;
            break;
        }
        // Every flight takes the same time, so the oldest is nearest its landing: with ages 0.1,
        // 0.3 and 0.2 the second coin is picked.
        if (pick == flights_.size() || flights_[i].age > flights_[pick].age) pick = i;
    }
    if (pick == flights_.size()) return false;
    Flight& f = flights_[pick];
    engine::RectTransform* coin = coins[pick].Get();
    // Must come before f.to is overwritten, so that the landing is recorded at the old target.
    if (f.flying) Land(f, *coin);
    f.to = &to;
    f.from = CanvasCentre(from);
    f.age = 0.0f;
    f.flying = true;
    Place(*coin, f.from, 1.0f);
    coin->gameObject()->SetActive(true);
    return true;
}

void CoinFlight::Land(Flight& f, engine::RectTransform& coin) {
    f.flying = false;
    coin.gameObject()->SetActive(false);
    if (const engine::RectTransform* to = f.to.Get()) {
        lastLanding_ = CanvasCentre(*to);
        ++landed_;
    }
}

int CoinFlight::inFlight() const {
    return static_cast<int>(std::count_if(flights_.begin(), flights_.end(), [](const Flight& f) { return f.flying; }));
}

void CoinFlight::Update() {
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < flights_.size(); ++i) {
        Flight& f = flights_[i];
        engine::RectTransform* coin = coins[i].Get();
        if (!f.flying || !coin) continue;
        const engine::RectTransform* to = f.to.Get();
        // The target is gone, so the coin is hidden and no landing is counted.
        if (!to) {
            f.flying = false;
            coin->gameObject()->SetActive(false);
            continue;
        }
        f.age += dt;
        // Tested before placing, so t stays below 1 in the path below.
        if (f.age >= flightTime) {
            Land(f, *coin);
            continue;
        }
        const engine::Vec2 end = CanvasCentre(*to);
        // Eased in, so the coin leaves gently and drops into the counter fast; bowed up midway.
        const float t = f.age / flightTime;
        const float e = t * t;
        engine::Vec2 at = f.from + (end - f.from) * e;
        // The factor 4t(1 - t) is 0 at both ends and 1 midway: with an arc of 160 the coin is
        // raised by 120 at t = 0.25 and by 160 at t = 0.5.
        at.y += arc * 4.0f * t * (1.0f - t);
        Place(*coin, at, 1.0f + (endScale - 1.0f) * e);
    }
}

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::CoinFlight, "rookmarch.ui.CoinFlight", engine::Behaviour) {
    using T = rookmarch::ui::CoinFlight;
    t.Field("coins", &T::coins).Required();
    // Must be above zero because Update divides by it.
    t.Field("flightTime", &T::flightTime, engine::FieldRange::Above(0));
    t.Field("arc", &T::arc);
    t.Field("endScale", &T::endScale, engine::FieldRange::AtLeast(0));
}
