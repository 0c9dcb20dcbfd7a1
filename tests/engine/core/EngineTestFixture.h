#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh engine with one empty live scene; frames advance a fixed 1/60 s unless told otherwise.
class EngineTest : public support::HeadlessEngineTest {
protected:
    EngineTest() : HeadlessEngineTest({.assetRoot = support::FixturesDir("core"), .seed = 7}) {}
};

// Records every lifecycle call into a shared journal as "name:Callback".
struct Journal {
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Clear() { Lines().clear(); }
    static int Count(const std::string& line) {
        int n = 0;
        for (const auto& l : Lines())
            if (l == line) ++n;
        return n;
    }
    static int IndexOf(const std::string& line) {
        for (size_t i = 0; i < Lines().size(); ++i)
            if (Lines()[i] == line) return static_cast<int>(i);
        return -1;
    }
};
