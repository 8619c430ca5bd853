/*
 * Keeps what each items page remembers between frames and brings outside input into it. Tab hints
 * and read answers go into the view of their connection and subscription; merge then lays the
 * waiting read values over a copy of the snapshot's rows and drops those that have ended.
 * apply_read_results and merge must be given times from the same clock, because an entry's age is
 * the difference between them.
 */
#include <opc_ui/items/view_state.hpp>

#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui/subscriptions/rows.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace opc_ui::items {
namespace {

struct PaneName {
    std::string_view text;
    ItemsPane pane;
};

constexpr std::array pane_names{
    PaneName{"items", ItemsPane::Items},
    PaneName{"chart", ItemsPane::Chart},
    PaneName{"publishing", ItemsPane::Publishing},
    PaneName{"trace", ItemsPane::Trace},
};

}  // namespace

// The match is exact, including case. For an unknown text set_items_pane leaves the pane as it is.
std::optional<ItemsPane> items_pane(std::string_view text) {
    for (const auto& name : pane_names)
        if (name.text == text) return name.pane;
    return std::nullopt;
}

// Indexing creates a default view for a key met for the first time, so callers have no missing
// view to handle.
ItemsView& items_view_state(ItemsViews& items, const state::ViewKey::Items& key) { return items.views[key]; }

void set_items_pane(ItemsViews& items, const state::ViewKey::Items& key, std::string_view pane) {
    if (const auto chosen = items_pane(pane)) items_view_state(items, key).pane = *chosen;
}

void apply_tab_pane(ItemsViews& items, const halvex::TabKey& tab) {
    if (!tab.hint) return;
    const auto key = proto::parse_tab_key(tab);
    const auto* page = key ? key->as<state::ViewKey::Items>() : nullptr;
    if (!page) return;
    // A hint takes effect once, not on every call. After "chart" was applied and the user moved to
    // Trace, another call with "chart" changes nothing, while a later "items" does switch the
    // pane.
    auto [applied, fresh] = items.applied_panes.try_emplace(*page, *tab.hint);
    if (!fresh && applied->second == *tab.hint) return;
    // Remembered even when the text names no pane, so an unknown hint is not tried again on each
    // call.
    applied->second = *tab.hint;
    set_items_pane(items, *page, *tab.hint);
}

void apply_read_results(ItemsViews& items, std::vector<ReadResult>& results, double now) {
    // The exchange leaves the caller's vector empty, so each answer is applied once and its
    // strings and values can be moved out.
    for (auto& result : std::exchange(results, {})) {
        auto& view = items_view_state(items, state::ViewKey::Items{std::move(result.connection), result.subscription});
        for (auto& row : result.rows) {
            // A second read of the same item replaces the entry whole: its stamp is unseen again
            // and its time on screen starts over.
            view.read_over.insert_or_assign(
                row.handle, ReadOverEntry{std::move(row.value), row.status, row.source_time_ms, row.server_time_ms,
                                          unseen_stamp, now});
            // Restarts the highlight of an item that already has one on record; none is created
            // here.
            if (auto highlight = view.highlights.find(row.handle); highlight != view.highlights.end())
                highlight->second.changed_at = now;
        }
    }
}

namespace read_over {

namespace {

enum class Fate { Keep, Drop };

// Takes the row's stamp on the entry's first frame; afterwards a moved stamp or the age ends it.
Fate judge(ReadOverEntry& entry, const ItemRow& row, double now) {
    // If the row is at version 7 on the first frame, 7 is stored; the entry stays while the row is
    // at 7 and goes when it reads 8. The age is tested on the first frame too, and an entry
    // exactly `keep_seconds` old still stays.
    if (entry.seen_stamp == unseen_stamp)
        entry.seen_stamp = row.version;
    else if (entry.seen_stamp != row.version)
        return Fate::Drop;
    return now - entry.received_at > keep_seconds ? Fate::Drop : Fate::Keep;
}

// Builds a new row instead of changing the given one, which the snapshot shares.
SharedItemRow laid_over(const ItemRow& row, const ReadOverEntry& entry) {
    auto copy = std::make_shared<ItemRow>(row);
    // A label names the published value; the read one is shown as itself.
    if (!(copy->value == entry.value)) copy->value_label.reset();
    copy->value = entry.value;
    copy->status = entry.status;
    // A source timestamp of 0 counts as absent, and the server's is shown in its place.
    copy->time_ms = entry.source_time_ms != 0 ? entry.source_time_ms : entry.server_time_ms;
    copy->source_time_ms = entry.source_time_ms;
    copy->server_time_ms = entry.server_time_ms;
    // Comes after the value and label are settled, since the text is made from both.
    copy->value_text = views::value_text(copy->value, copy->value_label, copy->decimals).text;
    return copy;
}

}  // namespace

Merged merge(Entries& entries, const SubscriptionRow& sub, double now) {
    // Without entries nothing is copied, and the empty row tells the caller to draw the snapshot.
    if (entries.empty()) return {};
    Merged out{sub, false};
    for (SnapshotItem& item : out.row->items) {
        if (entries.empty()) break;
        const auto found = entries.find(item->handle);
        if (found == entries.end()) continue;
        if (judge(found->second, *item, now) == Fate::Drop) {
            entries.erase(found);
            continue;
        }
        // The snapshot's wall clock is the old age plus the old server timestamp; the read value's
        // age counts from its own server timestamp on that same clock.
        const std::int64_t wall_ms = item.age_ms + item->server_time_ms;
        // From here on `item->` reads the laid-over row, so `wall_ms` has to be taken before this
        // line.
        item.row = laid_over(*item, found->second);
        // With an age of 3000 and a server timestamp of 10000 the wall clock is 13000; a value
        // read at 12500 gets an age of 500. Without a server timestamp the old age stays.
        if (item->server_time_ms != 0) item.age_ms = wall_ms - item->server_time_ms;
        item.stale = subscriptions::is_stale(item->status, item->server_time_ms, item.age_ms);
    }
    out.recheck = !entries.empty();
    return out;
}

}  // namespace read_over

}  // namespace opc_ui::items
