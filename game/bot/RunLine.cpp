#include "game/bot/RunLine.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rookmarch::bot {

std::string RunLine::ToJson() const {
    nlohmann::ordered_json j;
    j["run"] = run;
    j["level"] = level;
    j["scene"] = scene;
    j["result"] = result;
    j["reward"] = reward;
    j["gold"] = gold;
    j["keys"] = keys;
    j["crowd_max"] = crowd_max;
    j["crowd_castle"] = crowd_castle;
    j["crowd_end"] = crowd_end;
    j["upgrades"] = upgrades;
    j["frames"] = frames;
    // Milliseconds are enough and keep float noise out of the line.
    j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    return j.dump();
}

}  // namespace rookmarch::bot
