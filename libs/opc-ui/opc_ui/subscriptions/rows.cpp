/*
 * Builds the item and subscription rows of one connection. For each created subscription that the
 * engine knows, cached_rows reuses or rebuilds the item rows, and subscription_row pairs each with
 * its age and staleness, which change with time and so stay outside the shared rows. Reuse rests
 * on the item's stamp, the entry's metadata version and the cache's index generation: a change to
 * a row's other inputs shows only once one of those moves. At the end, subscription_rows erases
 * this connection's cache entries that no returned row stands for.
 */
#include <opc_ui/subscriptions/rows.hpp>

#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>
#include <opc_ui/subscriptions/item_history.hpp>

#include <opc_core/codec/text/status_codes.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>

namespace opc_ui::subscriptions {

using opc_core::codec::text::unix_ms_of_ticks;
namespace shared = opc_engine::engine::shared;

namespace {

constexpr std::int64_t stale_after_ms = 5'000;
constexpr auto rate_window = std::chrono::seconds(5);

// OPC UA numbers its built-in integer types side by side, with Boolean just below SByte and Float
// just above UInt64, so one range test is enough. A value without a scalar or a type counts as no
// integer.
bool is_integer(const opc_core::Value& value) {
    const opc_core::Variant* scalar = value.scalar();
    const auto type = scalar ? scalar->builtin_type() : std::nullopt;
    using opc_core::BuiltinType;
    return type && *type >= BuiltinType::SByte && *type <= BuiltinType::UInt64;
}

const live::ItemMeta* meta_of(const live::LiveEntry& entry, const opc_core::NodeId& node) {
    const auto found = entry.item_meta.find(node);
    return found == entry.item_meta.end() ? nullptr : &found->second;
}

// Null when the connection has no index yet as well as when the index lacks the node; build_item
// then leaves the path and owner at their defaults. The pointer leads into the cache's index, so
// it must not outlive it.
const address_space::NodePlace* place_of(const live::LiveCache& cache, opc_engine::ConnId conn, const opc_core::NodeId& node) {
    const auto places = cache.node_places.find(conn);
    if (places == cache.node_places.end() || !places->second) return nullptr;
    const auto found = places->second->find(node);
    return found == places->second->end() ? nullptr : &found->second;
}

// The item's samples for its new row: what the engine added since its last row, when that row
// had them.
items::History item_history(const live::CachedItemRow* last, const shared::ItemState& item) {
    // A last row built without history has no samples to carry on from, so the call then starts
    // from an empty history and a count of 0.
    const bool had = last && last->with_history;
    return follow_history(had ? last->row->history : items::History(), had ? last->history_added : 0, item);
}

items::SharedItemRow build_item(const live::LiveCache& cache, const SubscriptionInputs& in, const shared::SubState& sub,
                         const shared::ItemState& item, const live::CachedItemRow* last, bool with_history) {
    auto made = std::make_shared<items::ItemRow>();
    items::ItemRow& row = *made;
    const live::ItemMeta* meta = meta_of(in.entry, item.node);
    if (const address_space::NodePlace* place = place_of(cache, in.record.conn, item.node)) {
        row.path = place->path;
        row.owner = place->owner;
    }
    row.name = item.label;
    row.own_name = item.own_name;
    row.node = item.node;
    if (item.value.value) row.value = *item.value.value;
    const auto& source = item.value.source_timestamp;
    const auto& server = item.value.server_timestamp;
    row.server_time_ms = server ? unix_ms_of_ticks(*server) : 0;
    row.source_time_ms = source ? unix_ms_of_ticks(*source) : 0;
    // The source's time is preferred and the server's fills in, while the two separate fields keep
    // 0 for a timestamp that did not come.
    row.time_ms = source ? row.source_time_ms : row.server_time_ms;
    // A negative sampling interval stands for the publishing interval: -1 in a subscription of 500
    // ms is shown as 500. Until a revised interval is reported, the requested one is shown in its
    // place.
    const double requested = item.sampling_ms < 0 ? sub.publishing_ms : item.sampling_ms;
    row.requested_ms = live::whole_ms(requested);
    row.revised_ms = live::whole_ms(item.revised_sampling_ms.value_or(requested));
    row.handle = item.handle;
    row.version = item.stamp;
    if (meta) {
        row.description = meta->description;
        row.units = meta->engineering_units;
        row.writable = meta->writable ? 1 : 0;
    }
    // The order matters here: the decimals depend on row.value set above, and the text made below
    // depends on the decimals.
    row.decimals = item_decimals(row.value, meta);
    row.status = item_status(item);
    if (with_history) row.history = item_history(last, item);
    row.value_text = views::value_text(row.value, row.value_label, row.decimals).text;
    return made;
}

// A row that carries history also serves when none is wanted, but one without it has to be rebuilt
// as soon as the subscription is charted.
bool still_fresh(const live::CachedItemRow& cached, const live::LiveCache& cache, const SubscriptionInputs& in,
                 const shared::ItemState& item, bool with_history) {
    return cached.row && cached.change_counter == item.stamp && cached.metadata_version == in.entry.metadata_version &&
           cached.index_generation == cache.index_generation && (cached.with_history || !with_history);
}

// The rows of the last rebuild, found by handle. Most rebuilds never ask: the engine keeps its
// item order, so the walk finds each item's last row at the same place.
class LastRows {
public:
    explicit LastRows(std::vector<live::CachedItemRow>& rows) : rows_(rows) {}

