#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh engine with one empty live scene; frames advance a fixed 1/60 s unless told otherwise.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineSettings s;
        s.assetRoot = ROOKMARCH_FIXTURES_DIR "/core";
        s.seed = 7;
        s.fixedClock = true;
        engine::Engine::Get().Init(s);
        engine::Engine::Get().scenes().CreateEmptyScene("test");
    }
    void TearDown() override { engine::Engine::Get().Shutdown(); }

    void Step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(dt);
    }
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
