#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cstring>

namespace engine {

UiDrawList& UiDrawList::Current() {
    static UiDrawList list;
    return list;
}

std::string_view UiDrawList::Store(std::string_view text) {
    if (text.empty()) return {};
    constexpr std::size_t kChunk = 4096;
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

} // namespace engine
