#include "engine/physics/BodyGrid.h"

#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

BodyGrid::BodyGrid() : buckets_(kBucketCount) { nodes_.reserve(1024); }

int32_t BodyGrid::NewNode() {
    if (free_ >= 0) {
        const int32_t n = free_;
        free_ = nodes_[static_cast<size_t>(n)].bodyNext;
        return n;
    }
    nodes_.emplace_back();
    return static_cast<int32_t>(nodes_.size() - 1);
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
    b.gridFirst = -1;
    const int64_t cells = int64_t(b.gridX1 - b.gridX0 + 1) * int64_t(b.gridZ1 - b.gridZ0 + 1);
    b.gridLarge = cells > kMaxCells;
    if (b.gridLarge) {
        large_.push_back(&b);
        return;
    }
    for (int x = b.gridX0; x <= b.gridX1; ++x)
        for (int z = b.gridZ0; z <= b.gridZ1; ++z) {
            const uint32_t bucket = Bucket(x, z);
            // Two of its cells may share a bucket: one node each bucket.
            bool listed = false;
            for (int32_t n = b.gridFirst; n >= 0 && !listed; n = nodes_[static_cast<size_t>(n)].bodyNext)
                listed = nodes_[static_cast<size_t>(n)].bucket == bucket;
            if (listed) continue;
            const int32_t n = NewNode();
            List& list = buckets_[bucket];
            Node& node = nodes_[static_cast<size_t>(n)];
            node.body = &b;
            node.bucket = bucket;
            node.prev = list.tail;
            node.next = -1;
            node.bodyNext = b.gridFirst;
            if (list.tail >= 0) nodes_[static_cast<size_t>(list.tail)].next = n;
            else list.head = n;
            list.tail = n;
            b.gridFirst = n;
        }
}

void BodyGrid::Erase(PhysicsBody& b) {
    b.inGrid = false;
    if (b.gridLarge) {
        // Keep the large list in order of entry, so queries stay deterministic.
        large_.erase(std::remove(large_.begin(), large_.end(), &b), large_.end());
        return;
    }
    for (int32_t n = b.gridFirst; n >= 0;) {
        Node& node = nodes_[static_cast<size_t>(n)];
        List& list = buckets_[node.bucket];
        if (node.prev >= 0) nodes_[static_cast<size_t>(node.prev)].next = node.next;
        else list.head = node.next;
        if (node.next >= 0) nodes_[static_cast<size_t>(node.next)].prev = node.prev;
        else list.tail = node.prev;
        const int32_t next = node.bodyNext;
        node.body = nullptr;
        node.bodyNext = free_;
        free_ = n;
        n = next;
    }
    b.gridFirst = -1;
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
        for (const List& list : buckets_)
            for (int32_t n = list.head; n >= 0; n = nodes_[static_cast<size_t>(n)].next) {
                PhysicsBody* b = nodes_[static_cast<size_t>(n)].body;
                if (b->gridStamp != stamp_) {
                    b->gridStamp = stamp_;
                    out.push_back(b);
                }
            }
        return;
    }
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
            for (int32_t n = buckets_[Bucket(x, z)].head; n >= 0; n = nodes_[static_cast<size_t>(n)].next) {
                PhysicsBody* b = nodes_[static_cast<size_t>(n)].body;
                if (b->gridStamp != stamp_) {
                    b->gridStamp = stamp_;
                    out.push_back(b);
                }
            }
}

}  // namespace engine
