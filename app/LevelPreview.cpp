/*
 * Waits for the second Input call, then replaces the game's view with a plan of the whole track.
 * Build hides the existing cameras and root canvases, places a camera high above the track's
 * middle, and uses that camera's own projection to find where each module falls on the screen. The
 * title, lines and labels go on a new canvas measured in those same pixels, so camera and canvas
 * must agree on the screen size. If there is no track, failure_ is set and nothing is hidden.
 */
#include "app/LevelPreview.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/TileMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace rookmarch::app {

namespace {
const engine::Color kInk{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color kCastleInk{1.0f, 0.85f, 0.45f, 1.0f};
const engine::Color kEdge{1.0f, 1.0f, 1.0f, 0.55f};
const engine::Color kBackground{0.13f, 0.15f, 0.19f, 1.0f};

// Draws above the game's screens and the ad canvas, which are hidden anyway.
constexpr int kSortingOrder = 30000;

// Both anchors sit in the parent's bottom-left corner and the pivot in the rectangle's middle, so
// `centre` is measured from that corner and sizeDelta is the plain size.
engine::GameObject* Rect(const char* name, engine::Transform* parent, engine::Vec2 centre, engine::Vec2 size) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    return go;
}

void Label(engine::GameObject* go, const std::string& text, float size, engine::Color colour, engine::TextAnchor align) {
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    t->alignment = align;
    t->bestFit = true;
    t->raycastTarget = false;
    t->outlineWidth = 3.0f;
    t->outlineColor = {0.0f, 0.0f, 0.0f, 0.9f};
}

// "templates/modules/module_obstacles_walls.json" -> "module_obstacles_walls".
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Shows the level counted from 1 beside its table row counted from 0, so row 4 reads "LEVEL 5". It
// reads data.gameConfig without a test; Build has checked it before the call.
std::string Title(const managers::DataManager& data, int row, size_t modules) {
    std::string title = fmt::format("LEVEL {}  ({} row {}, {} modules)", row + 1, data.levelConfigJson, row, modules);
    const auto found = data.levelBossConfigs().find(row);
    if (found == data.levelBossConfigs().end() || found->second.empty()) return title + "  no boss-table row";
    const managers::LevelBossConfig& b = found->second.front();
    // A negative id_boss means the castle is held by a garrison instead of a boss. Only the row's
    // first entry is shown, and an id past the end of the boss list is named "?".
    if (b.id_boss >= 0) {
        const auto& bosses = data.gameConfig->bossPrefabs;
        const std::string name = b.id_boss < static_cast<int>(bosses.size()) ? Stem(bosses[b.id_boss].path) : "?";
        title += fmt::format("  boss {} ({}) strength {}", b.id_boss, name, b.level_boss);
    } else {
        title += fmt::format("  garrison {} of strength {}", b.sum_crept, b.level_crept);
    }
    return title;
}
}  // namespace

// The counter keeps rising past 2, so Build runs once and is not tried again after a failure.
void LevelPreview::Input() {
    // Frame 1 wakes the scene and runs every Start (the screens show their menu there); the
    // picture is set up as frame 2 begins and taken at the end of a later one.
    if (++frames_ == 2) Build();
}

