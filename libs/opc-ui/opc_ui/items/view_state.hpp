// The state of each items page (one subscription of a connection) that the frame update writes:
// the pane the page shows, the values of an answered "read now" and how the page lays them over the
// published ones, and the change highlight of each item. An items tab can name a pane in its key's
// hint ("chart"); it is applied once per text, so that a pane the user chose inside the page is not
// switched back while the same tab stays open.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/views/chart/chart_view.hpp>

#include <halvex/tab_key.hpp>

#include <opc_core/value.hpp>

#include <opc_engine/ids.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace opc_ui::items {

enum class ItemsPane : std::uint8_t { Items = 0, Chart = 1, Publishing = 2, Trace = 3 };

// "items", "chart", "publishing", "trace" (exact); none for any other text.
std::optional<ItemsPane> items_pane(std::string_view text);

// The item row's update stamp a read value has not been laid over yet.
inline constexpr std::uint64_t unseen_stamp = ~std::uint64_t{0};

// One value of an answered read, kept under the item's client handle. The page lays it over the
// published value until a newer one is published (the row's stamp moves on from `seen_stamp`) or
// it grows old.
struct ReadOverEntry {
    opc_core::Value value;
    std::uint32_t status = 0;
    std::int64_t source_time_ms = 0;   // Unix milliseconds
    std::int64_t server_time_ms = 0;
    std::uint64_t seen_stamp = unseen_stamp;  // the row's stamp on the first frame it was laid over
    double received_at = 0;                   // the UI's clock in seconds when the answer arrived
};

// What the filter matches an item against, kept until the row or the node names move on.
struct ItemSearchText {
    std::string text;  // lower case; fields joined by U+001F so a filter never spans two of them
    std::uint64_t stamp = 0;
    std::uint64_t generation = 0;
};

// When an item's value last changed, on the UI's clock in seconds.
struct ChangeHighlight {
    std::optional<double> changed_at;
    // What the items grid compared last: a new update stamp with an equal value lights nothing.
    opc_core::Value last_value;
    std::uint64_t update_stamp = 0;
};

struct ItemsView {
    std::optional<ItemsPane> pane;  // none: the page never chose one
    std::unordered_map<opc_engine::ItemHandle, ReadOverEntry> read_over;
    std::unordered_map<opc_engine::ItemHandle, ChangeHighlight> highlights;
    std::string filter;
    std::unordered_map<opc_engine::ItemHandle, ItemSearchText> search_texts;
    // Kept by handle, so that items coming and going around it leave it on the same item; none
    // (the first item) until the user picks one and after the picked one has gone.
    std::optional<opc_engine::ItemHandle> selected;
    std::optional<opc_engine::ItemHandle> publishing_selection;
    views::chart::ChartState chart;
};

struct ItemsViews {
    std::unordered_map<state::ViewKey::Items, ItemsView> views;
    std::optional<ItemsPane> default_pane;  // for a page that never chose one
    // The pane text last applied from each page's tab; never forgotten.
    std::unordered_map<state::ViewKey::Items, std::string> applied_panes;
};

// One item of an answered read.
struct ReadRow {
    opc_core::Value value;
    std::int64_t source_time_ms = 0;
    std::int64_t server_time_ms = 0;
    opc_engine::ItemHandle handle;
    std::uint32_t status = 0;
};

// The answer to a "read now" of one subscription's items.
struct ReadResult {
    std::string connection;
    std::vector<ReadRow> rows;
    opc_engine::SubId subscription;
};

// The page's state, made when it has none.
ItemsView& items_view_state(ItemsViews& items, const state::ViewKey::Items& key);

// Shows the named pane; a text that names none changes nothing (and makes no state).
void set_items_pane(ItemsViews& items, const state::ViewKey::Items& key, std::string_view pane);

// The pane an items tab's hint asks for, applied when the hint's text differs from the one last
// applied for that page. Any other tab is left alone.
void apply_tab_pane(ItemsViews& items, const halvex::TabKey& tab);

// Enters every answered read into its page (made when missing): each row's value replaces the one
// kept under its handle, unseen and received at `now`, and an item that has a change highlight is
// marked as changed at `now` (seconds on the UI's clock). Empties `results`.
void apply_read_results(ItemsViews& items, std::vector<ReadResult>& results, double now);

// The values of a "read now" laid over the published ones for a short while: the user sees what the
// read gave at once, and the page falls back to the published values by itself once a newer value
// is published or the read grows old.
namespace read_over {

using Entries = std::unordered_map<opc_engine::ItemHandle, ReadOverEntry>;

// A read value stays on screen this long after its answer arrived (seconds), unless a published
// value replaces it sooner.
inline constexpr double keep_seconds = 4.0;
// While read values remain, the page is drawn again this soon (seconds), so one vanishes on time
// even when nothing else changes.
inline constexpr double recheck_seconds = 0.25;

struct Merged {
    std::optional<SubscriptionRow> row;  // none: draw the subscription as the snapshot has it
    bool recheck = false;                      // entries remain: draw again after `recheck_seconds`
};

// Marks each entry seen on its first frame, drops the entries whose row has been published since
// or that are older than `keep_seconds` at `now` (the UI's clock, seconds), and lays the others
// over a copy of the subscription's rows. Entries of items no longer in the subscription stay.
Merged merge(Entries& entries, const SubscriptionRow& sub, double now);

}  // namespace read_over

}  // namespace opc_ui::items
