#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <cstdlib>

// A fresh directory per test, removed afterwards.
//
// Some tests drop root and act as "nobody" (Unprivileged.h), so the directory must sit where
// others may pass: a build checked out under a private folder (mktemp -d makes it 0700) would
// refuse them at the parent, and the refusal under test would never be reached. Such a build
// gets its directories in /tmp instead.
class TempDir {
public:
    TempDir() {
        std::string pattern = (BaseOthersCanReach() / "rookmarch-prefs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    static std::filesystem::path BaseOthersCanReach() {
        namespace fs = std::filesystem;
        const fs::path base = fs::temp_directory_path();
        std::error_code ec;
        for (fs::path p = fs::absolute(base, ec); !ec && !p.empty(); p = p.parent_path()) {
            const fs::perms bits = fs::status(p, ec).permissions();
            if (ec || (bits & fs::perms::others_exec) == fs::perms::none) return "/tmp";
            if (p == p.root_path()) break;
        }
        return ec ? fs::path("/tmp") : base;
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
