/*
 * Turns an input session into text with one JSON object per line, and back. The writer puts out a
 * header at Open(), a line per frame that has something to tell, and an end line at Finish().
 * Read() walks the lines in that order: the first non-blank one must be the header, because its
 * fixed_dt decides whether frames must carry their own time. Whatever fails a check is thrown as a
 * DataError that names the line and field, so a caller gets a whole recording or none.
 */
#include "game/bot/InputRecording.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace rookmarch::bot {

namespace {
using Kind = engine::Input::RawEvent::Kind;

// These words are the file format: KindFrom() compares against them too, so changing one makes
// recordings that hold the old word unreadable.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::TouchDown: return "down";
        case Kind::TouchMove: return "move";
        case Kind::TouchUp: return "up";
        case Kind::MouseMove: return "mouse";
        case Kind::MouseButton: return "button";
        case Kind::Button: return "named";
    }
    return "move";
}

// A new kind has to join this list as well as KindName(), or the writer would put out events that
// Read() refuses.
std::optional<Kind> KindFrom(const std::string& s) {
    for (Kind k : {Kind::TouchDown, Kind::TouchMove, Kind::TouchUp, Kind::MouseMove, Kind::MouseButton, Kind::Button})
        if (s == KindName(k)) return k;
    return std::nullopt;
}

[[noreturn]] void Bad(const std::filesystem::path& path, int line, const std::string& field, const std::string& what) {
    throw engine::DataError(path.string(), "line " + std::to_string(line) + (field.empty() ? "" : ": " + field), what);
}

double Number(const nlohmann::json& j, const std::filesystem::path& path, int line, const std::string& field) {
    if (!j.is_number()) Bad(path, line, field, "expected a number");
    const double v = j.get<double>();
    // A NaN would slip through range tests such as `dt < 0 || dt > kMaxFrameTime`, since both
    // comparisons are false for it.
    if (!std::isfinite(v)) Bad(path, line, field, "expected a finite number");
    return v;
}

// Both bounds are inclusive. A number written as 3.0 is refused, as JSON parsing makes it a float.
int Int(const nlohmann::json& j, const std::filesystem::path& path, int line, const std::string& field, int lo, int hi) {
    if (!j.is_number_integer()) Bad(path, line, field, "expected an integer");
    const auto v = j.get<int64_t>();
    // Compared in 64 bits before the cast: 4294967297 narrowed first would pass as 1.
    if (v < lo || v > hi) Bad(path, line, field, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
}
// The shortest decimal that reads back as the same float ("0.02", not 0.019999999552965164).
double Shortest(float v) { return std::stod(fmt::format("{}", v)); }
}  // namespace

