#include "game/data/DataJson.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace rookmarch::managers {
namespace {

using json = nlohmann::json;

// Walks the text again, only to find where the library stopped: the member path and the offset.
class FailurePlace {
public:
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(json::number_integer_t) { return Value(); }
    bool number_unsigned(json::number_unsigned_t) { return Value(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
    bool string(json::string_t&) { return Value(); }
    bool binary(json::binary_t&) { return Value(); }
    bool start_object(std::size_t) { return Open(false); }
    bool key(json::string_t& k) {
        stack_.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception&) {
        offset = position;
        token = lastToken;
        place = Path();
        return false;
    }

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
        stack_.pop_back();
        return Value();
    }
    bool Value() {
        if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
        return true;
    }
    std::string Path() const {
        std::string p;
        for (const Level& l : stack_) {
            if (l.array) p += fmt::format("[{}]", l.index);
            else if (!l.key.empty()) p += (p.empty() ? "" : ".") + l.key;
        }
        return p;
    }

    std::vector<Level> stack_;
};

}  // namespace

json ParseDataJson(const std::string& text, const std::string& file) {
    try {
        return engine::AssetDatabase::ParseJson(text, file);
    } catch (const json::exception& e) {
        // Syntax errors already arrive as DataError; this is what the library refuses beyond them.
        FailurePlace where;
        json::sax_parse(text, &where);
        // Line and column of the refused token's first character.
        int line = 1, column = 1;
        const size_t start = std::min(where.offset - std::min(where.offset, where.token.size()), text.size());
        for (size_t i = 0; i < start; ++i) {
            if (text[i] == '\n') { ++line; column = 1; }
            else ++column;
        }
        const std::string problem = e.id == 406 ? fmt::format("the number {} is beyond the range of a double", where.token)
                                                : std::string(e.what());
        throw engine::DataError(file, where.place, problem, line, column);
    }
}

}  // namespace rookmarch::managers
