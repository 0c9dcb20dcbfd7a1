#include "engine/core/JsonParse.h"

#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads the text again without building anything, to learn where the parser gave up (offset and
// member path): the library's range errors carry no position of their own.
class ErrorFinder final : public nlohmann::json_sax<Json> {
public:
    static constexpr int kNumberOverflow = 406;  // the library's id for a number beyond double range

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
    std::string Path() const {
        std::string p;
        for (const Level& l : stack_) {
            if (l.array) p += "[" + std::to_string(l.index) + "]";
            else if (!l.key.empty()) p += (p.empty() ? "" : ".") + l.key;
        }
        return p;
    }

    std::vector<Level> stack_;
};

// The library's message without its "[json.exception...]" tag or its own position.
std::string Describe(const Json::exception& e) {
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) return what.substr(p);
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    return what;
}

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        ErrorFinder finder;
        try {
            Json::sax_parse(text.begin(), text.end(), &finder);
        } catch (const Json::exception&) {
            // The position stays unknown; the message still names the file.
        }
        int line = 0, column = 0;
        if (finder.found) {
            line = 1;
            column = 1;
            const size_t end = std::min(finder.offset, text.size());
            for (size_t i = 0; i < end; ++i) {
                if (text[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
        }
        // Syntax errors are about the text, not a member; a refused number belongs to its member.
        if (finder.overflow) {
            // A number of hundreds of digits is shown by its start.
            const std::string shown = finder.token.size() > 24 ? finder.token.substr(0, 20) + "..." : finder.token;
            throw DataError(file, finder.place, "the number " + shown + " is beyond the range of a double", line,
                            column);
        }
        throw DataError(file, "", Describe(e), line, column);
    }
}

}  // namespace engine
