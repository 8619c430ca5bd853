// The rows of a connection's subscriptions as the items views, the publishing pane, the explorer
// and the charts show them: one row per subscription the window created and the engine knows,
// each with one row per monitored item. Intervals are whole milliseconds, timestamps milliseconds
// since 1970.
#pragma once

#include <opc_ui/items/history.hpp>

#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::items {

// One step of a node's path below the Objects folder: its browse name, when the node cache has one.
struct PathStep {
    std::optional<std::string> name;
    std::uint16_t namespace_index = 0;
    friend bool operator==(const PathStep&, const PathStep&) = default;
};

// What an item shows while the engine's item, its metadata and the node index stand still; the
// builders' cache and every snapshot since share one.
struct ItemRow {
    std::vector<PathStep> path;
    std::string name;
    std::optional<std::string> own_name;  // the node's own name when `name` is the display name asked for
    std::string description;
    std::string units;
    std::string value_text;
    std::optional<std::string> owner;        // the nearest enclosing object that is not a folder
    std::optional<std::string> value_label;  // shown instead of a numeric value's number
    opc_core::Value value;
    opc_core::NodeId node;
    History history;
    std::int64_t time_ms = 0;         // source timestamp, else server timestamp, else 0
    std::int64_t source_time_ms = 0;  // 0 without one
    std::int64_t server_time_ms = 0;  // 0 without one
    std::uint32_t requested_ms = 0;
    std::uint32_t revised_ms = 0;
    std::uint64_t version = 0;  // the engine item's change counter
    opc_engine::ItemHandle handle;
    std::uint32_t status = 0;
    std::uint8_t writable = 0;
    std::uint8_t decimals = 0;  // 0, 1 or 2
};

using SharedItemRow = std::shared_ptr<const ItemRow>;

// "{owner} · {name}" with an owner, else the name: how notices and exports name an item.
inline std::string item_label(const ItemRow& item) {
    return item.owner ? *item.owner + " · " + item.name : item.name;
}

// One item of a subscription row as one snapshot shows it: the shared row, and its age at the
// snapshot's wall clock, which moves on with every rebuild while the row stays as it was. A
// snapshot of 10,000 items thus copies 10,000 pointers, not 10,000 rows.
struct SnapshotItem {
    SharedItemRow row;        // never null
    std::int64_t age_ms = 0;  // the wall clock minus the server timestamp
    bool stale = false;       // Uncertain, with a server timestamp more than 5 s old

    const ItemRow& operator*() const { return *row; }
    const ItemRow* operator->() const { return row.get(); }
};

struct SubscriptionRow {
    std::string name;
    std::vector<SnapshotItem> items;  // in the engine's item order
    std::optional<std::string> display_name;  // the name the user gave it, filled by the refresh
    std::uint32_t requested_ms = 0;
    std::uint32_t revised_ms = 0;  // the requested interval while the server has not revised it
    opc_engine::SubId sub_id;
    std::uint32_t last_sequence_number = 0;
    std::uint32_t republished = 0;
    float notifications_per_s = 0;
    std::uint8_t is_events = 0;  // 1 for the "Alarms" row
    std::uint8_t live = 1;       // the subscription exists in the engine
};

}  // namespace opc_ui::items
