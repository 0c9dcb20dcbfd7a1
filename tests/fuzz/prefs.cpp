// The prefs store's file: every entry that can be read is kept, and what the store then writes
// reads back whole and the same.

#include "FuzzSupport.h"

#include "engine/prefs/PrefsFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::PrefsFileContents read = engine::ParsePrefsText(fuzz::Text(data, size));
    if (!read.fileProblem.empty() && !read.values.empty()) fuzz::Broken("a file that cannot be trusted kept values");
    if (read.badKeys.size() != read.badPlaces.size()) fuzz::Broken("a bad entry without its place");
    const engine::PrefsFileContents again = engine::ParsePrefsText(engine::FormatPrefsText(read.values));
    if (!again.IsClean()) fuzz::Broken("the text the store writes does not read back whole");
    if (again.values != read.values) fuzz::Broken("the text the store writes reads back different");
    return 0;
}
