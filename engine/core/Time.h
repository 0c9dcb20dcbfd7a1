#pragma once

namespace engine {

// Frame timing as the game reads it. The engine writes it; behaviours only read.
class Time {
public:
    static float deltaTime() { return s_.deltaTime; }              // scaled frame time (fixed step inside FixedUpdate)
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static float time() { return s_.time; }                        // scaled time since start
    static float unscaledTime() { return s_.unscaledTime; }
    static float realtimeSinceStartup();                           // wall clock, or the fixed clock under --fixed-dt
    static float timeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return s_.fixedDeltaTime; }
    static void SetFixedDeltaTime(float dt) { s_.fixedDeltaTime = dt; }
    static float fixedTime() { return s_.fixedTime; }
    static int frameCount() { return s_.frameCount; }
    static int targetFrameRate() { return s_.targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_.targetFrameRate = fps; }
    static bool inFixedTimeStep() { return s_.inFixed; }

    struct State {
        float deltaTime = 0, unscaledDeltaTime = 0, time = 0, unscaledTime = 0;
        float timeScale = 1, fixedDeltaTime = 0.02f, fixedTime = 0;
        float frameDeltaTime = 0;   // scaled frame time, restored after the fixed loop
        double realTime = 0;        // used when the clock is fixed
        bool fixedClock = false;
        bool inFixed = false;
        int frameCount = 0;
        int targetFrameRate = -1;
    };
    static State& Mutable() { return s_; }

private:
    static State s_;
};

}  // namespace engine
