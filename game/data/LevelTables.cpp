/*
 * Turns the text of the two level tables into row structs, then checks and regroups those rows.
 * Both public readers share ReadTable, which finds each JSON key in the list MembersOf gives and
 * stores the number through ToInt. ModuleLists drops the unset modules of a row, and CheckLevelRow
 * works on that same list, so ModuleField has to map a list position back to the member for its
 * error text. Nothing is kept between calls.
 */
#include "game/data/LevelTables.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/AssetDatabase.h"
#include "game/data/GameConfig.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <limits>
#include <set>
#include <utility>

namespace rookmarch::managers {
namespace {

using Member = std::pair<const char*, int*>;

// Pairs each JSON name with a pointer into `r`, so the result is usable only while that row stays
// where it is. A struct member left out here would be reported as unknown and keep its -1.
std::vector<Member> MembersOf(LevelConfig& r) {
    return {{"Level", &r.Level},       {"Module_1", &r.Module_1}, {"Module_2", &r.Module_2},
            {"Module_3", &r.Module_3}, {"Module_4", &r.Module_4}, {"Module_5", &r.Module_5},
            {"Module_6", &r.Module_6}, {"Module_7", &r.Module_7}, {"Module_8", &r.Module_8},
            {"Enemy_count", &r.Enemy_count}};
}

std::vector<Member> MembersOf(LevelBossConfig& r) {
    return {{"level", &r.level},           {"type", &r.type},         {"id_boss", &r.id_boss},
            {"level_boss", &r.level_boss}, {"sum_boss", &r.sum_boss}, {"id_crept", &r.id_crept},
            {"level_crept", &r.level_crept}, {"sum_crept", &r.sum_crept}};
}

// Leaves `out` alone on failure. A number written with a fraction, such as 3.0, is a float to the
// parser and is refused.
bool ToInt(const nlohmann::json& v, int& out) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
        // Compared as unsigned before narrowing: 18446744073709551615 taken as a signed 64-bit
        // value would turn into -1 and pass for an unset member.
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    const auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(s);
    return true;
}

template <typename Row>
std::vector<Row> ReadTable(const std::string& text, const std::string& file) {
    const nlohmann::json doc = engine::AssetDatabase::ParseJson(text, file);
    if (!doc.is_array())
        throw engine::DataError(file, "", fmt::format("expected an array of row objects, found {}", doc.type_name()));
    std::vector<Row> rows;
    rows.reserve(doc.size());
    // Shared by all rows, so a name misspelt in the whole table warns once, with the first row
    // that has it.
    std::set<std::string> warned;
    for (size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& obj = doc[i];
        const std::string row = fmt::format("[{}]", i);
        if (!obj.is_object())
            throw engine::DataError(file, row, fmt::format("expected a row object, found {}", obj.type_name()));
        Row r;
        // Built again for each row because the pointers aim at this pass's `r`; the filled row is
        // copied into `rows` only after its last member.
        const std::vector<Member> members = MembersOf(r);
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const Member* m = nullptr;
            for (const Member& candidate : members)
                if (it.key() == candidate.first) { m = &candidate; break; }
            if (!m) {
                if (warned.insert(it.key()).second)
                    engine::Log::Warn("{}: {}.{}: unknown member, ignored", file, row, it.key());
                continue;
            }
            if (it->is_null()) continue;
            if (!ToInt(*it, *m->second))
                throw engine::DataError(file, row + "." + it.key(),
                                        fmt::format("expected an integer or null, found {} {}", it->type_name(),
                                                    engine::JsonShort(*it)));
        }
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

std::vector<LevelConfig> ReadLevelTable(const std::string& text, const std::string& file) {
    return ReadTable<LevelConfig>(text, file);
}

std::vector<LevelBossConfig> ReadLevelBossTable(const std::string& text, const std::string& file) {
    return ReadTable<LevelBossConfig>(text, file);
}

// A row without modules still gets an empty list, so the index of a list is also the index of its
// row.
std::vector<std::vector<int>> ModuleLists(const std::vector<LevelConfig>& rows) {
    std::vector<std::vector<int>> lists;
    lists.reserve(rows.size());
    for (const LevelConfig& r : rows) {
        std::vector<int> ids;
        for (int m : {r.Module_1, r.Module_2, r.Module_3, r.Module_4, r.Module_5, r.Module_6, r.Module_7, r.Module_8})
            if (m >= 0) ids.push_back(m);
        lists.push_back(std::move(ids));
    }
    return lists;
}

std::string ModuleField(const LevelConfig& row, int rowIndex, int i) {
    const int members[] = {row.Module_1, row.Module_2, row.Module_3, row.Module_4,
                           row.Module_5, row.Module_6, row.Module_7, row.Module_8};
    // Counts set members only, since the increment is skipped for negative ones. With Module_1 =
    // 4, Module_2 = -1 and Module_3 = 7, i = 1 gives Module_3. An `i` past the last set member
    // gives just the row.
    int seen = 0;
    for (int k = 0; k < 8; ++k)
        if (members[k] >= 0 && seen++ == i) return fmt::format("[{}].Module_{}", rowIndex, k + 1);
    return fmt::format("[{}]", rowIndex);
}

void CheckLevelRow(const LevelConfig& row, int rowIndex, size_t modules, size_t castles, const std::string& file) {
    const std::vector<int> ids = ModuleLists({row}).front();
    const int n = static_cast<int>(ids.size());
    // Every run level ends at a castle: without one there is nothing to win and nothing to measure.
    if (n == 0)
        throw engine::DataError(file, fmt::format("[{}]", rowIndex),
                                "a run level needs at least one module (the last one is its castle)");
    for (int i = 0; i < n; ++i) {
        // The last set module is looked up among the castles: a row listing 4, 7, 2 needs modules
        // 4 and 7 and castle 2. A row with one module is a castle alone.
        const bool castle = i == n - 1;
        const size_t count = castle ? castles : modules;
        const int id = ids[static_cast<size_t>(i)];
        if (id < 0 || static_cast<size_t>(id) >= count)
            throw engine::DataError(file, ModuleField(row, rowIndex, i),
                                    fmt::format("module id {} is outside {} of {} ({} templates)", id,
                                                castle ? "moduleCastles" : "modules", util::GameConfig::kDefaultPath,
                                                count));
    }
}

// Stops at the first bad row, as CheckLevelRow throws; an empty table passes.
void CheckLevelTable(const std::vector<LevelConfig>& rows, size_t modules, size_t castles, const std::string& file) {
    for (size_t i = 0; i < rows.size(); ++i) CheckLevelRow(rows[i], static_cast<int>(i), modules, castles, file);
}

std::map<int, std::vector<LevelBossConfig>> GroupByLevel(const std::vector<LevelBossConfig>& rows) {
    std::map<int, std::vector<LevelBossConfig>> byLevel;
    // A row that gave no `level` lands under key -1, and a level without rows gets no entry.
    for (const LevelBossConfig& r : rows) byLevel[r.level].push_back(r);
    return byLevel;
}

}  // namespace rookmarch::managers
