#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

using OrderedJson = nlohmann::ordered_json;

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

// The file is JSON, which carries only UTF-8; refusing bad text here keeps every later save working.
bool IsValidUtf8(std::string_view text, std::string_view what) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        Log::Error("prefs: {} is not valid UTF-8 text; not stored", what);
        return false;
    }
}

// Reads the parsed file into `out`; on a problem returns where it is and what is wrong.
std::optional<std::string> ParseValues(const nlohmann::json& root,
                                       std::map<std::string, std::variant<int, std::string>, std::less<>>& out) {
    if (!root.is_object()) return "top level: expected an object";
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer())
        return "\"version\": missing or not an integer";
    if (version->get<long long>() != PrefsStore::kFormatVersion)
        return fmt::format("\"version\": {} is not a version this game reads (expected {})", version->dump(),
                           PrefsStore::kFormatVersion);
    auto values = root.find("values");
    if (values == root.end() || !values->is_object()) return "\"values\": missing or not an object";

    for (const auto& [key, entry] : values->items()) {
        const std::string place = fmt::format("values.\"{}\"", key);
        if (!entry.is_object() || entry.size() != 1)
            return place + ": expected {\"int\": n} or {\"string\": s}";
        if (auto i = entry.find("int"); i != entry.end()) {
            if (!i->is_number_integer()) return place + ".int: not an integer";
            bool inRange = i->is_number_unsigned()
                               ? i->get<unsigned long long>() <= static_cast<unsigned long long>(kIntMax)
                               : i->get<long long>() >= kIntMin && i->get<long long>() <= kIntMax;
            if (!inRange) return place + ".int: " + i->dump() + " is outside the 32-bit range";
            out.emplace(key, i->get<int>());
        } else if (auto s = entry.find("string"); s != entry.end()) {
            if (!s->is_string()) return place + ".string: not a string";
            out.emplace(key, s->get<std::string>());
        } else {
            return place + ": expected {\"int\": n} or {\"string\": s}";
        }
    }
    return std::nullopt;
}

}  // namespace

PrefsStore::PrefsStore(const std::filesystem::path& directory) : path_(directory / kFileName) { Load(); }

void PrefsStore::Load() {
    std::error_code ec;

    // A temp file only exists when a write died before its rename; prefs.json still holds the
    // last complete write, so the leftover is dropped.
    const std::filesystem::path temp = AtomicTempPath(path_);
    if (std::filesystem::symlink_status(temp, ec).type() == std::filesystem::file_type::regular) {
        if (std::filesystem::remove(temp, ec))
            Log::Info("prefs: removed unfinished write '{}'", temp.string());
    }

    auto status = std::filesystem::symlink_status(path_, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (status.type() != std::filesystem::file_type::regular) {
        MoveAside("not a regular file");
        return;
    }

    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        MoveAside(fmt::format("cannot be read: {}", std::strerror(errno)));
        return;
    }

    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        MoveAside(e.what());
        return;
    }
    std::map<std::string, Value, std::less<>> loaded;
    if (auto problem = ParseValues(root, loaded)) {
        MoveAside(*problem);
        return;
    }
    values_ = std::move(loaded);
}

void PrefsStore::MoveAside(const std::string& reason) {
    // Never overwrite an earlier casualty: two bad starts within a second get distinct names.
    const std::string base = path_.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found; ++n)
        target = base + "-" + std::to_string(n);

    std::filesystem::rename(path_, target, ec);
    if (ec) {
        readOnly_ = true;
        Log::Error("prefs: '{}' is unreadable ({}) and could not be moved aside ({}); starting with empty prefs "
                   "and saving nothing this session so the file is kept",
                   path_.string(), reason, ec.message());
        return;
    }
    movedAside_ = target;
    Log::Warn("prefs: '{}' is unreadable ({}); moved it to '{}' and starting with empty prefs", path_.string(), reason,
              target.string());
}

bool PrefsStore::Write() {
    if (!IsPersistent()) return true;
    if (readOnly_) {
        Log::Error("prefs: change not saved: '{}' could not be moved aside when the game started", path_.string());
        return false;
    }

    OrderedJson values = OrderedJson::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            values[key] = OrderedJson{{"int", *i}};
        else
            values[key] = OrderedJson{{"string", std::get<std::string>(value)}};
    }
    OrderedJson root = OrderedJson::object();
    root["version"] = kFormatVersion;
    root["values"] = std::move(values);
    std::string text = root.dump(2);
    text += '\n';

    std::string error;
    if (!WriteFileAtomically(path_, text, error, writeStop_)) {
        Log::Error("prefs: change not saved, previous file kept: {}", error);
        return false;
    }
    return true;
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(defaultValue);
}

bool PrefsStore::SetInt(std::string_view key, int value) {
    if (!IsValidUtf8(key, "key")) return false;
    values_.insert_or_assign(std::string(key), value);
    return Write();
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(key, "key") || !IsValidUtf8(value, fmt::format("value of '{}'", key))) return false;
    values_.insert_or_assign(std::string(key), std::string(value));
    return Write();
}

bool PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return true;
    values_.erase(it);
    return Write();
}

bool PrefsStore::DeleteAll() {
    values_.clear();
    return Write();
}

}  // namespace engine
