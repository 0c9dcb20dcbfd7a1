#include "engine/physics/CrowdGrid.h"

#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keeps a runaway coordinate from overflowing the cell arithmetic.
float Tame(float v) { return std::isfinite(v) ? std::clamp(v, -1.0e7f, 1.0e7f) : 0.0f; }

}  // namespace

namespace {

// Field by field into its place: a whole candidate built aside and copied over stalls on the copy
// (a rebuild writes a thousand of them).
void FillCandidate(MoveCandidate& c, PhysicsBody& b) {
    c.minX = b.aabbMin.x();
    c.maxX = b.aabbMax.x();
    c.minY = b.aabbMin.y();
    c.maxY = b.aabbMax.y();
    c.minZ = b.aabbMin.z();
    c.maxZ = b.aabbMax.z();
    c.position = b.position;
    c.halfSegment = b.shapeDesc.halfSegment;
    c.radius = b.shapeDesc.radius;
    c.form = b.Upright()    ? MoveCandidate::Form::Upright
             : b.uprightBox ? MoveCandidate::Form::UprightBox
                            : MoveCandidate::Form::Other;
    c.body = &b;
}

MoveCandidate CandidateOf(PhysicsBody& b) {
    MoveCandidate c;
    FillCandidate(c, b);
    return c;
}

}  // namespace

MoveCandidate CrowdGrid::Candidate(PhysicsBody& b) { return CandidateOf(b); }

void CrowdGrid::Fill(Entry& e, PhysicsBody& b) {
    FillCandidate(e.c, b);
    e.owner = b.owner;
    e.layer = b.layer;
    e.trigger = b.trigger;
}

namespace {

// How far the body's bounds reach from its centre over X or Z (bounds are centred on the shape).
float Reach(const PhysicsBody& b) {
    return 0.5f * std::max(b.aabbMax.x() - b.aabbMin.x(), b.aabbMax.z() - b.aabbMin.z());
}

bool Wanted(bool trigger, BodyGrid::Want want) {
    return want == BodyGrid::Want::All || trigger == (want == BodyGrid::Want::Triggers);
}

bool Meets(const PhysicsBody& b, const btVector3& mn, const btVector3& mx) {
    return !(b.aabbMax.x() < mn.x() || b.aabbMin.x() > mx.x() || b.aabbMax.y() < mn.y() || b.aabbMin.y() > mx.y() ||
             b.aabbMax.z() < mn.z() || b.aabbMin.z() > mx.z());
}

}  // namespace

inline int CrowdGrid::CellX(float x) const {
    return static_cast<int>(std::clamp(std::floor((Tame(x) - originX_) / cellSize_), -1.0f, float(nx_)));
}

inline int CrowdGrid::CellZ(float z) const {
    return static_cast<int>(std::clamp(std::floor((Tame(z) - originZ_) / cellSize_), -1.0f, float(nz_)));
}

void CrowdGrid::Add(PhysicsBody& b) {
    if (b.inCrowd) return;
    members_.push_back(&b);
    b.inCrowd = true;
    b.crowdSlot = -1;
    b.crowdStray = true;
    strays_.push_back(&b);
}

void CrowdGrid::Remove(PhysicsBody& b) {
    if (!b.inCrowd) return;
    if (b.crowdSlot >= 0) cells_[static_cast<size_t>(b.crowdSlot)].c.body = nullptr;
    // Both lists keep their order, so queries stay deterministic.
    if (b.crowdStray) strays_.erase(std::find(strays_.begin(), strays_.end(), &b));
    members_.erase(std::find(members_.begin(), members_.end(), &b));
    b.inCrowd = false;
    b.crowdStray = false;
    b.crowdSlot = -1;
}

void CrowdGrid::Moved(PhysicsBody& b) {
    if (!b.inCrowd) {
        Add(b);
        return;
    }
    if (b.crowdStray || deferred_) return;
    const float dx = b.position.x - b.crowdX, dz = b.position.z - b.crowdZ;
    if (std::fabs(dx) <= kSlack && std::fabs(dz) <= kSlack && Reach(b) <= maxReach_) {
        Fill(cells_[static_cast<size_t>(b.crowdSlot)], b);
        settled_ = false;
        return;
    }
    cells_[static_cast<size_t>(b.crowdSlot)].c.body = nullptr;
    b.crowdSlot = -1;
    b.crowdStray = true;
    strays_.push_back(&b);
}

