#include "game/bot/TrackLookahead.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/characters/Controller.h"
#include "game/gameplay/GameplayManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rookmarch::bot {

namespace {
float Gauss(float d, float width) { return std::exp(-(d * d) / (2.0f * width * width)); }

// After this long watching, an obstacle that has not moved is taken to stand for good.
constexpr float kStandsAfter = 2.0f;
// Metres the front still goes once the finger lifts.
constexpr float kStopSlack = 0.4f;

// The collider's box in the object's own axes: its half size (scaled) and its centre.
bool ColliderBox(const engine::GameObject& go, engine::Vec3& half, engine::Vec3& centre) {
    const engine::Transform* t = go.transform();
    const engine::Collider* col = go.GetComponent<engine::Collider>();
    half = engine::Vec3{0.5f};
    centre = engine::Vec3{0.0f};
    const engine::Vec3 s = t->lossyScale();
    if (!col) return false;
    const engine::ColliderShape shape = col->LocalShape();
    if (shape.kind == engine::ColliderShape::Kind::Box) {
        half = shape.size * 0.5f * glm::abs(s);
    } else {
        const float r = shape.radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        half = engine::Vec3(r);
        if (shape.kind == engine::ColliderShape::Kind::Capsule)
            half[shape.direction] = std::max(r, 0.5f * shape.height * std::fabs(s[shape.direction]));
    }
    centre = col->center * s;
    return true;
}
}  // namespace

void TrackLookahead::Scan() {
    items_.clear();
    blocks_.clear();
    motions_.clear();
    watched_ = false;
    engine::Scene* scene = engine::Engine::Get().scenes().activeScene();
    if (!scene) return;
    for (const auto& owned : scene->objects()) {
        engine::GameObject* go = owned.get();
        if (!go) continue;
        const std::string& tag = go->tag();
        if (tag == "Obstacle" || tag == "Boom") {
            if (go->GetComponent<engine::Collider>()) {
                items_.push_back({Kind::Obstacle, go, static_cast<int>(motions_.size())});
                motions_.emplace_back();
            }
        } else if (tag == "Key") {
            items_.push_back({Kind::Key, go});
        } else if (tag == "Jump") {
            items_.push_back({Kind::Jump, go});
        } else if (go->name() == "BeginBoosting") {
            items_.push_back({Kind::Gate, go});
        } else if (auto* c = go->GetComponent<Stridewell::Controller>()) {
            if (tag == "Player" && c->state == Stridewell::State::Idle) items_.push_back({Kind::Recruit, go});
            if (tag == "Enemy") items_.push_back({Kind::Enemy, go});
        }
    }
    // The frame path fills these in place.
    extents_.assign(items_.size(), Extent{});
    live_.assign(items_.size(), 0);
}

void TrackLookahead::Watch() {
    const float t = engine::Time::time();
    if (watched_ && !(t > watchedAt_)) return;
    if (!watched_) watchedFrom_ = t;
    const bool settled = t - watchedFrom_ > kStandsAfter;
    for (const Item& item : items_) {
        if (item.motion < 0) continue;
        MovingObstacle& m = motions_[static_cast<size_t>(item.motion)];
        if (settled && !m.moving()) continue;
        const engine::GameObject* go = item.object.Get();
        Footprint f;
        if (go && FootprintOf(*go, f)) m.Sample(t, f);
    }
    watchedAt_ = t;
    watched_ = true;
}

bool TrackLookahead::ExtentOf(const engine::GameObject& go, Extent& out) {
    const engine::Transform* t = go.transform();
    engine::Vec3 half, centre;
    ColliderBox(go, half, centre);
    // The box turned with its object: its reach along x and z.
    const glm::mat3 m = glm::mat3_cast(t->rotation());
    const engine::Vec3 c = t->position() + m * centre;
    const float hx = std::fabs(m[0][0]) * half.x + std::fabs(m[1][0]) * half.y + std::fabs(m[2][0]) * half.z;
    const float hz = std::fabs(m[0][2]) * half.x + std::fabs(m[1][2]) * half.y + std::fabs(m[2][2]) * half.z;
    out = {c.x - hx, c.x + hx, c.z - hz, c.z + hz};
    return std::isfinite(hx) && std::isfinite(hz);
}

