#include "engine/core/JsonParse.h"

#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads the text again without building anything, to learn where the parser gave up (offset and
// member path): the library's range errors carry no position of their own.
class ErrorFinder final : public nlohmann::json_sax<Json> {
public:
    static constexpr int kNumberOverflow = 406;  // the library's id for a number beyond double range

    explicit ErrorFinder(size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        if (!stack_.empty()) stack_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) override {
        found = true;
        overflow = e.id == kNumberOverflow;
        token = lastToken;
        place = Path();
        // A number out of range is reported just past its last digit: point at its first one instead.
        // Syntax errors point at the character that broke the syntax.
        const size_t back = overflow ? lastToken.size() : 1;
        offset = position > back ? position - back : 0;
        return false;
    }

    bool found = false;
    bool overflow = false;
    bool tooDeep = false;  // stopped at an array or object past the depth bound, before any error
    size_t offset = 0;
    std::string token;
    std::string place;

private:
    struct Level {
        bool array = false;
        size_t index = 0;  // of the element being read, in an array
        std::string key;   // of the member being read, in an object
    };
    bool Open(bool array) {
        if (stack_.size() >= maxDepth_) {
            tooDeep = true;
            place = Path();
            return false;
        }
        stack_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        if (!stack_.empty()) stack_.pop_back();
        return Value();
    }
    bool Value() {
        if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
        return true;
    }
    // A path hundreds of levels deep is shown by its outer levels.
    std::string Path() const {
        constexpr size_t kShownLevels = 8;
        std::string p;
        for (size_t i = 0; i < stack_.size(); ++i) {
            if (i == kShownLevels) return p + "...";
            const Level& l = stack_[i];
            if (l.array) p += "[" + std::to_string(l.index) + "]";
            else if (!l.key.empty()) p += (p.empty() ? "" : ".") + l.key;
        }
        return p;
    }

    size_t maxDepth_;
    std::vector<Level> stack_;
};

// The library's message without its "[json.exception...]" tag or its own position.
std::string Describe(const Json::exception& e) {
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) return what.substr(p);
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    return what;
}

// Where the text first opens an array or object nested deeper than maxDepth, or npos. Counts
// brackets outside strings without parsing, so it is exact for text that is valid JSON up to there.
size_t FindTooDeep(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

void LineAndColumn(std::string_view text, size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Reads the text with the error finder; false when the library itself gave up on it.
bool RunFinder(std::string_view text, ErrorFinder& finder) {
    try {
        Json::sax_parse(text.begin(), text.end(), &finder);
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

[[noreturn]] void ThrowTooDeep(std::string_view text, size_t offset, const std::string& place, const std::string& file) {
    int line = 0, column = 0;
    LineAndColumn(text, offset, line, column);
    throw DataError(file, place, "arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                    line, column);
}

// The library's failure, at its place.
[[noreturn]] void ThrowParseError(std::string_view text, const std::string& file, const Json::exception& e) {
    ErrorFinder finder(kMaxJsonDepth);
    RunFinder(text, finder);  // without a position the message still names the file
    int line = 0, column = 0;
    if (finder.found) LineAndColumn(text, finder.offset, line, column);
    // Syntax errors are about the text, not a member; a refused number belongs to its member.
    if (finder.overflow) {
        // A number of hundreds of digits is shown by its start.
        const std::string shown = finder.token.size() > 24 ? finder.token.substr(0, 20) + "..." : finder.token;
        throw DataError(file, finder.place, "the number " + shown + " is beyond the range of a double", line, column);
    }
    throw DataError(file, "", Describe(e), line, column);
}

}  // namespace

void CheckJsonDepth(std::string_view text, const std::string& file) {
    const size_t deep = FindTooDeep(text, kMaxJsonDepth);
    if (deep == std::string_view::npos) return;
    // The library reads up to the deep place, or to an error before it, and builds nothing.
    ErrorFinder finder(kMaxJsonDepth);
    RunFinder(text, finder);
    if (finder.found) {
        try {
            const Json partial = Json::parse(text.begin(), text.end());
            (void)partial;
        } catch (const Json::exception& e) {
            ThrowParseError(text, file, e);
        }
    }
    ThrowTooDeep(text, deep, finder.place, file);
}

Json ParseJsonText(std::string_view text, const std::string& file) {
    CheckJsonDepth(text, file);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        ThrowParseError(text, file, e);
    }
}

std::string JsonShort(const Json& value) {
    constexpr size_t kLongest = 40;
    switch (value.type()) {
        case Json::value_t::array:
            if (value.empty()) return "[]";
            return "[...] (" + std::to_string(value.size()) + (value.size() == 1 ? " element)" : " elements)");
        case Json::value_t::object:
            if (value.empty()) return "{}";
            return "{...} (" + std::to_string(value.size()) + (value.size() == 1 ? " member)" : " members)");
        case Json::value_t::string: {
            const std::string& s = value.get_ref<const std::string&>();
            const Json shown = s.size() > kLongest ? s.substr(0, kLongest) + "..." : s;
            return shown.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        default:
            return value.dump();
    }
}

}  // namespace engine
