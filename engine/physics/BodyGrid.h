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
    // Bodies whose cells meet [mn, mx], each once, appended to out.
    void Query(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out);

private:
    // A body's place in one bucket. Buckets are linked lists of nodes from one pool, so a crowd
    // moving into cells it never filled before takes nodes freed by the cells it left: no list
    // grows once the pool has seen the most nodes in use at once.
    struct Node {
        PhysicsBody* body = nullptr;
        int32_t prev = -1, next = -1;  // in the bucket's list
        int32_t bodyNext = -1;         // the body's next node; free list link when unused
        uint32_t bucket = 0;
    };
    struct List {
        int32_t head = -1, tail = -1;
    };

    static int Cell(float v);
    static uint32_t Bucket(int ix, int iz);
    void Insert(PhysicsBody& b);
    void Erase(PhysicsBody& b);
    int32_t NewNode();

    std::vector<List> buckets_;
    std::vector<Node> nodes_;
    int32_t free_ = -1;
    std::vector<PhysicsBody*> large_;
    uint32_t stamp_ = 0;
};

}  // namespace engine
