#include "engine/physics/BodyGrid.h"

#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

BodyGrid::BodyGrid() : buckets_(kBucketCount) {
    for (auto& b : buckets_) b.reserve(16);
}

int BodyGrid::Cell(float v) {
    const float c = std::floor(v / kCellSize);
    return static_cast<int>(std::clamp(c, -1.0e6f, 1.0e6f));
}

uint32_t BodyGrid::Bucket(int ix, int iz) {
    const uint32_t h = static_cast<uint32_t>(ix) * 73856093u ^ static_cast<uint32_t>(iz) * 19349663u;
    return h & (kBucketCount - 1);
}

void BodyGrid::Update(PhysicsBody& b, const btVector3& mn, const btVector3& mx) {
    const int x0 = Cell(mn.x()), z0 = Cell(mn.z()), x1 = Cell(mx.x()), z1 = Cell(mx.z());
    if (b.inGrid && x0 == b.gridX0 && z0 == b.gridZ0 && x1 == b.gridX1 && z1 == b.gridZ1) return;
    if (b.inGrid) Erase(b);
    b.gridX0 = x0;
    b.gridZ0 = z0;
    b.gridX1 = x1;
    b.gridZ1 = z1;
    Insert(b);
}

void BodyGrid::Remove(PhysicsBody& b) {
    if (b.inGrid) Erase(b);
}

void BodyGrid::Insert(PhysicsBody& b) {
    b.inGrid = true;
    const int64_t cells = int64_t(b.gridX1 - b.gridX0 + 1) * int64_t(b.gridZ1 - b.gridZ0 + 1);
    b.gridLarge = cells > kMaxCells;
    if (b.gridLarge) {
        large_.push_back(&b);
        return;
    }
    for (int x = b.gridX0; x <= b.gridX1; ++x)
        for (int z = b.gridZ0; z <= b.gridZ1; ++z) {
            std::vector<PhysicsBody*>& bucket = buckets_[Bucket(x, z)];
            if (std::find(bucket.begin(), bucket.end(), &b) == bucket.end()) bucket.push_back(&b);
        }
}

void BodyGrid::Erase(PhysicsBody& b) {
    b.inGrid = false;
    auto drop = [&b](std::vector<PhysicsBody*>& v) {
        auto it = std::find(v.begin(), v.end(), &b);
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
    };
    if (b.gridLarge) {
        // Keep the large list in order of entry, so queries stay deterministic.
        large_.erase(std::remove(large_.begin(), large_.end(), &b), large_.end());
        return;
    }
    for (int x = b.gridX0; x <= b.gridX1; ++x)
        for (int z = b.gridZ0; z <= b.gridZ1; ++z) drop(buckets_[Bucket(x, z)]);
}

void BodyGrid::Query(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out) {
    if (++stamp_ == 0) stamp_ = 1;
    for (PhysicsBody* b : large_) {
        b->gridStamp = stamp_;
        out.push_back(b);
    }
    const int x0 = Cell(mn.x()), z0 = Cell(mn.z()), x1 = Cell(mx.x()), z1 = Cell(mx.z());
    if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > 4096) {
        // A huge query: every bucket once.
        for (auto& bucket : buckets_)
            for (PhysicsBody* b : bucket)
                if (b->gridStamp != stamp_) {
                    b->gridStamp = stamp_;
                    out.push_back(b);
                }
        return;
    }
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
            for (PhysicsBody* b : buckets_[Bucket(x, z)])
                if (b->gridStamp != stamp_) {
                    b->gridStamp = stamp_;
                    out.push_back(b);
                }
}

}  // namespace engine
