#pragma once

#include "game/data/UserData.h"

#include <string>
#include <string_view>

namespace rookmarch::managers {

// The stored text of the progress record: one compact JSON object, members in declared order.
std::string UserDataToJson(const UserData& data);

struct UserDataReadResult {
    UserData data;        // what could be read; first-run values for the rest
    std::string problem;  // empty when the text was read whole
};

// Reads a stored text. Members missing from an older text keep their first-run values and
// unknown members are ignored (neither is a problem). Text that is not a JSON object (or holds a
// number no double can hold) gives the first-run record; a member of the wrong type, or outside
// what it means (keys 0..3, levels, counts and armor 0 or more, gold income
// low enough for its reward to fit an int, prices 150 or more, indices -1 or
// more, the bonus flag -1 or 0), keeps its first-run value alone. Both set `problem`.
UserDataReadResult UserDataFromJson(std::string_view text);

}  // namespace rookmarch::managers
