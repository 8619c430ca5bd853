#include <opc_ui/subscriptions/item_history.hpp>

#include <bit>
#include <ranges>

namespace opc_ui::subscriptions {
namespace {

namespace shared = opc_engine::engine::shared;

// Bit for bit, so that a NaN sample matches itself.
bool same_sample(const items::HistorySample& a, const shared::HistoryPoint& b) {
    return a.time_ms == b.time_ms && std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
}

// How many of the engine's samples `last` already holds, counted from the front of the engine's
// history; none when `last` cannot be moved on.
std::optional<std::size_t> samples_held(const items::History& last, std::uint64_t last_added, const shared::ItemState& item) {
    if (last.empty() || item.history_added < last_added) return std::nullopt;
    const std::uint64_t added = item.history_added - last_added;
    if (added >= item.history.size()) return std::nullopt;
    const auto held = static_cast<std::size_t>(item.history.size() - added);
    if (held > last.size() || !same_sample(last.back(), item.history[held - 1])) return std::nullopt;
    return held;
}

}  // namespace

items::History follow_history(const items::History& last, std::uint64_t last_added, const shared::ItemState& item) {
    const std::optional<std::size_t> held = samples_held(last, last_added, item);
    if (!held) return items::History().advanced(0, item.history);
    const auto added = std::ranges::subrange(item.history.begin() + static_cast<std::ptrdiff_t>(*held), item.history.end());
    return last.advanced(last.size() - *held, added);
}

}  // namespace opc_ui::subscriptions
