/*
 * Smooths the unscaled frame time in Update and draws it as text in OnGUI.
 */
#include "game/ui/FPSDisplay.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

// Moves a tenth of the way to the newest frame time: from 0.02 s, a single 0.12 s frame raises the
// value only to 0.03 s.
void FPSDisplay::Update() { deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f; }

void FPSDisplay::Format(float dt, std::string& out) {
    // A frame time of zero gives 0 fps instead of a division by zero.
    const float fps = dt > 0.0f ? 1.0f / dt : 0.0f;
    out.clear();
    fmt::format_to(std::back_inserter(out), "{:.1f} ms ({:.0f} fps)", dt * 1000.0f, std::round(fps));
}

void FPSDisplay::OnGUI() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // Integer arithmetic: a height of 1080 gives a size of 21.
    const int s = h * 2 / 100;
    (void)w;  // the label's box spans the screen's width; labels never wrap
    Format(deltaTime, text_);
    engine::UiDrawList::Current().Label({0.0f, static_cast<float>(h)}, text_, static_cast<float>(s),
                                        engine::Color{0.0f, 0.0f, 0.5f, 1.0f});
}

ENGINE_REGISTER_COMPONENT(FPSDisplay, "FPSDisplay", engine::Behaviour) { t.Field("deltaTime", &FPSDisplay::deltaTime); }
