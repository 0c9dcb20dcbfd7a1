#pragma once

#include <array>
#include <string>

namespace rookmarch::bot {

// What one finished run reports, printed as one JSON line in this order:
//   {"run":1,"level":3,"scene":"gameplay","result":"win","reward":600,"gold":1250,"keys":1,
//    "crowd_max":23,"crowd_castle":15,"crowd_end":9,"upgrades":[2,1,1],"frames":2140,"seconds":42.8}
struct RunLine {
    int run = 0;              // 1-based, in the order the runs ended
    int level = 0;            // the level index played (the record's CurrentLevel at the start)
    std::string scene;        // "gameplay" or "gameplay_canon"
    std::string result;       // "win", "lose" or "stuck"
    int reward = 0;           // gold the end-of-run screen paid for the run
    int gold = 0;             // gold held when the run's scene was left
    int keys = 0;             // keys held then
    int crowd_max = 0;        // most crowd members registered at once
    int crowd_castle = 0;     // members registered as the castle battle began; 0: it never began
    int crowd_end = 0;        // members registered when the run ended
    std::array<int, 3> upgrades{};  // attack, defence, gold-income levels then
    int frames = 0;           // frames from the scene's start to leaving it
    double seconds = 0.0;     // game seconds over those frames

    std::string ToJson() const;
};

}  // namespace rookmarch::bot