bool TrackLookahead::FootprintOf(const engine::GameObject& go, Footprint& out) {
    const engine::Transform* t = go.transform();
    engine::Vec3 half, centre;
    if (!ColliderBox(go, half, centre)) return false;
    const glm::mat3 m = glm::mat3_cast(t->rotation());
    const engine::Vec3 c = t->position() + m * centre;
    // The outline's axes follow the box's own x axis as seen from above (its z axis when x points up).
    float ux = m[0][0], uz = m[0][2];
    if (ux * ux + uz * uz < 0.04f) {
        ux = m[2][2];
        uz = -m[2][0];
    }
    const float len = std::sqrt(ux * ux + uz * uz);
    if (!(len > 0.0f)) return false;
    ux /= len;
    uz /= len;
    float along = 0.0f, across = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float ax = m[i][0] * half[i], az = m[i][2] * half[i];
        along += std::fabs(ax * ux + az * uz);
        across += std::fabs(-ax * uz + az * ux);
    }
    out = {c.x, c.z, std::atan2(uz, ux), along, across};
    return std::isfinite(c.x) && std::isfinite(c.z) && std::isfinite(along) && std::isfinite(across);
}

void TrackLookahead::Foresee(float zRear, float zFront, float speed, float (&firstHit)[kColumns]) const {
    const float horizon = settings_.horizon, margin = settings_.memberMargin;
    std::fill(std::begin(firstHit), std::end(firstHit), horizon);
    for (size_t k = 0; k < items_.size(); ++k) {
        const Item& item = items_[k];
        if (item.motion < 0 || !live_[k]) continue;
        const MovingObstacle& m = motions_[static_cast<size_t>(item.motion)];
        if (!m.moving()) continue;
        const float reach = m.radius() + margin;
        for (float tau = 0.0f; tau <= horizon; tau += settings_.timeStep) {
            const float z0 = zRear - margin + speed * tau, z1 = zFront + margin + speed * tau;
            const Footprint f = m.At(watchedAt_ + tau);
            if (z0 > f.z + reach) break;  // the crowd is past it from here on
            if (z1 < f.z - reach) continue;
            const float hx = HalfWidthX(f) + margin;
            const int from = std::max(0, static_cast<int>(std::floor((f.x - hx - kColumnsFrom) / kColumnWidth)));
            const int to = std::min(kColumns - 1, static_cast<int>(std::floor((f.x + hx - kColumnsFrom) / kColumnWidth)));
            for (int i = from; i <= to; ++i) {
                if (firstHit[i] <= tau) continue;
                const float x = ColumnX(i);
                if (Overlaps(f, margin, x - 0.5f * kColumnWidth, x + 0.5f * kColumnWidth, z0, z1)) firstHit[i] = tau;
            }
        }
    }
}

