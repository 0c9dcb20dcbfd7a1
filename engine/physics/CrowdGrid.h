#pragma once

// The capsules of the crowd and the colliders they carry (a fighter's join volume), filed by their centres in a dense grid over X and Z that is rebuilt each
// step by counting sort. A crowd's capsules all move every step: re-filing each one in a hashed grid
// on every move costs more than sorting all of them once, and a query then reads a few contiguous
// cells instead of chasing chunks and marking bodies already seen (each capsule sits in one cell).
//
// Between rebuilds a capsule may wander `kSlack` from where it was filed; queries widen by that much
// once any has moved since the rebuild.
// One that goes further (a teleport, a new capsule) is a stray until the next rebuild: every query
// tests the strays.

#include "engine/physics/BodyGrid.h"
#include "engine/physics/MoveCandidate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class btVector3;

namespace engine {

class GameObject;
struct PhysicsBody;
class PhysicsWorldImpl;

class CrowdGrid {
public:
    static constexpr float kCellSize = 1.0f;    // about one fighter per cell in a packed crowd
    static constexpr float kSlack = 0.35f;      // a runner at 6 m/s goes 0.12 m in a step
    static constexpr int kMaxCells = 1 << 16;   // a crowd spread wider gets coarser cells

    void Add(PhysicsBody& b);
    void Remove(PhysicsBody& b);
    // After b's bounds changed: turns it into a stray when it left its slack.
    void Moved(PhysicsBody& b);
    // Files every capsule where it is now.
    void Rebuild();
    // Until the next Rebuild, a filed member's moves change nothing here: the step syncs every body
    // and then files them all afresh, with nothing asking the grid in between.
    void DeferUntilRebuild() { deferred_ = true; }
    // Members whose bounds meet [mn, mx], each once, appended to out: by cell, then in order of
    // entering the world within a cell, then the strays. Only the solid ones or only the triggers
    // when asked.
    void Query(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out,
               BodyGrid::Want want = BodyGrid::Want::All);
    // The same members (solid ones), less those `self` may not touch, as what its move reads of them:
    // from the copies beside the cells, so a move visits none of its neighbours.
    void QueryMove(const btVector3& mn, const btVector3& mx, const PhysicsWorldImpl& impl, const PhysicsBody& self,
                   std::vector<MoveCandidate>& out);
    // What a move reads of b.
    static MoveCandidate Candidate(PhysicsBody& b);
    // After b's layer changed without a move: its copy follows.
    void Relayer(const PhysicsBody& b);

    size_t size() const { return members_.size(); }
    const std::vector<PhysicsBody*>& members() const { return members_; }

private:
    int CellX(float x) const;
    int CellZ(float z) const;

    std::vector<PhysicsBody*> members_;  // in order of entering the world
    // A member's bounds, shape and layer as of its last move, beside it in its cell: a query reads
    // the cells straight through and touches only the bodies it returns.
    struct Entry {
        MoveCandidate c;  // c.body is null where one left since the rebuild
        const GameObject* owner;
        int layer;
        bool trigger;
    };
    static void Fill(Entry& e, PhysicsBody& b);
    template <typename Fn>
    void ForEachNear(const btVector3& mn, const btVector3& mx, Fn&& fn);

    std::vector<Entry> cells_;           // members_ sorted by cell
    std::vector<uint32_t> starts_;       // cell c holds cells_[starts_[c], starts_[c + 1])
    std::vector<PhysicsBody*> strays_;
    float originX_ = 0.0f, originZ_ = 0.0f, cellSize_ = kCellSize;
    float maxReach_ = 0.0f;  // the widest member's half extent over X or Z at the rebuild
    // Until a member moves after a rebuild (the step's trigger pass), every one sits where it was
    // filed: queries widen by a rounding margin only, instead of the slack.
    bool settled_ = false;
    bool deferred_ = false;
    float settledSlack_ = 0.0f;
    int nx_ = 0, nz_ = 0;
};

}  // namespace engine
