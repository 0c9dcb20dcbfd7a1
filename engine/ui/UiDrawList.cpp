/*
 * Composes screen-space turns and stores debug labels together with their text. A label's
 * characters are copied into a chunked arena, and its run keeps only a view into that copy.
 * Resetting the arena rewinds it without freeing, so a view taken before a reset must not be read
 * after it.
 */
#include "engine/ui/UiDrawList.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

UiTurn UiTurn::ThenRotate(float radians, Vec2 pivot) const {
    const float c = std::cos(radians), s = std::sin(radians);
    auto rotate = [c, s](Vec2 v) { return Vec2{c * v.x - s * v.y, s * v.x + c * v.y}; };
    UiTurn t;
    t.x = rotate(x);
    t.y = rotate(y);
    // The axes are directions and only rotate; the offset is a point and swings about the pivot: a
    // quarter turn about (10, 0) takes offset (0, 0) to (10, -10).
    t.offset = rotate(offset - pivot) + pivot;
    return t;
}

UiDrawList& UiDrawList::Current() {
    static UiDrawList list;
    return list;
}

void UiDrawList::Label(Vec2 screenPos, std::string_view text, float size, Color color) {
    // Someone has to drop the labels each frame.
    if (this == &Current()) UiSystem::Require();
    if (labels.size() >= kMaxLabels || text.empty()) return;
    UiTextRun t;
    t.text = labelText_.Store(text);
    // Generous box: a label is never clipped, its rect only gives the corner and one line's height.
    t.screenRect = Rect{screenPos.x, screenPos.y - size * 1.2f, size * 0.6f * static_cast<float>(text.size()), size * 1.2f};
    t.pixelSize = size;
    t.color = color;
    t.alignment = 0;
    labels.push_back(t);
}

std::string_view UiDrawList::TextArena::Store(std::string_view text) {
    if (text.empty()) return {};
    constexpr std::size_t kChunk = 4096;
    // A chunk without room is passed over until Reset, its tail left unused.
    while (chunkIndex_ < chunks_.size() && chunks_[chunkIndex_].size - chunkUsed_ < text.size()) {
        ++chunkIndex_;
        chunkUsed_ = 0;
    }
    if (chunkIndex_ == chunks_.size()) {
        Chunk c;
        c.size = std::max(kChunk, text.size());
        c.data = std::make_unique<char[]>(c.size);
        chunks_.push_back(std::move(c));
        chunkUsed_ = 0;
    }
    char* dst = chunks_[chunkIndex_].data.get() + chunkUsed_;
    std::memcpy(dst, text.data(), text.size());
    chunkUsed_ += text.size();
    return {dst, text.size()};
}

}  // namespace engine