InputRecording InputRecording::Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw engine::DataError(path.string(), "", "cannot open the input recording");
    InputRecording r;
    std::string text;
    int line = 0;
    bool header = false;
    int lastFrame = 0;
    while (std::getline(in, text)) {
        ++line;
        // Blank lines are skipped but still counted, so the numbers in errors match a text
        // editor's.
        if (text.empty()) continue;
        nlohmann::json j;
        try {
            j = engine::ParseJsonText(text, path.string());
        } catch (const engine::DataError& e) {
            // The parser sees one line's text at a time and cannot know its number in the file, so
            // its error is thrown again with the number added.
            Bad(path, line, e.place(), fmt::format("not JSON at column {}: {}", e.column(), e.problem()));
        }
        if (!j.is_object()) Bad(path, line, "", "expected an object");
        if (!header) {
            if (!j.contains("rookmarch_input")) Bad(path, line, "rookmarch_input", "not an input recording (no header)");
            if (Int(j["rookmarch_input"], path, line, "rookmarch_input", 1, 1000) != kVersion)
                Bad(path, line, "rookmarch_input", "recorded by another version of the game");
            // Checked apart from Int(), since a seed may use all 64 bits.
            if (!j.contains("seed") || !j["seed"].is_number_unsigned()) Bad(path, line, "seed", "expected a non-negative integer");
            r.seed = j["seed"].get<uint64_t>();
            // A missing key becomes null here, which Number() reports under the field's name like
            // any other wrong type.
            r.fixedDt = static_cast<float>(Number(j.value("fixed_dt", nlohmann::json()), path, line, "fixed_dt"));
            if (r.fixedDt != 0 && (r.fixedDt < kMinFixedFrameTime || r.fixedDt > kMaxFrameTime))
                Bad(path, line, "fixed_dt", fmt::format("expected 0 (every frame's own time) or a frame time from {} to {} s",
                                                        kMinFixedFrameTime, kMaxFrameTime));
            if (j.contains("ads")) {
                if (!j["ads"].is_string()) Bad(path, line, "ads", "expected a text");
                r.ads = j["ads"].get<std::string>();
            }
            if (j.contains("window")) {
                const auto& w = j["window"];
                if (!w.is_array() || w.size() != 2) Bad(path, line, "window", "expected [width, height]");
                r.windowWidth = Int(w[0], path, line, "window[0]", 64, 8192);
                r.windowHeight = Int(w[1], path, line, "window[1]", 64, 8192);
            }
            if (j.contains("runs")) r.runs = Int(j["runs"], path, line, "runs", 0, 1 << 30);
            if (j.contains("level")) r.level = Int(j["level"], path, line, "level", -1, 1 << 20);
            if (j.contains("scene")) {
                if (!j["scene"].is_string()) Bad(path, line, "scene", "expected a scene name");
                r.scene = j["scene"].get<std::string>();
            }
            if (j.contains("record")) {
                if (!j["record"].is_string()) Bad(path, line, "record", "expected the record as text");
                r.record = j["record"].get<std::string>();
            }
            header = true;
            continue;
        }
        if (j.contains("end")) {
            // The end line's run count replaces the header's. A recording that was cut short has
            // no such line and keeps the header's count.
            r.endFrame = Int(j["end"], path, line, "end", 0, 1 << 30);
            if (j.contains("runs")) r.runs = Int(j["runs"], path, line, "runs", 0, 1 << 30);
            continue;
        }
        Frame f;
        f.frame = Int(j.value("f", nlohmann::json()), path, line, "f", 1, 1 << 30);
        // lastFrame starts at 0 and frames at 1, so the first always passes; a repeated number is
        // refused. Gaps are fine. InputReplayer depends on this order, as it only moves forward
        // through the frames.
        if (f.frame <= lastFrame) Bad(path, line, "f", "frames must come in increasing order");
        lastFrame = f.frame;
        if (j.contains("dt")) {
            const float dt = static_cast<float>(Number(j["dt"], path, line, "dt"));
            if (dt < 0 || dt > kMaxFrameTime) Bad(path, line, "dt", fmt::format("expected a frame time from 0 to {} s", kMaxFrameTime));
            f.dt = dt;
        } else if (r.fixedDt == 0) {
            Bad(path, line, "dt", "a session without a fixed frame time needs every frame's time");
        }
        if (j.contains("screen")) {
            const auto& size = j["screen"];
            if (!size.is_array() || size.size() != 2) Bad(path, line, "screen", "expected [width, height]");
            f.screen = std::array<int, 2>{Int(size[0], path, line, "screen[0]", 1, 1 << 16),
                                          Int(size[1], path, line, "screen[1]", 1, 1 << 16)};
        }
        // The key is required even for a frame without events: absent, it reads as null and fails
        // the next check. WriteFrame() writes an empty list in that case.
        const auto& events = j.value("e", nlohmann::json());
        if (!events.is_array()) Bad(path, line, "e", "expected a list of events");
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string at = "e[" + std::to_string(i) + "]";
            const auto& e = events[i];
            if (!e.is_array() || e.empty() || !e[0].is_string()) Bad(path, line, at, "expected [kind, ...]");
            const auto kind = KindFrom(e[0].get<std::string>());
            if (!kind) Bad(path, line, at + "[0]", "unknown event kind '" + e[0].get<std::string>() + "'");
            engine::Input::RawEvent ev;
            ev.kind = *kind;
            if (*kind == Kind::Button) {
                if (e.size() != 3 || !e[1].is_string() || !e[2].is_boolean()) Bad(path, line, at, "expected [\"named\", name, held]");
                ev.name = e[1].get<std::string>();
                ev.flag = e[2].get<bool>();
            } else if (*kind == Kind::MouseButton) {
                if (e.size() != 3 || !e[2].is_boolean()) Bad(path, line, at, "expected [\"button\", button, down]");
                ev.id = Int(e[1], path, line, at + "[1]", 0, engine::Input::kMouseButtons - 1);
                ev.flag = e[2].get<bool>();
            } else {
                const bool touch = *kind != Kind::MouseMove;
                // Sizes count the kind word. ["mouse", 10, 20] has 3 elements; ["down", 0, 10, 20]
                // has 4, the id moving x from index 1 to 2. Touches alone may have a fifth, the
                // canceled flag.
                const size_t n = touch ? 4 : 3;
                if (e.size() != n && !(touch && e.size() == 5)) Bad(path, line, at, "expected a position");
                size_t p = 1;
                if (touch) ev.id = Int(e[p++], path, line, at + "[1]", 0, 1 << 20);
                ev.position.x = static_cast<float>(Number(e[p], path, line, at + "[" + std::to_string(p) + "]"));
                ++p;
                ev.position.y = static_cast<float>(Number(e[p], path, line, at + "[" + std::to_string(p) + "]"));
                ++p;
                if (touch && e.size() == 5) {
                    if (!e[4].is_boolean()) Bad(path, line, at + "[4]", "expected canceled as true or false");
                    ev.flag = e[4].get<bool>();
                }
            }
            f.events.push_back(std::move(ev));
        }
        r.frames.push_back(std::move(f));
    }
    // Reached without a header only when the file had no line but blank ones.
    if (!header) Bad(path, line, "", "empty: no header line");
    return r;
}