    // Tries the same position first and builds the handle map only on the first miss. With old
    // handles 7, 8, 9 and new ones 8, 9, position 0 holds 7, so the map is made and gives place 1
    // for handle 8. The result points into the list given to the constructor, which must not grow
    // or shrink meanwhile.
    live::CachedItemRow* find(std::size_t at, opc_engine::ItemHandle handle) {
        if (at < rows_.size() && rows_[at].handle == handle) return &rows_[at];
        if (places_.empty())
            for (std::size_t i = 0; i < rows_.size(); ++i) places_.emplace(rows_[i].handle.value, i);
        const auto found = places_.find(handle.value);
        return found == places_.end() ? nullptr : &rows_[found->second];
    }

private:
    std::vector<live::CachedItemRow>& rows_;
    std::unordered_map<std::uint32_t, std::size_t> places_;
};

// The subscription's item rows for this rebuild, in the engine's order: each one taken over from
// the last rebuild while nothing it was built from moved, else built anew. The cache then holds
// exactly these, so the rows of removed items go with the rebuild that no longer sees them.
const std::vector<live::CachedItemRow>& cached_rows(live::LiveCache& cache, const SubscriptionInputs& in,
                                              const shared::SubState& sub, bool with_history) {
    std::vector<live::CachedItemRow>& kept = cache.item_rows[live::SubKey{in.record.conn, sub.sub}];
    LastRows last(kept);
    // `last` looks into `kept`, so the new list grows apart from it and replaces it only after the
    // walk.
    std::vector<live::CachedItemRow> next;
    next.reserve(sub.items.size());
    for (std::size_t i = 0; i < sub.items.size(); ++i) {
        const shared::ItemState& item = sub.items[i];
        live::CachedItemRow* old = last.find(i, item.handle);
        if (old && still_fresh(*old, cache, in, item, with_history)) {
            // The entry moves whole, so its stamp, versions and history flag go on describing the
            // row it carries.
            next.push_back(std::move(*old));
            continue;
        }
        ++cache.item_rows_rebuilt;
        // These marks record what the row was built from; still_fresh compares them next time, and
        // history_added tells item_history where the samples so far end.
        next.push_back({item.handle, build_item(cache, in, sub, item, old, with_history), item.stamp,
                        in.entry.metadata_version, cache.index_generation, with_history, item.history_added});
    }
    kept = std::move(next);
    return kept;
}

// Walks back from the newest message. Keep-alives are passed over because theirs is the number of
// the next message, not of one that was sent. A log holding nothing else gives 0.
std::uint32_t last_sequence(const std::deque<shared::MessageRecord>& log) {
    // A message without values or a status change is a keep-alive.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->values != 0 || it->status_change) return it->sequence_number;
    return 0;
}

items::SubscriptionRow subscription_row(live::LiveCache& cache, const SubscriptionInputs& in, const live::CreatedSubscription& created,
                                 const shared::SubState& sub) {
    items::SubscriptionRow row;
    row.name = created.name;
    row.requested_ms = live::whole_ms(sub.publishing_ms);
    row.revised_ms = live::whole_ms(sub.revised_publishing_ms.value_or(sub.publishing_ms));
    row.sub_id = sub.sub;
    row.last_sequence_number = last_sequence(sub.message_log);
    // A count beyond 32 bits stays at the maximum instead of wrapping to a small number.
    row.republished = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(sub.republished_count, std::numeric_limits<std::uint32_t>::max()));
    row.notifications_per_s = notifications_per_s(sub.message_log, in.steady_now);
    const bool with_history = in.charted.contains(sub.sub);
    const std::vector<live::CachedItemRow>& items = cached_rows(cache, in, sub, with_history);
    row.items.reserve(items.size());
    for (const live::CachedItemRow& cached : items) {
        // Without a server timestamp the time is 0 and the age comes out enormous; is_stale tests
        // for that 0 itself.
        const std::int64_t age_ms = in.wall_ms - cached.row->server_time_ms;
        row.items.push_back({cached.row, age_ms, is_stale(cached.row->status, cached.row->server_time_ms, age_ms)});
    }
    return row;
}

}  // namespace

