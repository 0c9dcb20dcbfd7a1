/*
 * Copies the Attack_2 opponents into two parallel arrays and answers nearest-opponent queries by
 * scanning them. Closest reads whatever the last Refresh stored, so Refresh has to come first.
 */
#include "game/gameplay/FoeSnapshot.h"

#include "engine/core/Transform.h"
#include "game/characters/Controller.h"

#include <limits>

namespace rookmarch::managers {

void FoeSnapshot::Refresh(const std::vector<Stridewell::Controller*>& foes, int frame) {
    // One removal plus one addition can leave address and length unchanged, so the flag is needed
    // too.
    if (fresh_ && frame_ == frame && list_ == foes.data() && listSize_ == foes.size()) return;
    positions_.clear();
    fighters_.clear();
    for (Stridewell::Controller* e : foes) {
        if (e->state != Stridewell::State::Attack_2) continue;
        positions_.push_back(e->transform()->position());
        fighters_.push_back(e);
    }
    list_ = foes.data();
    listSize_ = foes.size();
    frame_ = frame;
    fresh_ = true;
}

Stridewell::Controller* FoeSnapshot::Closest(const engine::Vec3& pos) const {
    float best = std::numeric_limits<float>::max();
    // One past the last index means none found, which also covers an empty snapshot.
    std::size_t found = fighters_.size();
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const float d = engine::math::SqrMagnitude(positions_[i] - pos);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found < fighters_.size() ? fighters_[found] : nullptr;
}

}  // namespace rookmarch::managers
