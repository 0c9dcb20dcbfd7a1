#include "engine/core/JsonParse.h"

#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads the text again without building anything, to learn where the parser gave up: the
// library's range errors carry no position of their own.
class ErrorFinder final : public nlohmann::json_sax<Json> {
public:
    static constexpr int kNumberOverflow = 406;  // the library's id for a number beyond double range

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) override {
        found = true;
        // A number out of range is reported just past its last digit: point at its first one instead.
        // Syntax errors point at the character that broke the syntax.
        const size_t back = e.id == kNumberOverflow ? lastToken.size() : 1;
        offset = position > back ? position - back : 0;
        return false;
    }

    bool found = false;
    size_t offset = 0;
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
        throw DataError(file, "", Describe(e), line, column);
    }
}

}  // namespace engine
