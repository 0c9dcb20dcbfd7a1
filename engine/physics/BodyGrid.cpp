/*
 * Files bodies by the x/z cells their boxes cover, so a box query looks at nearby buckets instead
 * of at all bodies. Update places a body in hashed buckets, or in a separate list when it covers
 * too many cells; Query gathers candidates from both and tests their full boxes, height included.
 * Buckets are chains of chunks from one shared pool, linked by index. The cell range stored in a
 * body must stay unchanged between Insert and Erase, since Erase finds the buckets again from it.
 */
#include "engine/physics/BodyGrid.h"

#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Orders members_ by serial rather than by address. Remove relies on this order, so a serial must
// be unique and must not change while the body is in the grid.
bool BySerial(const PhysicsBody* a, const PhysicsBody* b) { return a->serial < b->serial; }

}  // namespace

BodyGrid::BodyGrid() : buckets_(kBucketCount) { chunks_.reserve(1024); }

int BodyGrid::Cell(float v) {
    // Floor, not truncation: a coordinate just below zero belongs to cell -1, not to cell 0.
    const float c = std::floor(v / kCellSize);
    // Clamped while still a float, since converting an out-of-range float to int is undefined.
    return static_cast<int>(std::clamp(c, -1.0e6f, 1.0e6f));
}

uint32_t BodyGrid::Bucket(int ix, int iz) {
    // Unsigned arithmetic lets negative cells wrap in a defined way. The mask below reaches all
    // buckets only if kBucketCount is a power of two.
    const uint32_t h = static_cast<uint32_t>(ix) * 73856093u ^ static_cast<uint32_t>(iz) * 19349663u;
    return h & (kBucketCount - 1);
}

int32_t BodyGrid::NewChunk() {
    // Free chunks form a list through `next`. The link is reset on reuse because the chunk becomes
    // the tail of a bucket's chain.
    if (free_ >= 0) {
        const int32_t c = free_;
        free_ = chunks_[static_cast<size_t>(c)].next;
        chunks_[static_cast<size_t>(c)].next = -1;
        return c;
    }
    // May move all chunks in memory, so a Chunk reference must not be held across this call;
    // indices stay valid.
    chunks_.emplace_back();
    return static_cast<int32_t>(chunks_.size() - 1);
}

// At the end, as a vector's push_back would.
void BodyGrid::Append(struct Bucket& bucket, PhysicsBody* b) {
    // Slot 0 means that the bucket is empty or its last chunk is full; both need a new chunk.
    const uint32_t slot = bucket.count % kChunkItems;
    if (slot == 0) {
        const int32_t c = NewChunk();
        if (bucket.last >= 0) chunks_[static_cast<size_t>(bucket.last)].next = c;
        else bucket.first = c;
        bucket.last = c;
    }
    chunks_[static_cast<size_t>(bucket.last)].items[slot] = b;
    ++bucket.count;
}

// The last entry takes the place of the one removed, as a vector's swap-and-pop would.
void BodyGrid::Drop(struct Bucket& bucket, const PhysicsBody* b) {
    // A body that is not found leaves the bucket as it was. Erase depends on this: when two of a
    // body's cells share a bucket, it calls Drop twice for a single entry.
    uint32_t index = 0;
    for (int32_t c = bucket.first; c >= 0; c = chunks_[static_cast<size_t>(c)].next) {
        Chunk& chunk = chunks_[static_cast<size_t>(c)];
        // Chunks before the last are full, and the last holds the remainder; slots past `count`
        // may hold stale pointers.
        const uint32_t n = std::min<uint32_t>(kChunkItems, bucket.count - index);
        for (uint32_t k = 0; k < n; ++k) {
            if (chunk.items[k] != b) continue;
            const uint32_t lastSlot = (bucket.count - 1) % kChunkItems;
            chunk.items[k] = chunks_[static_cast<size_t>(bucket.last)].items[lastSlot];
            --bucket.count;
            if (lastSlot == 0) {  // the last chunk is empty now: back to the pool
                const int32_t gone = bucket.last;
                int32_t before = -1;
                // Links run forward only, so the new tail is found by walking from the front;
                // `before` stays -1 when the chunk was the sole one.
                for (int32_t p = bucket.first; p != gone; p = chunks_[static_cast<size_t>(p)].next) before = p;
                if (before >= 0) chunks_[static_cast<size_t>(before)].next = -1;
                else bucket.first = -1;
                bucket.last = before;
                chunks_[static_cast<size_t>(gone)].next = free_;
                free_ = gone;
            }
            return;
        }
        index += n;
    }
}

