// The recent samples of an item as its rows and its charts share them: a run of the samples of
// one store. A store only ever grows at its back, so a run never changes once made and every
// snapshot that holds one keeps seeing the same samples. The next run of an item writes what came
// since after the end of the last one, in the same store while nothing was written there yet, and
// drops old samples by starting further on; a store without room is copied into a new one twice
// the size of what is kept, so each sample is copied a bounded number of times however long the
// history. A chart that held the last run tells from the runs alone what entered and left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

namespace opc_ui::items {

// One recent sample of an item, as its chart draws it.
struct HistorySample {
    std::int64_t time_ms = 0;
    double value = 0;
    friend bool operator==(const HistorySample&, const HistorySample&) = default;
};

class History {
public:
    History() = default;  // no samples
    explicit History(std::span<const HistorySample> samples);

    std::span<const HistorySample> samples() const { return {first_, count_}; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const HistorySample* begin() const { return first_; }
    const HistorySample* end() const { return first_ + count_; }
    const HistorySample& front() const { return first_[0]; }
    const HistorySample& back() const { return first_[count_ - 1]; }

    // This run without its first `dropped` samples (at most all of them) and with `added` after
    // its last, each converted from anything with `time_ms` and `value`. The same run when it
    // neither drops nor adds.
    template <std::ranges::sized_range Added>
    History advanced(std::size_t dropped, Added&& added) const {
        auto [next, room] = with_room(dropped, std::ranges::size(added));
        for (const auto& sample : added) std::construct_at(room++, HistorySample{sample.time_ms, sample.value});
        return std::move(next);
    }

    // How many samples of this run `later` no longer has at its front, when `later` is this run
    // moved on by `advanced` in the same store and keeps at least one of its samples; none
    // otherwise (the samples may still be alike, but that takes comparing them).
    std::optional<std::size_t> dropped_before(const History& later) const;

    // The same samples of the same store: nothing to compare.
    friend bool operator==(const History& a, const History& b) {
        return a.store_ == b.store_ && a.first_ == b.first_ && a.count_ == b.count_;
    }

private:
    struct Store;

    History(std::shared_ptr<Store> store, const HistorySample* first, std::size_t count)
        : store_(std::move(store)), first_(first), count_(count) {}

    // The run that `advanced` returns, with the room for its `added` samples still to be written.
    std::pair<History, HistorySample*> with_room(std::size_t dropped, std::size_t added) const;

    std::shared_ptr<Store> store_;
    const HistorySample* first_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace opc_ui::items
