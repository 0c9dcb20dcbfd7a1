#include "game/bot/TrackLookahead.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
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
}  // namespace

void TrackLookahead::Scan() {
    items_.clear();
    blocks_.clear();
    engine::Scene* scene = engine::Engine::Get().scenes().activeScene();
    if (!scene) return;
    for (const auto& owned : scene->objects()) {
        engine::GameObject* go = owned.get();
        if (!go) continue;
        const std::string& tag = go->tag();
        if (tag == "Obstacle" || tag == "Boom") {
            if (go->GetComponent<engine::Collider>()) items_.push_back({Kind::Obstacle, go});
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
}

bool TrackLookahead::ExtentOf(const engine::GameObject& go, Extent& out) {
    const engine::Transform* t = go.transform();
    const engine::Vec3 p = t->position();
    const engine::Collider* col = go.GetComponent<engine::Collider>();
    engine::Vec3 half{0.5f};
    engine::Vec3 centre{0.0f};
    const engine::Vec3 s = t->lossyScale();
    if (col) {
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
    }
    // The box turned with its object: its reach along x and z.
    const glm::mat3 m = glm::mat3_cast(t->rotation());
    const engine::Vec3 c = p + m * centre;
    const float hx = std::fabs(m[0][0]) * half.x + std::fabs(m[1][0]) * half.y + std::fabs(m[2][0]) * half.z;
    const float hz = std::fabs(m[0][2]) * half.x + std::fabs(m[1][2]) * half.y + std::fabs(m[2][2]) * half.z;
    out = {c.x - hx, c.x + hx, c.z - hz, c.z + hz};
    return std::isfinite(hx) && std::isfinite(hz);
}

float TrackLookahead::ChooseX(const managers::GameplayManager& gm) const {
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
    if (runners == 0) return 0.0f;
    const float crowdX = 0.5f * (xMin + xMax);
    const float halfWidth = std::min(1.6f, 0.5f * (xMax - xMin)) + 0.45f;
    const bool boosting = gm.isBoosting;

    float bestX = crowdX, bestScore = -std::numeric_limits<float>::max();
    const float w = settings_.trackHalfWidth;
    for (float x = -w; x <= w + 1e-3f; x += settings_.laneStep) {
        float score = -0.25f * std::fabs(x - crowdX);
        for (const Item& item : items_) {
            const engine::GameObject* go = item.object.Get();
            if (!go || !go->activeInHierarchy()) continue;
            Extent e;
            if (!ExtentOf(*go, e)) continue;
            if (e.zMax < zRear - 0.5f || e.zMin > zFront + settings_.lookAhead) continue;
            const float dz = std::max(0.0f, e.zMin - zFront);
            const float near = 1.0f / (1.0f + dz / 4.0f);
            const float cx = 0.5f * (e.xMin + e.xMax);
            switch (item.kind) {
                case Kind::Obstacle:
                    if (!boosting && x + halfWidth > e.xMin && x - halfWidth < e.xMax) score -= 12.0f * near;
                    break;
                case Kind::Recruit: {
                    const auto* c = go->GetComponent<Stridewell::Controller>();
                    if (c && c->state == Stridewell::State::Idle) score += 3.0f * near * Gauss(x - cx, 1.2f);
                    break;
                }
                case Kind::Key: score += 6.0f * near * Gauss(x - cx, 1.0f); break;
                case Kind::Jump: score += 8.0f * near * Gauss(x - cx, 1.0f); break;
                case Kind::Gate:
                    if (x > e.xMin && x < e.xMax) score += 2.5f * near;
                    break;
                case Kind::Enemy: score -= 1.5f * near * Gauss(x - cx, 1.0f); break;
            }
        }
        for (const Extent& e : blocks_) {
            if (e.zMax < zRear - 0.5f || e.zMin > zFront + settings_.lookAhead) continue;
            if (x + halfWidth > e.xMin && x - halfWidth < e.xMax) score -= 12.0f;
        }
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    return bestX;
}

}  // namespace rookmarch::bot
