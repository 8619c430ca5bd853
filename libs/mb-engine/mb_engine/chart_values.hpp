// The chart value of every register of one device's map, worked out again only when the
// register's words change: a device whose values stand still costs a comparison of words per
// reply instead of a decode and a format.
#pragma once

#include <mb_core/map.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mb_engine::model {

class ChartValues {
public:
    // The chart value of register `index` of `map` read as `words`: its engineering value as a
    // float when the register has a chart and the value is a number, else none. Another map than
    // the last one forgets every value (the map is held, so a new map never reuses its address).
    // Inline, for the common case of words that did not change since the last reply: a reply
    // carries up to 125 registers, each asked for here.
    std::optional<float> of(const std::shared_ptr<const mb_core::Map>& map, std::size_t index,
                            std::span<const std::uint16_t> words) {
        if (map && map == map_ && index < entries_.size()) {
            const Entry& e = entries_[index];
            if (!e.charted) return std::nullopt;
            if (e.known && words.size() == e.width) {
                const std::uint16_t* last = words_.data() + e.first;
                std::size_t i = 0;
                while (i < words.size() && last[i] == words[i]) ++i;
                if (i == words.size()) return e.value;
            }
        }
        return decode(map, index, words);
    }

private:
    struct Entry {
        std::size_t first = 0;  // of its words in `words_`
        std::uint16_t width = 0;
        bool charted = false;
        bool known = false;
        std::optional<float> value;
    };
    void take(const std::shared_ptr<const mb_core::Map>& map);
    // `of` for words that may have changed: compares, keeps and decodes them.
    std::optional<float> decode(const std::shared_ptr<const mb_core::Map>& map, std::size_t index,
                                std::span<const std::uint16_t> words);

    std::shared_ptr<const mb_core::Map> map_;
    std::vector<Entry> entries_;
    std::vector<std::uint16_t> words_;  // the last words of every register, one after the other
};

}  // namespace mb_engine::model