// Writes just the session's settings from `h`; its frames and endFrame are not used. An existing
// file at the path is emptied.
bool InputRecordingWriter::Open(const std::filesystem::path& path, const InputRecording& h, std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write the input recording " + path.string();
        return false;
    }
    // The ordered type keeps keys as inserted, so the header line begins with its marker; plain
    // json would sort them by name.
    nlohmann::ordered_json j;
    j["rookmarch_input"] = InputRecording::kVersion;
    j["seed"] = h.seed;
    j["fixed_dt"] = Shortest(h.fixedDt);
    j["ads"] = h.ads;
    j["window"] = {h.windowWidth, h.windowHeight};
    j["runs"] = h.runs;
    // Scene, level and record are left out when unset, and Read() then leaves its fields at their
    // defaults. A record that is set but empty is still written.
    if (!h.scene.empty()) j["scene"] = h.scene;
    if (h.level >= 0) j["level"] = h.level;
    if (h.record) j["record"] = *h.record;
    out_ << j.dump() << '\n';
    out_.flush();
    return true;
}

void InputRecordingWriter::WriteFrame(const InputRecording::Frame& frame) {
    // With a fixed frame time, quiet frames leave no line and show up as gaps in the numbers. When
    // frames carry their own dt, even quiet ones are written, as the replay needs their time.
    if (!out_.is_open() || (frame.events.empty() && !frame.dt && !frame.screen)) return;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : frame.events) {
        nlohmann::json item = nlohmann::json::array({KindName(e.kind)});
        switch (e.kind) {
            case Kind::Button: item.push_back(e.name); item.push_back(e.flag); break;
            case Kind::MouseButton: item.push_back(e.id); item.push_back(e.flag); break;
            case Kind::MouseMove: item.push_back(e.position.x); item.push_back(e.position.y); break;
            default:
                item.push_back(e.id);
                item.push_back(e.position.x);
                item.push_back(e.position.y);
                // Written only when true, so an ordinary touch stays at four elements.
                if (e.flag) item.push_back(true);
                break;
        }
        list.push_back(std::move(item));
    }
    nlohmann::ordered_json j;
    j["f"] = frame.frame;
    if (frame.dt) j["dt"] = Shortest(*frame.dt);
    if (frame.screen) j["screen"] = {(*frame.screen)[0], (*frame.screen)[1]};
    j["e"] = std::move(list);
    out_ << j.dump() << '\n';
    // Flushing each line means a session that dies still leaves its earlier frames on disk;
    // InputReplayer then ends at the last frame recorded.
    out_.flush();
}

// Closing the file makes later WriteFrame() and Finish() calls do nothing, so there is a single
// end line and it comes last.
void InputRecordingWriter::Finish(int endFrame, int runs) {
    if (!out_.is_open()) return;
    nlohmann::ordered_json j;
    j["end"] = endFrame;
    j["runs"] = runs;
    out_ << j.dump() << '\n';
    out_.close();
}

}  // namespace rookmarch::bot