void CrowdGrid::Rebuild() {
    deferred_ = false;
    for (PhysicsBody* b : strays_) b->crowdStray = false;
    strays_.clear();
    nx_ = nz_ = 0;
    if (members_.empty()) {
        cells_.clear();
        return;
    }

    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    maxReach_ = 0.0f;
    for (const PhysicsBody* b : members_) {
        const float x = Tame(b->position.x), z = Tame(b->position.z);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        z0 = std::min(z0, z);
        z1 = std::max(z1, z);
        const float reach = Reach(*b);
        maxReach_ = std::max(maxReach_, std::isfinite(reach) ? reach : 0.0f);
    }
    cellSize_ = kCellSize;
    for (;;) {
        const double cx = std::floor(double(x1 - x0) / cellSize_) + 1, cz = std::floor(double(z1 - z0) / cellSize_) + 1;
        if (cx * cz <= kMaxCells) {
            nx_ = static_cast<int>(cx);
            nz_ = static_cast<int>(cz);
            break;
        }
        cellSize_ *= 2.0f;
    }
    originX_ = x0;
    originZ_ = z0;
    // A member's bounds reach past its centre by its half extent and a few units of rounding of
    // the coordinates, as does a query's corner less that reach.
    settled_ = true;
    const float far = std::max(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(z0), std::fabs(z1)));
    settledSlack_ = 0.01f + 1e-6f * far;

    // Counting sort: sizes, then starts, then each member into the next free place of its cell.
    const size_t cellCount = size_t(nx_) * size_t(nz_);
    starts_.assign(cellCount + 1, 0);
    for (PhysicsBody* b : members_) {
        const int cx = std::clamp(CellX(b->position.x), 0, nx_ - 1), cz = std::clamp(CellZ(b->position.z), 0, nz_ - 1);
        b->crowdSlot = cz * nx_ + cx;  // the cell until placed
        ++starts_[size_t(b->crowdSlot) + 1];
    }
    for (size_t c = 0; c < cellCount; ++c) starts_[c + 1] += starts_[c];
    cells_.resize(members_.size());  // every place is written below, once
    for (PhysicsBody* b : members_) {
        const uint32_t place = starts_[size_t(b->crowdSlot)]++;
        Fill(cells_[place], *b);
        b->crowdSlot = static_cast<int32_t>(place);
        b->crowdX = b->position.x;
        b->crowdZ = b->position.z;
    }
    // The placing moved every start to the next cell's: shift them back.
    for (size_t c = cellCount; c > 0; --c) starts_[c] = starts_[c - 1];
    starts_[0] = 0;
}

void CrowdGrid::Relayer(const PhysicsBody& b) {
    if (b.inCrowd && b.crowdSlot >= 0) cells_[static_cast<size_t>(b.crowdSlot)].layer = b.layer;
}

// Calls fn on each filed entry whose cell lies within reach of [mn, mx], row by row.
template <typename Fn>
void CrowdGrid::ForEachNear(const btVector3& mn, const btVector3& mx, Fn&& fn) {
    // Capsules placed without a step in between (tools, tests): file them once they are many.
    if (strays_.size() > 32 && strays_.size() * 4 > members_.size()) Rebuild();
    if (nx_ <= 0) return;
    const float reach = maxReach_ + (settled_ ? settledSlack_ : kSlack);
    const int x0 = std::max(CellX(mn.x() - reach), 0), x1 = std::min(CellX(mx.x() + reach), nx_ - 1);
    const int z0 = std::max(CellZ(mn.z() - reach), 0), z1 = std::min(CellZ(mx.z() + reach), nz_ - 1);
    // A row's cells lie side by side: one run of members per row.
    for (int z = z0; z <= z1 && x0 <= x1; ++z) {
        const uint32_t from = starts_[size_t(z * nx_ + x0)], to = starts_[size_t(z * nx_ + x1 + 1)];
        for (uint32_t k = from; k < to; ++k) {
            const Entry& e = cells_[k];
            if (e.c.body && !(e.c.maxX < mn.x() || e.c.minX > mx.x() || e.c.maxY < mn.y() || e.c.minY > mx.y() ||
                              e.c.maxZ < mn.z() || e.c.minZ > mx.z()))
                fn(e);
        }
    }
}

void CrowdGrid::Query(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out, BodyGrid::Want want) {
    ForEachNear(mn, mx, [&](const Entry& e) {
        if (Wanted(e.trigger, want)) out.push_back(e.c.body);
    });
    for (PhysicsBody* b : strays_)
        if (Wanted(b->trigger, want) && Meets(*b, mn, mx)) out.push_back(b);
}

void CrowdGrid::QueryMove(const btVector3& mn, const btVector3& mx, const PhysicsWorldImpl& impl,
                          const PhysicsBody& self, std::vector<MoveCandidate>& out) {
    // MayTouch, read from the copies.
    ForEachNear(mn, mx, [&](const Entry& e) {
        if (!e.trigger && e.c.body != &self && e.owner != self.owner && impl.LayersCollide(self.layer, e.layer))
            out.push_back(e.c);
    });
    for (PhysicsBody* b : strays_)
        if (!b->trigger && Meets(*b, mn, mx) && impl.MayTouch(self, *b)) out.push_back(CandidateOf(*b));
}

}  // namespace engine
