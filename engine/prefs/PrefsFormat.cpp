/*
 * Turns prefs text into typed values and back, keeping what it can of a damaged file. Reading goes
 * through ParseJson, which checks nesting depth, parses, and parses again with oversized numbers
 * blanked if one stopped the first attempt. ParsePrefsText then checks the layout and hands each
 * entry to ParseEntry. A fault in the syntax, version or layout gives up the whole file through
 * fileProblem, while a bad entry costs only itself. FormatPrefsText writes the same layout the
 * reader accepts.
 */
#include "engine/prefs/PrefsFormat.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace engine {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();
// The fewest digits a plain number needs to pass the largest double.
constexpr size_t kDigitsBeyondDouble = 309;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// What the JSON reader itself says: it refuses a number whose value is beyond a double.
bool OverflowsDouble(const std::string& token) {
    // Shorter plain tokens skip the trial parse: the largest double is about 1.8e308, which has
    // 309 digits, so 308 digits cannot pass it. An exponent can overflow in a few characters, as
    // 1e999 does, so those tokens are tried at any length.
    if (token.size() < kDigitsBeyondDouble && token.find_first_of("eE") == std::string::npos) return false;
    try {
        const Json number = Json::parse(token);
        (void)number;
    } catch (const Json::out_of_range& e) {
        return e.id == 406;
    } catch (const Json::exception&) {
    }
    // A malformed token such as 1-2 also ends here; it stays in the text, so the second parse
    // reports it as a syntax error.
    return false;
}

// The JSON reader stops the whole file at a number beyond the range of a double. Such a number can
// only be a bad value, so it is blanked to null (padded, so later places keep their columns) and the
// entry holding it is lost alone.
std::string BlankOverflowingNumbers(std::string_view text, std::vector<std::string>& notes) {
    std::string out;
    out.reserve(text.size());
    size_t line = 1;
    size_t column = 1;
    auto advance = [&](std::string_view part) {
        for (char c : part) {
            if (c == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    };
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        const char c = text[i];
        // Strings are copied whole, so digits inside them are not taken for numbers. A backslash
        // skips two characters, so an escaped quote does not end the string; the clamp covers text
        // that stops inside one.
        if (c == '"') {
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (end < text.size() && IsNumberChar(text[end])) ++end;
            const std::string token(text.substr(i, end - i));
            if (OverflowsDouble(token)) {
                notes.push_back(fmt::format("{} at line {}, column {} is beyond the range of a number", token, line,
                                            column));
                out += "null";
                // Cannot underflow: the shortest overflowing tokens, such as 9e308, have five
                // characters, which leaves one space after null.
                out.append(token.size() - 4, ' ');
                advance(token);
                i = end;
                continue;
            }
        }
        out.append(text.substr(i, end - i));
        advance(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// On a syntax error fills `problem` with the reader's message (it names line and column).
bool ParseJson(std::string_view text, Json& root, std::string& problem, std::vector<std::string>& notes) {
    try {
        CheckJsonDepth(text, "prefs");
    } catch (const DataError& e) {
        problem = fmt::format("line {}, column {}{}: {}", e.line(), e.column(),
                              e.place().empty() ? std::string() : " (at " + e.place() + ")", e.problem());
        return false;
    }
    try {
        root = Json::parse(text);
        return true;
    } catch (const Json::out_of_range& e) {
        // Only a number overflow (id 406) falls through to the second parse; other range errors
        // end the read here.
        if (e.id != 406) {
            problem = e.what();
            return false;
        }
    } catch (const Json::exception& e) {
        problem = e.what();
        return false;
    }
    try {
        root = Json::parse(BlankOverflowingNumbers(text, notes));
        return true;
    } catch (const Json::exception& e) {
        problem = e.what();
        return false;
    }
}

// Quotes and escapes the key for a message; invalid UTF-8 is replaced instead of making dump
// throw.
std::string KeyText(const std::string& key) { return Json(key).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Reads one entry into `out`; on a problem returns what is wrong (after the entry's place).
std::optional<std::string> ParseEntry(const std::string& key, const Json& entry, PrefsValues& out) {
    constexpr const char* kExpected = "expected {\"int\": n} or {\"string\": s}";
    if (!entry.is_object() || entry.size() != 1) return fmt::format(": {}", kExpected);
    if (auto i = entry.find("int"); i != entry.end()) {
        // Past 64 bits the reader hands over a double: say what is really wrong with it.
        if (i->is_number_float() && std::fabs(i->get<double>()) > static_cast<double>(kIntMax))
            return ".int: " + JsonShort(*i) + " is outside the 32-bit range";
        // The reader stores 5.0 and 1e3 as floating point, so they are refused here although their
        // values are whole.
        if (!i->is_number_integer()) return std::string(".int: not an integer");
        // Non-negative integers arrive as unsigned and are compared unsigned: 18446744073709551615
        // read as long long would become -1 and pass. 2147483647 is accepted, 2147483648 is not.
        bool inRange = i->is_number_unsigned()
                           ? i->get<unsigned long long>() <= static_cast<unsigned long long>(kIntMax)
                           : i->get<long long>() >= kIntMin && i->get<long long>() <= kIntMax;
        if (!inRange) return ".int: " + JsonShort(*i) + " is outside the 32-bit range";
        out.emplace(key, i->get<int>());
    } else if (auto s = entry.find("string"); s != entry.end()) {
        if (!s->is_string()) return std::string(".string: not a string");
        out.emplace(key, s->get<std::string>());
    } else {
        return fmt::format(": unknown kind {}; {}", KeyText(entry.begin().key()), kExpected);
    }
    return std::nullopt;
}

}  // namespace

// Entries are read only after the syntax, version and layout checks pass, so a fileProblem set
// here comes with no values. Notes may be filled in either case, since blanking happens before
// those checks.
PrefsFileContents ParsePrefsText(std::string_view text) {
    PrefsFileContents contents;
    Json root;
    if (!ParseJson(text, root, contents.fileProblem, contents.notes)) return contents;

    if (!root.is_object()) {
        contents.fileProblem = "top level: expected an object";
        return contents;
    }
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()) {
        contents.fileProblem = "\"version\": missing or not an integer";
        return contents;
    }
    if (version->get<long long>() != kPrefsFormatVersion) {
        contents.fileProblem = fmt::format("\"version\": {} is not a version this game reads (expected {})",
                                           JsonShort(*version), kPrefsFormatVersion);
        return contents;
    }
    auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        contents.fileProblem = "\"values\": missing or not an object";
        return contents;
    }

    for (const auto& [key, entry] : values->items()) {
        // badKeys and badPlaces grow together, so one index names the same entry in both. Text
        // under "int" for the key volume gives the place values."volume".int: not an integer.
        if (auto problem = ParseEntry(key, entry, contents.values)) {
            contents.badKeys.push_back(key);
            contents.badPlaces.push_back("values." + KeyText(key) + *problem);
        }
    }
    return contents;
}

std::string FormatPrefsText(const PrefsValues& values) {
    // The ordered type keeps insertion order, so version is written ahead of values and the
    // entries follow the iteration order of the argument.
    OrderedJson entries = OrderedJson::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            entries[key] = OrderedJson{{"int", *i}};
        else
            entries[key] = OrderedJson{{"string", std::get<std::string>(value)}};
    }
    OrderedJson root = OrderedJson::object();
    root["version"] = kPrefsFormatVersion;
    root["values"] = std::move(entries);
    std::string text = root.dump(2);
    text += '\n';
    return text;
}

}  // namespace engine
