#include "game/data/UserDataJson.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <limits>

namespace rookmarch::managers {
namespace {

// The one list of stored members, in stored order.
template <typename Record, typename Fn>
void ForEachMember(Record& u, Fn&& fn) {
    fn("CurrentLevel", u.CurrentLevel);
    fn("CurrentKeys", u.CurrentKeys);
    fn("Gold", u.Gold);
    fn("Attack", u.Attack);
    fn("Defend", u.Defend);
    fn("GoldIncrease", u.GoldIncrease);
    fn("AdRemoved", u.AdRemoved);
    fn("GoldRequired", u.GoldRequired);
    fn("AttackRequired", u.AttackRequired);
    fn("DefendRequired", u.DefendRequired);
    fn("CurrentBonusLevel", u.CurrentBonusLevel);
    fn("CurrentCountEnemies", u.CurrentCountEnemies);
    fn("CurrentBossArmor", u.CurrentBossArmor);
    fn("SwordIndex", u.SwordIndex);
    fn("ShieldIndex", u.ShieldIndex);
    fn("HatIndex", u.HatIndex);
    fn("tut", u.tut);
}

bool ReadMember(const nlohmann::json& j, int& out) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadMember(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

}  // namespace

std::string UserDataToJson(const UserData& data) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    ForEachMember(data, [&](const char* name, const auto& value) { j[name] = value; });
    return j.dump();
}

UserDataReadResult UserDataFromJson(std::string_view text) {
    UserDataReadResult result;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        result.problem = fmt::format("not JSON ({})", e.what());
        return result;
    }
    if (!j.is_object()) {
        result.problem = fmt::format("expected a JSON object, found {}", j.type_name());
        return result;
    }
    ForEachMember(result.data, [&](const char* name, auto& value) {
        const auto it = j.find(name);
        if (it == j.end()) return;  // an older record: keep the first-run value
        if (ReadMember(*it, value)) return;
        if (!result.problem.empty()) result.problem += "; ";
        result.problem += fmt::format("\"{}\" holds {} {}", name, it->type_name(), it->dump());
    });
    return result;
}

}  // namespace rookmarch::managers