void BodyGrid::Update(PhysicsBody& b, const btVector3& mn, const btVector3& mx) {
    const int x0 = Cell(mn.x()), z0 = Cell(mn.z()), x1 = Cell(mx.x()), z1 = Cell(mx.z());
    // Movement within the same cells needs no refiling, because Query reads the box from the body
    // itself.
    if (b.inGrid && x0 == b.gridX0 && z0 == b.gridZ0 && x1 == b.gridX1 && z1 == b.gridZ1) return;
    // Erase must run before the new range is stored below. A body already in the grid keeps its
    // place in members_.
    if (b.inGrid) Erase(b);
    else members_.insert(std::upper_bound(members_.begin(), members_.end(), &b, BySerial), &b);
    b.gridX0 = x0;
    b.gridZ0 = z0;
    b.gridX1 = x1;
    b.gridZ1 = z1;
    Insert(b);
}

void BodyGrid::Remove(PhysicsBody& b) {
    if (!b.inGrid) return;
    Erase(b);
    members_.erase(std::lower_bound(members_.begin(), members_.end(), &b, BySerial));
}

void BodyGrid::Insert(PhysicsBody& b) {
    b.inGrid = true;
    // 64-bit because clamped cells can span 2,000,001 on each axis, and that product overflows an
    // int. For example, x 0 to 2 and z 5 to 6 make 3 * 2 = 6 cells.
    const int64_t cells = int64_t(b.gridX1 - b.gridX0 + 1) * int64_t(b.gridZ1 - b.gridZ0 + 1);
    // Remembered in the body so that Erase looks in the same place.
    b.gridLarge = cells > kMaxCells;
    if (b.gridLarge) {
        large_.push_back(&b);
        return;
    }
    for (int x = b.gridX0; x <= b.gridX1; ++x)
        for (int z = b.gridZ0; z <= b.gridZ1; ++z) {
            struct Bucket& bucket = buckets_[Bucket(x, z)];
            // Two of its cells may share a bucket: listed once.
            bool listed = false;
            uint32_t index = 0;
            for (int32_t c = bucket.first; c >= 0 && !listed; c = chunks_[static_cast<size_t>(c)].next) {
                const uint32_t n = std::min<uint32_t>(kChunkItems, bucket.count - index);
                for (uint32_t k = 0; k < n && !listed; ++k) listed = chunks_[static_cast<size_t>(c)].items[k] == &b;
                index += n;
            }
            if (!listed) Append(bucket, &b);
        }
}

void BodyGrid::Erase(PhysicsBody& b) {
    b.inGrid = false;
    if (b.gridLarge) {
        // Keep the large list in order of entry, so queries stay deterministic.
        large_.erase(std::remove(large_.begin(), large_.end(), &b), large_.end());
        return;
    }
    for (int x = b.gridX0; x <= b.gridX1; ++x)
        for (int z = b.gridZ0; z <= b.gridZ1; ++z) Drop(buckets_[Bucket(x, z)], &b);
}

void BodyGrid::Query(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out, Want want) {
    // Each query has its own stamp to mark bodies already met; 0 is skipped when the counter
    // wraps.
    if (++stamp_ == 0) stamp_ = 1;
    // Tested where the body is first met, while it is in cache.
    const auto take = [&](PhysicsBody* b) {
        if ((want == Want::Solids && b->trigger) || (want == Want::Triggers && !b->trigger)) return;
        // Boxes that merely touch count as overlapping: a body ending at x = 2 is kept by a query
        // starting at x = 2.
        if (b->aabbMax.x() < mn.x() || b->aabbMin.x() > mx.x() || b->aabbMax.y() < mn.y() || b->aabbMin.y() > mx.y() ||
            b->aabbMax.z() < mn.z() || b->aabbMin.z() > mx.z())
            return;
        out.push_back(b);
    };
    for (PhysicsBody* b : large_) {
        b->gridStamp = stamp_;
        take(b);
    }
    const auto collect = [&](const struct Bucket& bucket) {
        uint32_t index = 0;
        for (int32_t c = bucket.first; c >= 0; c = chunks_[static_cast<size_t>(c)].next) {
            const Chunk& chunk = chunks_[static_cast<size_t>(c)];
            const uint32_t n = std::min<uint32_t>(kChunkItems, bucket.count - index);
            for (uint32_t k = 0; k < n; ++k) {
                PhysicsBody* b = chunk.items[k];
                if (b->gridStamp != stamp_) {
                    // Marked before the test, so a rejected body is not tested again when another
                    // bucket lists it.
                    b->gridStamp = stamp_;
                    take(b);
                }
            }
            index += n;
        }
    };
    const int x0 = Cell(mn.x()), z0 = Cell(mn.z()), x1 = Cell(mx.x()), z1 = Cell(mx.z());
    // 64 by 64 cells (4096) still goes cell by cell; 65 by 64 (4160) scans the buckets instead.
    // The two paths can return the bodies in a different order.
    if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > 4096) {
        // A huge query: every bucket once.
        for (const struct Bucket& bucket : buckets_) collect(bucket);
        return;
    }
    // Cells sharing a bucket collect it more than once; the stamp keeps the results free of
    // duplicates.
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) collect(buckets_[Bucket(x, z)]);
}

}  // namespace engine
