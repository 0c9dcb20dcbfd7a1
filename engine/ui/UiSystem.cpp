/*
 * Turns the enabled canvases into a draw list, at most once per frame number when called through
 * BuildFrame. Build walks the sorted root canvases, lets each graphic that can show append its
 * draws under the current clip, then stamps its new quads with its combined rotation. Label
 * clearing has a frame guard of its own, independent of the layout build.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystemWalk.h"

#include <cmath>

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

// The result is composed onto `out`, so it must come in as the identity turn.
bool UiSystem::TurnOf(const Graphic& g, UiTurn& out) {
    // Rotations about z on the widget and its parents, innermost first, each about its own pivot.
    bool turned = false;
    for (const Transform* t = g.transform(); t; t = t->parent()) {
        const Quat& q = t->localRotation();
        if (q.z == 0.0f) continue;  // nearly every widget: no turn about z at all
        // The z angle of the quaternion: w = z = 0.7071 with x = y = 0 gives atan2(1, 0), a
        // quarter turn.
        const float radians = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        if (std::fabs(radians) < 1e-5f) continue;
        const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>();
        if (!rt) continue;
        const Rect r = rt->ScreenRect();
        out = out.ThenRotate(radians, {r.x + rt->pivot.x * r.width, r.y + rt->pivot.y * r.height});
        turned = true;
    }
    return turned;
}

void UiSystem::Build(UiDrawList& list) {
    list.ClearLayout();
    uiwalk::SortedRootCanvases(canvases_);
    uiwalk::Canvases(canvases_, false, [&](Graphic& g, const Rect& r, float alpha, Vec2 pixelScale, const Rect* clip) {
        if (alpha <= 0.0f) return;
        if (clip && (clip->width <= 0.0f || clip->height <= 0.0f)) return;
        list.SetClip(clip);
        // Populate may append no quad or several; those from this index on belong to g.
        const size_t first = list.quads.size();
        g.Populate(list, r, alpha, pixelScale);
        UiTurn turn;
        if (list.quads.size() > first && TurnOf(g, turn))
            for (size_t i = first; i < list.quads.size(); ++i) {
                list.quads[i].turned = true;
                list.quads[i].turn = turn;
            }
    });
    // Without this the last graphic's clip would also cut draws added after the build.
    list.SetClip(nullptr);
}

void UiSystem::BeginGuiFrame() {
    if (guiFrame_ == Time::frameCount()) return;
    guiFrame_ = Time::frameCount();
    UiDrawList::Current().ClearLabels();
}

}  // namespace engine