// A range of 0 to 1600 gives 0 decimals, 0 to 150 gives 1 and 0 to 1 gives 2. A reversed range has
// a negative span and also ends at 2.
std::uint8_t item_decimals(const opc_core::Value& value, const live::ItemMeta* meta) {
    if (is_integer(value)) return 0;
    if (!meta || !meta->range) return 2;
    const double span = meta->range->second - meta->range->first;
    if (span >= 1000) return 0;
    if (span >= 10) return 1;
    return 2;  // also a span that is not a number
}

// The order of the tests decides: a failed creation outranks any value, and an item that has had
// an update without a status counts as Good, which is 0.
std::uint32_t item_status(const shared::ItemState& item) {
    if (item.state == shared::RecordState::Failed) return item.status;
    if (item.value.status) return *item.value.status;
    if (item.update_count == 0) return opc_core::status_codes::Bad_WaitingForInitialData;
    return 0;
}

// Takes the front of the log as the oldest message. With 30 notifications in the window and an
// oldest message 3 s old, the rate is 10 per second. The lower clamp keeps the first burst of a
// new log from being divided by a fraction of a second; the upper one matches the window, since
// older messages add nothing to the sum.
float notifications_per_s(const std::deque<shared::MessageRecord>& log, std::chrono::steady_clock::time_point now) {
    if (log.empty()) return 0;
    std::uint64_t notifications = 0;
    for (const auto& message : log)
        if (message.received_mono >= now - rate_window) notifications += message.values;
    const auto oldest = log.front().received_mono;
    const double age_s = oldest >= now ? 0 : std::chrono::duration<double>(now - oldest).count();
    return static_cast<float>(static_cast<double>(notifications) / std::clamp(age_s, 1.0, 5.0));
}

// Exactly 5,000 ms is not yet stale, and Good or Bad values never are, whatever their age.
bool is_stale(std::uint32_t status, std::int64_t server_time_ms, std::int64_t age_ms) {
    return opc_core::is_uncertain(status) && server_time_ms != 0 && age_ms > stale_after_ms;
}

std::vector<items::SubscriptionRow> subscription_rows(live::LiveCache& cache, const SubscriptionInputs& in) {
    std::vector<items::SubscriptionRow> rows;
    for (const auto& created : in.entry.subscriptions)
        if (const shared::SubState* sub = in.record.subs.subscription(created.sub))
            rows.push_back(subscription_row(cache, in, created, *sub));
    // The rows of a subscription that has no row any more are not wanted again.
    const auto has_row = [&](opc_engine::SubId sub) {
        return std::any_of(rows.begin(), rows.end(), [&](const items::SubscriptionRow& r) { return r.sub_id == sub; });
    };
    // Keys sort by connection first, so this connection's entries form one run: the walk starts at
    // its lowest subscription id and stops at the first key of another connection. Erasing drops
    // only the cache's hold on the shared rows.
    auto it = cache.item_rows.lower_bound(live::SubKey{in.record.conn, opc_engine::SubId{0}});
    while (it != cache.item_rows.end() && it->first.first == in.record.conn)
        it = has_row(it->first.second) ? std::next(it) : cache.item_rows.erase(it);
    return rows;
}

}  // namespace opc_ui::subscriptions
