#include "app/Platform.h"

#include "app/InputScript.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/WaveFile.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Moments.h"
#include "engine/core/Time.h"
#include "engine/core/PageEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/GLContext.h"
#include "engine/render/RendererFactory.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "engine/ui/BrowserInput.h"
#include "engine/ui/SdlInput.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

#include <cstdio>

namespace rookmarch::app {

namespace {
#ifndef __EMSCRIPTEN__
// Reads the window's events first thing each frame: input for the game, closing for the loop.
class SdlEventPump final : public engine::EngineSystem {
public:
    const char* SystemName() const override { return "sdl-events"; }
    void Input() override {
        // The game works in drawable pixels; on a high-DPI screen SDL reports the mouse in window
        // points, so scale it, and follow the drawable when the window is resized.
        float sx = 1.0f, sy = 1.0f;
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
            int ww = 0, wh = 0, dw = 0, dh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            // A size of 0 is passed over, so the screen keeps its last usable size.
            if (dw > 0 && dh > 0 && (dw != engine::Screen::width() || dh != engine::Screen::height()))
                engine::Screen::Set(dw, dh, engine::Screen::dpi());
            if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
                // A window of 540x960 points with a drawable of 1080x1920 pixels gives a scale of
                // 2, so a click at 100, 200 reaches the game as 200, 400.
                sx = static_cast<float>(dw) / static_cast<float>(ww);
                sy = static_cast<float>(dh) / static_cast<float>(wh);
            }
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // The request does not cut this loop short: the rest of the queue is still read and
            // fed.
            if (e.type == SDL_QUIT) engine::Engine::Get().Quit();
            TrackPause(e);
            // The event is changed in place, so it has to be scaled before it is fed on. SDL2
            // gives finger positions as fractions of the window, so it is the mouse's window
            // points that need this.
            if (e.type == SDL_MOUSEMOTION) {
                e.motion.x = static_cast<int>(e.motion.x * sx);
                e.motion.y = static_cast<int>(e.motion.y * sy);
            } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                e.button.x = static_cast<int>(e.button.x * sx);
                e.button.y = static_cast<int>(e.button.y * sy);
            }
            engine::FeedSdlEvent(e);
        }
    }

private:
    // A minimised window, one without focus, or a phone app sent to the background is paused.
    void TrackPause(const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
                // Other window events, such as a move, change none of the flags, so the engine is
                // not told anything.
                default: return;
            }
        } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
            background_ = true;
        } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
            background_ = false;
        } else {
            return;
        }
        // The three causes are kept apart so that the end of one does not hide another: a window
        // restored from minimised but still without focus stays paused.
        engine::Engine::Get().SetApplicationPaused(background_ || minimised_ || !focused_);
    }

    // Focus is assumed until an event says otherwise, so a run does not begin paused.
    bool focused_ = true;
    bool minimised_ = false;
    bool background_ = false;
};
#endif  // !__EMSCRIPTEN__

// --hold-finger: finger 0 goes down on the screen centre as the second frame starts and stays
// there. The first frame wakes the start scene and runs every Start (the screens show their menu
// there); a finger already down in it would meet a menu that is not up yet.
class HeldFinger final : public engine::EngineSystem {
public:
    const char* SystemName() const override { return "held-finger"; }
    void Input() override {
        // The count goes up before the test, so the second call presses and later calls do
        // nothing. No touch-up is sent from here.
        if (++frames_ != 2) return;
        engine::Input::FeedTouchDown(0, {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f});
    }

private:
    int frames_ = 0;
};
}  // namespace

struct Platform::State {
    Options options;
    std::unique_ptr<HeldFinger> finger;
    std::unique_ptr<InputScript> script;
    int momentListener = 0;
    int pageMomentListener = 0;
    std::unique_ptr<engine::EngineSystem> pump;  // the window's events: SDL's, or the page's
    std::unique_ptr<engine::EventSystem> events;
    std::unique_ptr<engine::RenderSystem> render;
    std::shared_ptr<engine::WaveWriter> recording;  // --record-audio; the audio backend writes into it
};

namespace {
// --record-audio: the game's sound goes to a loopback mixer and from there into the file.
int StartRecording(const std::string& path, std::shared_ptr<engine::WaveWriter>& out) {
    const engine::AudioSettings settings;
    std::string error;
    auto backend = engine::RecordingAudioBackend::Open(settings.voices, &error);
    if (!backend) {
        std::fprintf(stderr, "rookmarch: --record-audio: %s, so nothing can be recorded\n", error.c_str());
        return 1;
    }
    auto writer = std::make_shared<engine::WaveWriter>();
    if (!writer->Open(path, 2, engine::AudioClip::kSampleRate, error)) {
        std::fprintf(stderr, "rookmarch: --record-audio: %s\n", error.c_str());
        return 2;
    }
    backend->RecordInto(writer);
    engine::Log::Info("audio: recording what the game plays to '{}'", path);
    engine::AudioSystem::Install(std::make_unique<engine::AudioDevice>(std::move(backend), settings));
    out = std::move(writer);
    return 0;
}

// Finishes the file; non-zero (message printed) when some of it could not be written.
int FinishRecording(std::shared_ptr<engine::WaveWriter>& recording) {
    if (!recording) return 0;
    std::string error;
    const bool ok = recording->Close(error);
    recording.reset();
    if (ok) return 0;
    std::fprintf(stderr, "rookmarch: --record-audio: %s\n", error.c_str());
    return 1;
}
}  // namespace

Platform::Platform() : state_(std::make_unique<State>()) {}
Platform::~Platform() { Stop(); }

