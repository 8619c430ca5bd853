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
    std::optional<float> of(const std::shared_ptr<const mb_core::Map>& map, std::size_t index,
                            std::span<const std::uint16_t> words);

private:
    struct Entry {
        std::size_t first = 0;  // of its words in `words_`
        std::uint16_t width = 0;
        bool charted = false;
        bool known = false;
        std::optional<float> value;
    };
    void take(const std::shared_ptr<const mb_core::Map>& map);

    std::shared_ptr<const mb_core::Map> map_;
    std::vector<Entry> entries_;
    std::vector<std::uint16_t> words_;  // the last words of every register, one after the other
};

}  // namespace mb_engine::model
