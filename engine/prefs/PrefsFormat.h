#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The only version of the file this game reads and writes.
constexpr int kPrefsFormatVersion = 1;

// One stored value; a key holds an int or a string, never both.
using PrefsValue = std::variant<int, std::string>;
using PrefsValues = std::map<std::string, PrefsValue, std::less<>>;

// What the text of a prefs file holds.
struct PrefsFileContents {
    PrefsValues values;                  // every entry that could be read
    std::string fileProblem;             // set when nothing in the file can be trusted: where and what
    std::vector<std::string> badKeys;    // keys of the entries that could not be read
    std::vector<std::string> badPlaces;  // for each of those, where and what is wrong
    std::vector<std::string> notes;      // numbers beyond the range of a double, by line and column

    bool IsClean() const { return fileProblem.empty() && badKeys.empty(); }
};

// Reads the text of a prefs file (the format is in PrefsStore.h). Never throws: a bad entry costs
// only that entry; bad syntax, a wrong top level or another version cost the whole file.
PrefsFileContents ParsePrefsText(std::string_view text);

// The text of a prefs file holding `values`, pretty-printed and ending in a newline.
std::string FormatPrefsText(const PrefsValues& values);

}  // namespace engine