int Platform::Start(const Options& options, const std::string& assets) {
    State& s = *state_;
    s.options = options;
    engine::Engine& engine = engine::Engine::Get();

    engine::RendererSettings rs;
    // A screenshot always renders offscreen, so it works with no display at all.
    rs.kind = options.headless && options.screenshot.empty() ? engine::RendererKind::Null : engine::RendererKind::OpenGL;
    rs.offscreen = !options.screenshot.empty();
    rs.width = options.windowWidth;
    rs.height = options.windowHeight;
    rs.assetsDir = assets;
    auto renderer = engine::CreateRenderer(rs);
    if (!renderer) {
        std::fprintf(stderr, "rookmarch: %s\n", renderer.error.c_str());
        return 1;
    }
    engine::Screen::Set(rs.width, rs.height, engine::Screen::dpi());

    if (!options.headless && options.screenshot.empty()) {
#ifdef __EMSCRIPTEN__
        s.pump = std::make_unique<engine::BrowserInput>();
#else
        s.pump = std::make_unique<SdlEventPump>();
#endif
        engine.AddSystem(s.pump.get());
    }
    if (options.holdFinger) {
        s.finger = std::make_unique<HeldFinger>();
        engine.AddSystem(s.finger.get());
    }
    if (!options.inputScript.empty()) {
        s.script = std::make_unique<InputScript>();
        std::string error;
        if (!s.script->Load(options.inputScript, error)) {
            std::fprintf(stderr, "rookmarch: %s\n", error.c_str());
            s.script.reset();
            return 2;
        }
        engine.AddSystem(s.script.get());
    }
    s.events = std::make_unique<engine::EventSystem>();
    engine.AddSystem(s.events.get());
    // The web page hears every moment (its tests wait for "menu" and "run").
    s.pageMomentListener = engine::Moments::AddListener([](std::string_view name) { engine::PostPageEvent("moment", name); });

    if (options.recordAudio.empty()) engine::AudioSystem::Install(options.headless);
    else if (const int rc = StartRecording(options.recordAudio, s.recording); rc != 0) return rc;

    s.render = std::make_unique<engine::RenderSystem>(std::move(renderer.backend));
    s.render->drawOnlyScreenshots = !options.screenshot.empty();
    engine.AddSystem(s.render.get());
    if (!options.screenshot.empty() && options.screenshotOn.empty()) s.render->RequestScreenshot(options.screenshot, options.atFrame);
    if (!options.screenshotOn.empty()) {
        // The frame that marks the moment is the one drawn: its UI is built after Update and LateUpdate.
        s.momentListener = engine::Moments::AddListener([&s](std::string_view name) {
            if (name != s.options.screenshotOn || !s.render || s.render->screenshotTaken()) return;
            s.render->RequestScreenshot(s.options.screenshot, 0);
            engine::Moments::RemoveListener(s.momentListener);
            s.momentListener = 0;
        });
    }
    return 0;
}

int Platform::AfterFrame() {
    State& s = *state_;
    if (s.script && !s.script->failure().empty()) {
        std::fprintf(stderr, "rookmarch: %s\n", s.script->failure().c_str());
        return 1;
    }
    if (!s.render) return 0;
    if (!s.render->fatalError().empty()) {
        std::fprintf(stderr, "rookmarch: %s\n", s.render->fatalError().c_str());
        return 1;
    }
    if (!s.render->screenshotError().empty()) {
        std::fprintf(stderr, "rookmarch: %s\n", s.render->screenshotError().c_str());
        return 1;
    }
    if (s.render->screenshotTaken()) return -1;
    return 0;
}

int Platform::AtExit() {
    State& s = *state_;
    if (const int rc = FinishRecording(s.recording); rc != 0) return rc;
    if (!s.options.screenshotOn.empty() && s.render && !s.render->screenshotTaken()) {
        std::fprintf(stderr, "rookmarch: the moment \"%s\" never came, so no screenshot was taken\n",
                     s.options.screenshotOn.c_str());
        return 1;
    }
    // A session that ends first (the bot's last run, --max-frames) must not pass for a picture.
    if (s.options.atFrame > 0 && s.render && !s.render->screenshotTaken()) {
        std::fprintf(stderr, "rookmarch: the game ended at frame %d, before frame %d, so no screenshot was taken\n",
                     engine::Time::frameCount(), s.options.atFrame);
        return 1;
    }
    return 0;
}

// When this is false, main may sleep after a frame to hold the target frame rate.
bool Platform::PacedByDisplay() const { return state_->render && !state_->options.headless; }

void Platform::Stop() {
    State& s = *state_;
    FinishRecording(s.recording);  // a session that failed keeps what it recorded
    engine::Engine& engine = engine::Engine::Get();
    if (s.render) engine.RemoveSystem(s.render.get());
    if (s.events) engine.RemoveSystem(s.events.get());
    if (s.pump) engine.RemoveSystem(s.pump.get());
    if (s.finger) engine.RemoveSystem(s.finger.get());
    if (s.script) engine.RemoveSystem(s.script.get());
    if (s.momentListener) engine::Moments::RemoveListener(s.momentListener);
    s.momentListener = 0;
    if (s.pageMomentListener) engine::Moments::RemoveListener(s.pageMomentListener);
    s.pageMomentListener = 0;
    s.render.reset();
    s.script.reset();
    s.events.reset();
    s.pump.reset();
    s.finger.reset();
    // The renderer's context is gone: end the display it was drawn on, and its driver's threads.
    engine::ReleaseGraphics();
}

}  // namespace rookmarch::app
