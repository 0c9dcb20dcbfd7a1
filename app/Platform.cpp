#include "app/Platform.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdio>

namespace rookmarch::app {

struct Platform::State {
    Options options;
};

Platform::Platform() : state_(std::make_unique<State>()) {}
Platform::~Platform() = default;

int Platform::Start(const Options& options, const std::string& /*assets*/, const std::string& /*dataDir*/) {
    state_->options = options;
    if (!options.screenshot.empty()) {
        std::fprintf(stderr, "--screenshot: offscreen rendering is not in this build yet\n");
        return 2;
    }
    engine::AudioSystem::Install(options.headless);
    return 0;
}

int Platform::AfterFrame(long long /*frame*/) { return 0; }

bool Platform::PacedByDisplay() const { return false; }

void Platform::Stop() {}

}  // namespace rookmarch::app
