/*
 * Reads a whole script into a list of steps, then plays it back a little on each Input call. Load
 * checks the wording of every line up front, but object paths are looked up only when their step
 * runs, since the objects may not exist before then. Between calls the position is kept in the
 * index of the next step, a frame counter and the state of the one finger. A step that finds no
 * target sets a failure text, after which Input does nothing more.
 */
#include "app/InputScript.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/ui/ScreenMoments.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace rookmarch::app {

namespace {

// The whole word must be the number, so "30x" and values too large for an int are refused.
// Negative numbers pass, which is why the callers test the lower limit.
bool ParseInt(const std::string& s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// stof throws on a word that is no number or is out of float's range, hence the catch. `used`
// refuses trailing characters as in "0.5px", and NaN fails the comparisons.
bool ParseFraction(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && out >= 0.0f && out <= 1.0f;
    } catch (...) {
        return false;
    }
}

// Cuts at the first slash: "Canvas/Menu/Play" looks for a root "Canvas" and asks it for
// "Menu/Play". If that root lacks the child, the search goes on to other roots of the same name.
// Hidden objects are not filtered out here; the WaitObject step tests that itself.
engine::GameObject* FindPath(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    engine::SceneManager& scenes = engine::Engine::Get().scenes();
    for (engine::Scene* scene : scenes.LiveScenes()) {
        for (engine::GameObject* go : scene->GetRootGameObjects()) {
            if (go->name() != root) continue;
            if (slash == std::string::npos) return go;
            if (engine::Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    }
    return nullptr;
}

}  // namespace

bool InputScript::Load(const std::string& file, std::string& error) {
    file_ = file;
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot open the input script";
        return false;
    }
    // How often each moment has been waited for so far. The second "wait menu" gets the target 2,
    // so it needs a second marking and is not met by the one that satisfied the first.
    std::map<std::string, int> waits;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // Everything from '#' on is dropped and the rest is split at white space, so an object
        // path in a script can hold neither. Blank lines are skipped but still counted, which
        // keeps the line numbers in messages right.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = file + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        Step step;
        step.line = lineNo;
        // A target: "@path" or "X Y" fractions; returns the index after it, or 0 when bad.
        auto target = [&](size_t at) -> size_t {
            if (at < w.size() && !w[at].empty() && w[at][0] == '@') {
                step.name = w[at].substr(1);
                // A bare "@" must be refused, because Where takes an empty name to mean a point.
                // Returning 0 for bad is unambiguous, as word 0 is the command.
                return step.name.empty() ? 0 : at + 1;
            }
            if (at + 1 < w.size() && ParseFraction(w[at], step.point.x) && ParseFraction(w[at + 1], step.point.y))
                return at + 2;
            return 0;
        };
        const std::string& cmd = w[0];
        if (cmd == "wait") {
            if (w.size() != 2) return fail("expected: wait MOMENT or wait @Object/Path");
            if (w[1][0] == '@') {
                step.kind = Kind::WaitObject;
                step.name = w[1].substr(1);
                if (step.name.empty()) return fail("expected: wait @Object/Path");
            } else {
                // A moment the game never marks would be waited for forever.
                if (!ui::IsScreenMoment(w[1]))
                    return fail("wait: no moment '" + w[1] + "'; the moments are " + ui::ScreenMomentList());
                step.kind = Kind::WaitMoment;
                step.name = w[1];
                step.momentTarget = ++waits[step.name];
            }
        } else if (cmd == "frames") {
            step.kind = Kind::Frames;
            if (w.size() != 2 || !ParseInt(w[1], step.frames) || step.frames < 0) return fail("expected: frames N (N >= 0)");
        } else if (cmd == "tap") {
            step.kind = Kind::Tap;
            step.frames = 1;
            // One comparison catches both a bad target (0) and words left over: "tap 0.5 0.25" has
            // three words and the target ends at 3.
            if (target(1) != w.size()) return fail("expected: tap @Object/Path or tap X Y (fractions 0..1)");
        } else if (cmd == "hold") {
            step.kind = Kind::Hold;
            const size_t at = target(1);
            if (at == 0 || at + 1 != w.size() || !ParseInt(w[at], step.frames) || step.frames < 1)
                return fail("expected: hold @Object/Path FRAMES or hold X Y FRAMES");
        } else if (cmd == "quit") {
            step.kind = Kind::Quit;
            if (w.size() != 1) return fail("quit takes nothing after it");
        } else {
            return fail("unknown step \"" + cmd + "\" (wait, frames, tap, hold, quit)");
        }
        steps_.push_back(std::move(step));
    }
    return true;
}

bool InputScript::Where(const Step& step, engine::Vec2& out) const {
    if (step.name.empty()) {
        out = {step.point.x * static_cast<float>(engine::Screen::width()),
               step.point.y * static_cast<float>(engine::Screen::height())};
        return true;
    }
    engine::GameObject* go = FindPath(step.name);
    if (!go) return false;
    if (auto* rt = go->GetComponent<engine::RectTransform>()) {
        out = rt->ScreenRect().center();
        return true;
    }
    // An object without a RectTransform has no screen rectangle to aim at, so the finger goes to
    // the middle of the screen.
    out = {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
    return true;
}

void InputScript::Input() {
    if (!failure_.empty()) return;
    if (fingerDown_) {
        // A tap has releaseIn_ = 1, so the next call lifts the finger; "hold ... 120" lifts it on
        // the 120th call after the press. The step that follows starts one call later still.
        if (--releaseIn_ > 0) return;
        engine::Input::FeedTouchUp(0, fingerAt_);
        fingerDown_ = false;
        return;
    }
    // Steps already satisfied are passed in the same call; the loop leaves at the first one that
    // must wait or that feeds input.
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_];
        switch (step.kind) {
        case Kind::WaitMoment:
            if (engine::Moments::Count(step.name) < step.momentTarget) return;
            ++next_;
            continue;
        case Kind::WaitObject: {
            engine::GameObject* go = FindPath(step.name);
            if (!go || !go->activeInHierarchy()) return;
            ++next_;
            continue;
        }
        case Kind::Frames:
            // "frames 2" returns on two calls and moves on in the third; "frames 0" passes at
            // once.
            if (waitFrames_ < step.frames) {
                ++waitFrames_;
                return;
            }
            waitFrames_ = 0;
            ++next_;
            continue;
        case Kind::Tap:
        case Kind::Hold:
            // A missing object is an error here, while WaitObject keeps waiting for it, so a
            // script should wait for an object that appears late before tapping it. next_ stays
            // put, so finished() remains false.
            if (!Where(step, fingerAt_)) {
                failure_ = file_ + ":" + std::to_string(step.line) + ": no object at \"" + step.name + "\"";
                return;
            }
            engine::Input::FeedTouchDown(0, fingerAt_);
            fingerDown_ = true;
            releaseIn_ = step.frames;
            ++next_;
            return;
        case Kind::Quit:
            ++next_;
            engine::Engine::Get().Quit();
            return;
        }
    }
}

}  // namespace rookmarch::app
