// Copying a register's words into a list that keeps its storage.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mb_engine {

// `into` becomes a copy of `from`. Word by word: registers are a few words wide, too few for a
// call to copy them, and the list keeps its storage from one copy to the next.
inline void copy_words(std::vector<std::uint16_t>& into, std::span<const std::uint16_t> from) {
    if (into.size() != from.size()) [[unlikely]]
        into.resize(from.size());
    std::uint16_t* to = into.data();
    const std::size_t n = from.size();
    if (n == 1) {  // most registers: no loop to set up
        to[0] = from[0];
        return;
    }
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace mb_engine
