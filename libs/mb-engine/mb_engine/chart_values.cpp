/*
 * Holds the slower half of the chart value cache: laying out storage for a new map, and comparing,
 * keeping and decoding words the inline check could not answer.
 */
#include <mb_engine/chart_values.hpp>

#include <mb_engine/model.hpp>

#include <mb_core/value.hpp>

namespace mb_engine::model {

// Makes one entry per register, charted or not, so an entry's index is the register's index in the
// map. Widths 2, 0 and 1 give offsets 0, 2 and 2 in three words.
void ChartValues::take(const std::shared_ptr<const mb_core::Map>& map) {
    map_ = map;
    entries_.clear();
    entries_.reserve(map->registers.size());
    std::size_t first = 0;
    for (const mb_core::Register& reg : map->registers) {
        const bool charted = has_history(reg);
        const auto width = static_cast<std::uint16_t>(charted ? reg.word_count() : 0);
        entries_.push_back(Entry{first, width, charted, false, std::nullopt});
        first += width;
    }
    words_.assign(first, 0);
}

std::optional<float> ChartValues::decode(const std::shared_ptr<const mb_core::Map>& map, std::size_t index,
                                         std::span<const std::uint16_t> words) {
    if (!map) return std::nullopt;
    if (map_ != map) take(map);
    if (index >= entries_.size() || !entries_[index].charted) return std::nullopt;
    Entry& e = entries_[index];
    auto decode_now = [&] {
        const auto v = mb_core::value::format_value(map->registers[index], words).eng.numeric();
        return v ? std::optional<float>(float(*v)) : std::nullopt;
    };
    // A short reply (fewer words than the register is wide) is decoded as it is and not kept.
    if (words.size() != e.width) return decode_now();
    std::uint16_t* last = words_.data() + e.first;
    // An entry not yet known never counts as same; otherwise a first reply of zeros would match
    // the zeroed buffer and skip decoding.
    bool same = e.known;
    for (std::size_t i = 0; i < words.size(); ++i) {
        same = same && last[i] == words[i];
        // The loop runs to the end even after a difference, since every word must be stored.
        last[i] = words[i];
    }
    if (!same) {
        e.known = true;
        e.value = decode_now();
    }
    return e.value;
}

}  // namespace mb_engine::model
