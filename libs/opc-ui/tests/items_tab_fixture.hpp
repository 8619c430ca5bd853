// An items workspace in the headless harness over a hand-made snapshot: one connection "plc" with
// one subscription of a few items, the page's store, the action queue and the write state.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/items/workspace.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui_test {

// The defaults describe a plain item: status 0 (Good), value 0, no owner, not writable, version 1.
// A test names just the fields it cares about.
struct ItemSpec {
    std::uint32_t handle = 0;
    std::string name{};
    std::string units{};
    opc_core::NodeId node{};
    std::uint32_t status = 0;
    double value = 0;
    std::optional<std::string> owner{};
    std::uint8_t writable = 0;
    std::uint64_t version = 1;
};

// Fills a row on the heap and hands it over inside the snapshot item. The value text comes from
// std::to_string, which prints six decimals, so the default value 0 gives "0.000000".
inline opc_ui::items::SnapshotItem snapshot_item(const ItemSpec& spec) {
    auto row = std::make_shared<opc_ui::items::ItemRow>();
    row->handle = opc_engine::ItemHandle{spec.handle};
    row->name = spec.name;
    row->units = spec.units;
    row->node = spec.node;
    row->status = spec.status;
    row->value = opc_core::Value{opc_core::Variant{spec.value}};
    row->value_text = std::to_string(spec.value);
    row->owner = spec.owner;
    row->writable = spec.writable;
    row->version = spec.version;
    // Both times are one fixed moment instead of the clock, so the drawn text does not change from
    // run to run.
    row->time_ms = 1'767'000'000'000;
    row->server_time_ms = 1'767'000'000'000;
    return {row, 0, false};
}

// Items keep the order of `items`, so an index into the specs is also an index into `sub.items`.
inline opc_ui::items::SubscriptionRow subscription_row(std::uint32_t id, std::string name, const std::vector<ItemSpec>& items) {
    opc_ui::items::SubscriptionRow sub;
    sub.name = std::move(name);
    sub.sub_id = opc_engine::SubId{id};
    sub.requested_ms = 1000;
    sub.revised_ms = 1000;
    sub.last_sequence_number = 42;
    sub.notifications_per_s = 2.5f;
    for (const ItemSpec& spec : items) sub.items.push_back(snapshot_item(spec));
    return sub;
}

// The grid tests count on these positions: 0 Temperature, 1 Flow (the one writable item), 2
// Pressure. The handles 12, 4 and 9 differ from the positions and are not sorted, so code that
// mixes up handle and index shows. Pressure also covers a numeric node id and an item without an
// owner.
inline std::vector<ItemSpec> plant_items() {
    return {
        {.handle = 12, .name = "Temperature", .units = "°C", .node = {2, std::string("Line.Temp")}, .owner = "TT-101"},
        {.handle = 4, .name = "Flow", .units = "m³/h", .node = {2, std::string("Line.Flow")}, .owner = "FT-101", .writable = 1},
        {.handle = 9, .name = "Pressure", .units = "bar", .node = {2, std::uint32_t{5001}}},
    };
}

// Owns what the page reads and writes, since the frame body passes pointers to these members.
// Nothing here empties `queue`: actions pile up over the frames until a test clears it.
struct ItemsPage {
    tessel_ui::testing::Harness h;
    opc_ui::live::Snapshot snapshot;
    opc_ui::items::ItemsViews store;
    std::vector<opc_ui::action::UiAction> queue;
    opc_ui::operations::OperationState ops;
    opc_ui::items::WatchLinks links;
    opc_ui::proto::Notation notation = opc_ui::proto::Notation::Index;
    bool publishing = true;
    // Must match the connection id "plc" and the subscription id 7 that the constructor puts into
    // the snapshot.
    opc_ui::state::ViewKey::Items key{"plc", opc_engine::SubId{7}};

    explicit ItemsPage(tessel_ui::testing::HarnessOptions options = {}) : h(options) {
        opc_ui::live::ConnSnapshot conn;
        conn.id = "plc";
        conn.endpoint_url = "opc.tcp://plc.local:4840";
        conn.is_connected = true;
        // The position is the namespace index: the items' node ids use 2, which is "urn:plant".
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
        conn.subscriptions.push_back(subscription_row(7, "Line", plant_items()));
        snapshot.connections.push_back(std::move(conn));
    }
    opc_ui::live::ConnSnapshot& conn() { return snapshot.connections.front(); }
    opc_ui::items::SubscriptionRow& sub() { return conn().subscriptions.front(); }
    opc_ui::items::ItemsView& view() { return store.views[key]; }

    // The context is built anew in each frame, so a test may change `notation`, `publishing` or
    // the snapshot between frames and see it in the next one. The function captures `this`, so it
    // must not outlive the page.
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            const opc_ui::items::ItemsPageContext page{&snapshot, &queue, &ops, &links, notation, publishing, {}};
            opc_ui::items::show(ui, page, key, store);
        };
    }
    void draw() { h.frame(body()); }
    // The rectangle is looked up before the click runs its frames, so the target must have been
    // drawn already.
    void click(std::string_view id) { h.click(h.rect(id).centre(), body()); }
    // Clicks what opens a popup, then draws past the popup's unseen sizing frame.
    void open(std::string_view id) {
        click(id);
        draw();
        draw();
    }
    // The label starts with the three UTF-8 bytes of an icon glyph. The escape \xb6 ends at "M"
    // because that is no hex digit; a label that went on with a letter from A to F would need the
    // literal split in two.
    void open_menu() { open("\xee\x82\xb6More subscription actions"); }
    // Every line the last frame painted, blanks and glyphs removed.
    std::vector<std::string> lines() const { return screen_lines(h); }
    // The text is squeezed like the screen lines, so a caller can write it with its normal blanks.
    bool shows(std::string_view text) const { return screen_reads(h, squeezed(text)); }
    // Whether the last frame drew a menu row or button under `label` (its text is not read back: an
    // open menu lies over other text).
    bool offers(std::string_view label) const { return h.item(label).has_value() && h.rect(label).width() > 0; }
    template <class A>
    std::vector<A> queued() const {
        // Copies the actions of type A in the order they were queued and leaves the queue as it
        // was, so a second call returns them again.
        std::vector<A> out;
        for (const auto& a : queue)
            if (const auto* got = std::get_if<A>(&a)) out.push_back(*got);
        return out;
    }
};

}  // namespace opc_ui_test
