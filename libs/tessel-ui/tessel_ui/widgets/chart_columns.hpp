// The decimation of one chart series whose values slide between two revisions: they lose values
// at the front, may have their last ones replaced and gain new ones at the back, as a live window
// over the newest samples does. Per bucket of the chart's decimation (counted from the series'
// first value) it keeps the positions of the lowest and the highest finite value as two monotonic
// queues (in position order, each entry not beaten by any later one), so that a slide costs the
// values that entered and left each bucket instead of a walk over every value. What it gives
// equals `decimate` over the same values exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tessel_ui::widgets::chart {

class SlidingColumns {
public:
    // Worked out afresh over `values` with buckets of `bucket` values (at least 2).
    SlidingColumns(std::span<const float> values, std::size_t bucket);

    std::size_t bucket() const { return bucket_; }

    // The values now are those of the last call without their first `dropped`, of which the next
    // `kept` stand as they were, then new ones. `dropped + kept` is at most the old count and
    // `kept` at most the new one.
    void slide(std::span<const float> values, std::size_t dropped, std::size_t kept);

    // The sample indexes `decimate` keeps of `values` at this bucket size, and the lowest and the
    // highest finite value (none when no value is finite).
    struct Decimation {
        std::vector<std::size_t> indexes;
        std::optional<std::pair<float, float>> range;
    };
    Decimation decimation(std::span<const float> values) const;

private:
    // A value and its position; the value is kept with it so a queue never reads the values back.
    struct Entry {
        std::uint32_t position = 0;
        float value = 0;
    };
    // A monotonic queue of entries in a ring that grows as needed: most buckets hold a few.
    struct Queue {
        std::vector<Entry> ring;
        std::size_t head = 0;
        std::size_t count = 0;
        const Entry& front() const { return ring[head]; }
        const Entry& back() const;
        void pop_front();
        // Appends `entry` after dropping the entries it beats by `beats(entry, queued)`.
        template <typename Beats>
        void push(Entry entry, Beats beats);
    };
    // The queues of the values at positions [from, to).
    struct Column {
        std::size_t from = 0;
        std::size_t to = 0;
        Queue low;
        Queue high;
    };

    void restart(Column& column, std::span<const float> values, std::size_t from, std::size_t to);
    void take_up_to(Column& column, std::span<const float> values, std::size_t to) const;

    // Positions count from the first value of the last fresh start, so that they outlive slides;
    // `base_` is the position of the current first value.
    std::size_t bucket_;
    std::size_t base_ = 0;
    std::vector<Column> columns_;
    std::vector<Entry> scratch_;  // a restart's entries before they go into a queue
};

}  // namespace tessel_ui::widgets::chart
