#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystemWalk.h"

namespace engine {

UiSystem& UiSystem::Require() {
    static UiSystem system;
    if (!Engine::Get().FindSystem<UiSystem>()) {
        // A fresh engine counts frames from zero again.
        system.builtFrame_ = -1;
        system.guiFrame_ = -1;
        Engine::Get().AddSystem(&system);
    }
    return system;
}

void UiSystem::BuildFrame() {
    if (builtFrame_ == Time::frameCount()) return;
    builtFrame_ = Time::frameCount();
    Build(UiDrawList::Current());
}

void UiSystem::Build(UiDrawList& list) {
    list.ClearLayout();
    uiwalk::SortedRootCanvases(canvases_);
    uiwalk::Canvases(canvases_, false, [&](Graphic& g, const Rect& r, float alpha, Vec2 pixelScale, const Rect* clip) {
        if (alpha <= 0.0f) return;
        if (clip && (clip->width <= 0.0f || clip->height <= 0.0f)) return;
        list.SetClip(clip);
        g.Populate(list, r, alpha, pixelScale);
    });
    list.SetClip(nullptr);
}

void UiSystem::BeginGuiFrame() {
    if (guiFrame_ == Time::frameCount()) return;
    guiFrame_ = Time::frameCount();
    UiDrawList::Current().ClearLabels();
}

}  // namespace engine
