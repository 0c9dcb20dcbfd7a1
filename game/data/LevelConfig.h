#pragma once

namespace rookmarch::managers {

// One row of the level table (tables/levels.json). A member that is absent or null stays -1.
struct LevelConfig {
    int Level = -1;        // as written; a level is known by its row, not by this number
    int Module_1 = -1;     // track modules in order; negative means none
    int Module_2 = -1;
    int Module_3 = -1;
    int Module_4 = -1;
    int Module_5 = -1;
    int Module_6 = -1;
    int Module_7 = -1;
    int Module_8 = -1;
    int Enemy_count = -1;  // kept, never read
};

// One row of the boss-level table (tables/levels_boss.json), grouped by `level`.
struct LevelBossConfig {
    int level = -1;        // 0-based level index this row belongs to
    int type = -1;         // kept, never read
    int id_boss = -1;      // into GameConfig::bossPrefabs; -1: a garrison instead of a boss
    int level_boss = -1;   // boss strength level
    int sum_boss = -1;     // kept, never read
    int id_crept = -1;     // kept, never read
    int level_crept = -1;  // strength level of every enemy grunt of the scene
    int sum_crept = -1;    // garrison size at a fresh attempt
};

}  // namespace rookmarch::managers