TrackLookahead::Plan TrackLookahead::Choose(const managers::GameplayManager& gm) {
    // The running crowd: its spread and its front.
    float xMin = std::numeric_limits<float>::max(), xMax = -xMin, zFront = -xMin, zRear = xMin;
    int runners = 0;
    for (const Stridewell::Controller* c : gm.playersList) {
        if (!c || c->state != Stridewell::State::Run) continue;
        const engine::Vec3 p = c->transform()->position();
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        zFront = std::max(zFront, p.z);
        zRear = std::min(zRear, p.z);
        ++runners;
    }
    if (runners == 0) return {};
    const float crowdX = 0.5f * (xMin + xMax);
    const float halfWidth = std::min(1.6f, 0.5f * (xMax - xMin)) + 0.45f;
    const bool boosting = gm.isBoosting;
    // A healthy crowd can afford the detour to a key.
    const float keyPull = runners >= settings_.healthyCrowd ? 14.0f : 6.0f;
    const float keyWidth = runners >= settings_.healthyCrowd ? 1.4f : 1.0f;

    // What counts this frame, measured once.
    bool sweepers = false;
    float period = 0.0f;
    for (size_t k = 0; k < items_.size(); ++k) {
        live_[k] = 0;
        const engine::GameObject* go = items_[k].object.Get();
        if (!go || !go->activeInHierarchy()) continue;
        if (items_[k].kind == Kind::Recruit) {
            // A recruit counts while it still stands waiting to be picked up.
            const auto* c = go->GetComponent<Stridewell::Controller>();
            if (!c || c->state != Stridewell::State::Idle) continue;
        }
        Extent& e = extents_[k];
        if (!ExtentOf(*go, e)) continue;
        const int motion = items_[k].motion;
        const bool moves = motion >= 0 && motions_[static_cast<size_t>(motion)].moving();
        // A sweeper counts from as far as it can reach into the lanes ahead.
        const float reach = moves ? motions_[static_cast<size_t>(motion)].radius() : 0.0f;
        if (e.zMax + reach < zRear - 0.5f || e.zMin - reach > zFront + settings_.lookAhead) continue;
        live_[k] = 1;
        if (moves && !boosting) {
            sweepers = true;
            period = std::max(period, motions_[static_cast<size_t>(motion)].period());
        }
    }

    // Where sweepers go while the crowd runs through, and whether it may stand where it is.
    float runHit[kColumns];
    float standHit[kColumns];
    if (sweepers) {
        Foresee(zRear, zFront, settings_.runSpeed, runHit);
        Foresee(zRear, zFront + kStopSlack, 0.0f, standHit);
    }

    float bestX = crowdX, bestScore = -std::numeric_limits<float>::max(), bestSwept = 0.0f, bestOpen = settings_.horizon;
    const float w = settings_.trackHalfWidth;
    for (float x = -w; x <= w + 1e-3f; x += settings_.laneStep) {
        float score = -0.25f * std::fabs(x - crowdX);
        for (size_t k = 0; k < items_.size(); ++k) {
            if (!live_[k]) continue;
            const Item& item = items_[k];
            const Extent& e = extents_[k];
            const float dz = std::max(0.0f, e.zMin - zFront);
            const float near = 1.0f / (1.0f + dz / 4.0f);
            const float cx = 0.5f * (e.xMin + e.xMax);
            switch (item.kind) {
                case Kind::Obstacle:
                    // A sweeper is judged below by where it will be, not where it is.
                    if (sweepers && item.motion >= 0 && motions_[static_cast<size_t>(item.motion)].moving()) break;
                    if (!boosting && x + halfWidth > e.xMin && x - halfWidth < e.xMax) {
                        // Beside the crowd already, it counts for the share still to pass it: the
                        // whole crowd steers at once, so a lane change costs only the rear there.
                        const float behind = e.zMin < zFront ? std::clamp((e.zMax - zRear) / std::max(1.0f, zFront - zRear), 0.0f, 1.0f) : 1.0f;
                        score -= 12.0f * near * behind;
                    }
                    break;
                case Kind::Recruit: score += 3.0f * near * Gauss(x - cx, 1.2f); break;
                case Kind::Key: score += keyPull * near * Gauss(x - cx, keyWidth); break;
                case Kind::Jump: score += 8.0f * near * Gauss(x - cx, 1.0f); break;
                case Kind::Gate:
                    if (x > e.xMin && x < e.xMax) score += 2.5f * near;
                    break;
                case Kind::Enemy: score -= 1.5f * near * Gauss(x - cx, 1.0f); break;
            }
        }
        float swept = 0.0f, open = settings_.horizon;
        if (sweepers) {
            // The share of the crowd's width a sweeper would meet, and how long the lane stays open.
            int columns = 0, hit = 0;
            float meet = 0.0f;  // the same, the nearer in time the more it counts
            for (int i = 0; i < kColumns; ++i) {
                const float cx = ColumnX(i);
                if (cx < x - halfWidth || cx > x + halfWidth) continue;
                ++columns;
                if (runHit[i] < settings_.horizon) {
                    ++hit;
                    meet += 1.0f / (1.0f + 2.0f * runHit[i]);
                }
                open = std::min(open, runHit[i]);
            }
            if (columns) {
                swept = static_cast<float>(hit) / static_cast<float>(columns);
                meet /= static_cast<float>(columns);
            }
            score += -14.0f * meet + 1.0f * open / settings_.horizon;
        }
        for (const Extent& e : blocks_) {
            if (e.zMax < zRear - 0.5f || e.zMin > zFront + settings_.lookAhead) continue;
            if (x + halfWidth > e.xMin && x - halfWidth < e.xMax) score -= 12.0f;
        }
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
            bestSwept = swept;
            bestOpen = open;
        }
    }

    Plan plan{bestX, sweepers, bestSwept, bestOpen, false, period};
    if (sweepers) {
        // Standing is safe short of the sweep, not inside it.
        plan.standSafe = true;
        for (int i = 0; i < kColumns && plan.standSafe; ++i) {
            const float cx = ColumnX(i);
            if (cx >= xMin - 0.5f * kColumnWidth && cx <= xMax + 0.5f * kColumnWidth && standHit[i] < settings_.horizon)
                plan.standSafe = false;
        }
    }
    return plan;
}

}  // namespace rookmarch::bot
