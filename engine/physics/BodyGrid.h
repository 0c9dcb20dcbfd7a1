#pragma once

// A flat hashed grid over X and Z for finding the bodies near a capsule quickly: a crowd of capsules moves
// every step, and a pointer tree is slow to walk and to keep up to date for that.

#include <cstdint>
#include <vector>

class btVector3;

namespace engine {

struct PhysicsBody;

class BodyGrid {
public:
    static constexpr float kCellSize = 2.0f;
    static constexpr int kBucketCount = 4096;  // power of two
    static constexpr int kMaxCells = 64;       // bodies spanning more cells go to the always-tested list

    BodyGrid();

    // Puts the body in the cells its bounds [mn, mx] touch (moving it if it was in others).
    void Update(PhysicsBody& b, const btVector3& mn, const btVector3& mx);
    void Remove(PhysicsBody& b);
    // Which bodies a query wants: most callers want only the solid ones or only the triggers, and
    // a crowd's trigger volumes are half the bodies in its cells.
    enum class Want { All, Solids, Triggers };
    // Bodies whose bounds meet [mn, mx], each once, appended to out.
    void Query(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out, Want want = Want::All);
    // Every body in the grid, by serial (order of entering the world): the trigger pass walks the
    // few statics and triggers here instead of every body of the world.
    const std::vector<PhysicsBody*>& members() const { return members_; }

private:
    // A bucket is a list of chunks of body pointers, the chunks drawn from one pool: a crowd moving
    // into cells it never filled before takes chunks freed by the cells it left, so nothing grows
    // once the pool has seen the most in use at once, and a bucket reads like an array.
    static constexpr int kChunkItems = 14;
    struct Chunk {
        PhysicsBody* items[kChunkItems];
        int32_t next = -1;  // the bucket's next chunk; the free list's link when unused
    };
    struct Bucket {
        int32_t first = -1, last = -1;
        uint32_t count = 0;
    };

    static int Cell(float v);
    static uint32_t Bucket(int ix, int iz);
    void Insert(PhysicsBody& b);
    void Erase(PhysicsBody& b);
    void Append(struct Bucket& bucket, PhysicsBody* b);
    void Drop(struct Bucket& bucket, const PhysicsBody* b);
    int32_t NewChunk();

    std::vector<struct Bucket> buckets_;
    std::vector<Chunk> chunks_;
    int32_t free_ = -1;
    std::vector<PhysicsBody*> large_;
    std::vector<PhysicsBody*> members_;
    uint32_t stamp_ = 0;
};

}  // namespace engine
