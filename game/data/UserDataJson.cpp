#include "game/data/UserDataJson.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string>

namespace rookmarch::managers {
namespace {

// Values a stored int may hold; anything else is out of range for what the member means.
struct Bounds {
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
};
struct NoBounds {};

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr Bounds kAnyInt{};
constexpr Bounds kCount{0, kIntMax};                 // levels, counts, armor: never below 0
constexpr Bounds kPrice{kUpgradePriceStep, kIntMax};  // prices start at 150 and only grow
constexpr Bounds kIndex{-1, kIntMax};                // -1 is none

// The one list of stored members, in stored order, with what each may hold.
template <typename Record, typename Fn>
void ForEachMember(Record& u, Fn&& fn) {
    fn("CurrentLevel", u.CurrentLevel, kCount);
    fn("CurrentKeys", u.CurrentKeys, Bounds{0, kMaxKeys});
    fn("Gold", u.Gold, kAnyInt);  // payments are not clamped, so the program itself may store less than 0
    fn("Attack", u.Attack, kCount);
    fn("Defend", u.Defend, kCount);
    fn("GoldIncrease", u.GoldIncrease, Bounds{0, kMaxGoldIncrease});
    fn("AdRemoved", u.AdRemoved, NoBounds{});
    fn("GoldRequired", u.GoldRequired, kPrice);
    fn("AttackRequired", u.AttackRequired, kPrice);
    fn("DefendRequired", u.DefendRequired, kPrice);
    fn("CurrentBonusLevel", u.CurrentBonusLevel, Bounds{-1, 0});
    fn("CurrentCountEnemies", u.CurrentCountEnemies, kCount);
    fn("CurrentBossArmor", u.CurrentBossArmor, kCount);
    fn("SwordIndex", u.SwordIndex, kIndex);
    fn("ShieldIndex", u.ShieldIndex, kIndex);
    fn("HatIndex", u.HatIndex, kIndex);
    fn("tut", u.tut, NoBounds{});
}

// Reads one member; on failure says what is wrong with it and leaves `out` alone.
bool ReadMember(const nlohmann::json& j, int& out, const Bounds& bounds, std::string& why) {
    int64_t v = 0;
    if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        v = u > static_cast<uint64_t>(kIntMax) ? int64_t{kIntMax} + 1 : static_cast<int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<int64_t>();
    } else {
        why = fmt::format("holds {} {}", j.type_name(), engine::JsonShort(j));
        return false;
    }
    if (v < std::numeric_limits<int>::min() || v > kIntMax) {
        why = fmt::format("holds {}, outside the 32-bit range", engine::JsonShort(j));
        return false;
    }
    if (v < bounds.min || v > bounds.max) {
        why = bounds.max == kIntMax ? fmt::format("holds {}, below {}", v, bounds.min)
                                    : fmt::format("holds {}, outside {}..{}", v, bounds.min, bounds.max);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ReadMember(const nlohmann::json& j, bool& out, NoBounds, std::string& why) {
    if (!j.is_boolean()) {
        why = fmt::format("holds {} {}", j.type_name(), engine::JsonShort(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}

}  // namespace

std::string UserDataToJson(const UserData& data) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    ForEachMember(data, [&](const char* name, const auto& value, const auto&) { j[name] = value; });
    return j.dump();
}

UserDataReadResult UserDataFromJson(std::string_view text) {
    UserDataReadResult result;
    nlohmann::json j;
    try {
        j = engine::ParseJsonText(text, "");
    } catch (const engine::DataError& e) {
        // Syntax, nesting past any record's shape, numbers no double holds (1e309): either way
        // nothing of the text can be trusted.
        result.problem = fmt::format("not readable JSON (line {}, column {}{}: {})", e.line(), e.column(),
                                     e.place().empty() ? std::string() : " at " + e.place(), e.problem());
        return result;
    }
    if (!j.is_object()) {
        result.problem = fmt::format("expected a JSON object, found {}", j.type_name());
        return result;
    }
    ForEachMember(result.data, [&](const char* name, auto& value, const auto& bounds) {
        const auto it = j.find(name);
        if (it == j.end()) return;  // an older record: keep the first-run value
        std::string why;
        if (ReadMember(*it, value, bounds, why)) return;
        if (!result.problem.empty()) result.problem += "; ";
        result.problem += fmt::format("\"{}\" {}", name, why);
    });
    return result;
}

}  // namespace rookmarch::managers
