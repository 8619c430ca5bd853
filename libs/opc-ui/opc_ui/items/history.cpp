#include <opc_ui/items/history.hpp>

#include <algorithm>
#include <atomic>

namespace opc_ui::items {

// Room for `capacity` samples, of which the first `filled` are written and never written again.
// A sample's type is trivially copyable, so the room holds samples as soon as they are written.
struct History::Store {
    explicit Store(std::size_t capacity_) : capacity(capacity_), room(std::allocator<HistorySample>().allocate(capacity_)) {}
    ~Store() { std::allocator<HistorySample>().deallocate(room, capacity); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::size_t capacity;
    HistorySample* const room;
    // Claimed before it is written, so that of two runs that end at the same place only one
    // writes after it; the other copies what it keeps into a store of its own.
    std::atomic<std::size_t> filled{0};
};

namespace {

constexpr std::size_t smallest_store = 64;

}  // namespace

History::History(std::span<const HistorySample> samples) : History(History().advanced(0, samples)) {}

std::pair<History, HistorySample*> History::with_room(std::size_t dropped, std::size_t added) const {
    dropped = std::min(dropped, count_);
    if (dropped == 0 && added == 0) return {*this, nullptr};
    const HistorySample* first = first_ + dropped;
    const std::size_t kept = count_ - dropped;
    if (kept + added == 0) return {History(), nullptr};
    if (store_) {
        const auto end = static_cast<std::size_t>(first_ + count_ - store_->room);
        std::size_t unwritten = end;
        if (added <= store_->capacity - end && (added == 0 || store_->filled.compare_exchange_strong(unwritten, end + added)))
            return {History(store_, first, kept + added), store_->room + end};
    }
    auto store = std::make_shared<Store>(std::max(2 * (kept + added), smallest_store));
    std::copy_n(first, kept, store->room);
    store->filled.store(kept + added);
    HistorySample* room = store->room + kept;
    return {History(std::move(store), room - kept, kept + added), room};
}

std::optional<std::size_t> History::dropped_before(const History& later) const {
    if (!store_ || later.store_ != store_) return std::nullopt;
    if (later.first_ < first_ || later.first_ >= end() || later.end() < end()) return std::nullopt;
    return static_cast<std::size_t>(later.first_ - first_);
}

}  // namespace opc_ui::items