void LevelPreview::Build() {
    managers::GameplayManager* gm = managers::GameplayManager::Instance.Get();
    managers::DataManager* data = managers::DataManager::Instance.Get();
    // The empty test matters as much as the null tests: front() and back() below need at least one
    // module.
    if (!gm || !data || !data->gameConfig || gm->modules().empty()) {
        failure_ = "--preview-level: the gameplay scene built no track";
        return;
    }
    const std::vector<controller::TileMap*>& modules = gm->modules();
    const std::vector<int>& ids = data->GetCurrentLevelConfig();
    const util::GameConfig& config = *data->gameConfig;
    // A zero size would make the aspect 0 or divide by zero.
    const int w = std::max(engine::Screen::width(), 1), h = std::max(engine::Screen::height(), 1);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);

    // Only this preview's camera and canvas draw; the fog that hides the far track is lifted.
    std::vector<engine::Camera*> cameras = engine::Camera::All();
    // Both loops must run before the preview's own camera and canvas are created, or they would
    // hide those as well. They walk local copies of the lists, so a change to the engine's lists
    // on the way would not upset them.
    for (engine::Camera* c : cameras) c->SetEnabled(false);
    std::vector<engine::Canvas*> canvases = engine::Canvas::All();
    for (engine::Canvas* c : canvases)
        if (c->isRootCanvas()) c->gameObject()->SetActive(false);
    engine::RenderSettings::fog = false;

    // The crowd's start lies before the first module (the track begins with a run-up).
    const float zStart = modules.front()->GetMinZ() - settings_.runUp;
    const float zEnd = modules.back()->transform()->position().z + modules.back()->length;
    // Half the ground length the picture spans, widened so the margin stays free at both ends: a
    // 300 m track with margin 0.04 gives 150 / 0.92 = 163 m, leaving about 13 m at either end. The
    // margin must stay below 0.5.
    const float halfLength = 0.5f * (zEnd - zStart) / (1.0f - 2.0f * settings_.margin);
    // Room beside the track for the labels, and the whole length across.
    const float halfHeight = std::max(halfLength / aspect, settings_.trackHalfWidth * 2.2f);
    const float tanHalf = std::tan(0.5f * settings_.fieldOfView * 3.14159265f / 180.0f);
    // The field of view is vertical, so the half height sets the distance: 43.5 m at 8 degrees
    // puts the camera about 622 m up.
    const float height = halfHeight / tanHalf;

    engine::GameObject* eye = engine::GameObject::Create("LevelPreviewCamera");
    eye->SetTag("MainCamera");
    eye->transform()->SetPosition({0.0f, height, 0.5f * (zStart + zEnd)});
    // Looking down with the track's left (-x) at the top: its z runs left to right.
    eye->transform()->SetRotation(engine::math::LookRotation({0.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}));
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->fieldOfView = settings_.fieldOfView;
    // The clip planes lie 80 m either side of the ground, following the camera however high it
    // goes. The 0.3 floor keeps the near plane in front of the eye; it matters only with a much
    // wider field of view, as the default settings never come below about 346 m.
    cam->nearClipPlane = std::max(0.3f, height - 80.0f);
    cam->farClipPlane = height + 80.0f;
    cam->backgroundColor = kBackground;
    cam->isMain = true;
    cam->depth = 100.0f;
    const engine::CameraView view = cam->View(aspect);
    // Canvas units are pixels, y up.
    const auto at = [&](float x, float z) {
        // Points are projected at ground level, y = 0. The screen result counts y from the top, so
        // it is turned over for the canvas.
        const glm::vec3 p = view.WorldToScreen({x, 0.0f, z}, w, h);
        return engine::Vec2{p.x, static_cast<float>(h) - p.y};
    };

    engine::GameObject* root = engine::GameObject::Create("LevelPreview");
    auto* rt = root->AddComponent<engine::RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    // With the reference equal to the real screen, one canvas unit is one pixel, and the results
    // of `at` can be used as positions unchanged.
    canvas->referenceResolution = {static_cast<float>(w), static_cast<float>(h)};
    canvas->matchWidthOrHeight = 0.0f;
    canvas->sortingOrder = kSortingOrder;
    (void)rt;

    // A 640 pixel high picture gets 26.7; from 720 up the size stays at 30, and below 336 at 14.
    const float fontSize = std::clamp(static_cast<float>(h) / 24.0f, 14.0f, 30.0f);
    // Taking the larger and smaller of the two sides works whichever one is on top. Measuring at
    // zStart is enough, because seen from straight above the track's edges run level across the
    // picture.
    const float trackTop = std::max(at(-settings_.trackHalfWidth, zStart).y, at(settings_.trackHalfWidth, zStart).y);
    const float trackBottom = std::min(at(-settings_.trackHalfWidth, zStart).y, at(settings_.trackHalfWidth, zStart).y);
    Label(Rect("Title", root->transform(), {0.5f * w, h - fontSize * 1.1f}, {w - 2.0f * fontSize, fontSize * 1.6f}),
          Title(*data, data->CurrentLevelIndex(), modules.size()), fontSize * 1.2f, kInk, engine::TextAnchor::MiddleLeft);

    for (size_t i = 0; i < modules.size(); ++i) {
        const controller::TileMap& m = *modules[i];
        // The last module is the castle, and its id counts in moduleCastles instead of modules, so
        // the list has to be chosen before the id is looked up.
        const bool castle = i + 1 == modules.size();
        // ids runs parallel to the modules; a slot without an id gets -1, and that or an id
        // outside the list is shown as "?" instead of being used as an index.
        const int id = i < ids.size() ? ids[i] : -1;
        const auto& list = castle ? config.moduleCastles : config.modules;
        const std::string stem = id >= 0 && id < static_cast<int>(list.size()) ? Stem(list[id].path) : "?";
        const float z = m.transform()->position().z;
        const float left = at(0.0f, m.GetMinZ()).x, right = at(0.0f, z + m.length).x;
        // Where the module starts, across the track and into the label bands.
        const float span = trackTop - trackBottom;
        // The line reaches 1.25 font sizes past the track on both sides. The label boxes begin 0.9
        // font sizes out (2.2 less half of 2.6), so the line just enters them.
        Rect("Start", root->transform(), {left, 0.5f * (trackTop + trackBottom)}, {2.0f, span + 2.5f * fontSize})
            ->AddComponent<engine::UiImage>()
            ->color = kEdge;
        // Above the track and below it in turn, so each label has two modules' width.
        const bool above = i % 2 == 0;
        // One font size is left as a gap between neighbours in the same band. Modules narrower
        // than 2.5 font sizes fall back to the minimum of four, so labels of very short modules
        // can overlap.
        const float width = std::max(2.0f * (right - left) - fontSize, 4.0f * fontSize);
        const float y = above ? trackTop + 2.2f * fontSize : trackBottom - 2.2f * fontSize;
        const std::string text = castle ? fmt::format("{}. {}\ncastle (moduleCastles {})", i + 1, stem, id)
                                        : fmt::format("{}. {}\nmodules {}", i + 1, stem, id);
        Label(Rect("Module", root->transform(), {0.5f * (left + right), y}, {width, 2.6f * fontSize}), text, fontSize,
              castle ? kCastleInk : kInk, engine::TextAnchor::MiddleCenter);
    }
}

}  // namespace rookmarch::app
