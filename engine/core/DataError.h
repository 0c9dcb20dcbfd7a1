#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A file the game reads is wrong. The message names the file, the place inside it and what is wrong.
class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string place, std::string what, int line = 0, int column = 0);

    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }
    const std::string& problem() const { return problem_; }
    int line() const { return line_; }
    int column() const { return column_; }

private:
    static std::string Compose(const std::string& file, const std::string& place, const std::string& what,
                               int line, int column);
    std::string file_, place_, problem_;
    int line_, column_;
};

}  // namespace engine
