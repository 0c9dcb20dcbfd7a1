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
// unknown members are ignored (neither is a problem). Text that is not a JSON object gives the
// first-run record; a member of the wrong type keeps its first-run value. Both set `problem`.
UserDataReadResult UserDataFromJson(std::string_view text);

}  // namespace rookmarch::managers
