// A node page over a snapshot built by hand: one connection "plc" with its namespaces, its
// subscriptions and the node records the page reads, drawn in the headless harness with the
// actions it queues kept for the test.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/node_page/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace node_page_fixture {

namespace nodes = opc_ui::nodes;
using opc_core::NodeId;

// Builds the node page's input by hand and keeps what the page queues. The free functions make
// node summaries and subscription rows, and Page::record publishes a node's state into the
// connection's live_share. On each frame body() hands the page pointers to the snapshot, the
// operation state and the queue, so a test changes these between frames and draws again. node_text
// starts as the text of setpoint; showing another node takes a new text as well as a record.
inline const NodeId setpoint{2, std::string("Dosing.Setpoint")};
inline const NodeId backwash{2, std::string("Filtration.F201.StartBackwash")};
inline const NodeId filter{2, std::string("Filtration.F201")};

inline nodes::NodeSummary variable(std::uint8_t access_level, bool historizing = false) {
    nodes::NodeSummary s;
    s.node_id = setpoint;
    s.name = "Setpoint";
    s.node_class = opc_ui::nodes::EngineClass::Variable;
    // Node and user level get the same bits, so the session may do all that the node allows. In
    // the level 0x01 is read, 0x02 write and 0x04 history read.
    s.access_known = true;
    s.access_level = access_level;
    s.user_access_level = access_level;
    s.historizing = historizing;
    s.value_row.node = setpoint;
    s.value_row.name = "Setpoint";
    s.value_row.value = opc_core::Value{opc_core::Variant{1.5}};
    // The text is set by hand beside the value, so a test that changes one has to change the
    // other.
    s.value_row.value_text = "1.5";
    return s;
}

// Leaves the access levels and the value row at their defaults, which suits Objects and Methods;
// the number is cast to EngineClass unchecked.
inline nodes::NodeSummary summary_of(const NodeId& node, std::string name, std::uint8_t node_class) {
    nodes::NodeSummary s;
    s.node_id = node;
    s.name = std::move(name);
    s.node_class = static_cast<opc_ui::nodes::EngineClass>(node_class);
    return s;
}

inline opc_ui::items::SubscriptionRow subscription(std::uint32_t id, std::string name, std::uint8_t live = 1,
                                                  std::uint8_t events = 0) {
    opc_ui::items::SubscriptionRow s;
    s.sub_id = opc_engine::SubId{id};
    s.name = std::move(name);
    s.live = live;
    s.is_events = events;
    return s;
}

struct Page {
    tessel_ui::testing::Harness h;
    opc_ui::live::Snapshot snapshot;
    opc_ui::operations::OperationState ops;
    std::vector<opc_ui::action::UiAction> queue;
    std::string node_text = "ns=2;s=Dosing.Setpoint";

    explicit Page(float width = 1100) : h{{.display = {width, 700}}} {
        opc_ui::live::ConnSnapshot conn;
        conn.id = "plc";
        conn.name = "Filter PLC";
        conn.state_tone = opc_ui::live::StateTone::Connected;
        conn.state_text = "Connected";
        conn.is_connected = true;
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
        // Empty but not null: record() dereferences this pointer to copy from it, so it has to
        // exist before the first record.
        conn.live_share = std::make_shared<const nodes::ServerInfo>();
        snapshot.connections.push_back(std::move(conn));
    }
    // The reference points into the vector, so adding another connection may leave it dangling;
    // fetch it again afterwards.
    opc_ui::live::ConnSnapshot& conn() { return snapshot.connections[0]; }
    // The connection's published node records with `node` in the given state.
    void record(const NodeId& node, nodes::NodeViewBody body) {
        // The published info is const, so a changed copy takes its place. Records made earlier are
        // carried over, and a holder of the old pointer keeps seeing the old state.
        auto info = std::make_shared<nodes::ServerInfo>(*conn().live_share);
        nodes::NodeView& view = info->nodes[node];
        view.node_id = node;
        // Has to come before the body is moved from. A body that is no NodeSummary leaves the
        // class as it was: the default for a new node, the earlier class for one recorded before.
        if (const auto* s = std::get_if<nodes::NodeSummary>(&body)) view.node_class = s->node_class;
        view.body = std::move(body);
        conn().live_share = info;
    }
    opc_ui::state::ViewKey key() const { return opc_ui::state::ViewKey{opc_ui::state::ViewKey::Node{"plc", node_text}}; }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            // The null stands where the bench page passes the plug-in's live connections; here the
            // page has the snapshot alone.
            opc_ui::node_page::node_page(ui, {&snapshot, &queue, &ops, nullptr, opc_ui::proto::Notation::Index}, key(), "plc", node_text);
        };
    }
    void draw() { h.frame(body()); }
    void click(std::string_view id) {
        const auto item = h.item(id);
        // Items come from the last drawn frame, so draw first. A missing item is a fatal failure
        // that leaves just this function; the calling test runs on.
        ASSERT_TRUE(item) << id;
        h.click(item->rect.centre(), body());
    }
    // Clicks what opens a popup, then draws past the popup's unseen sizing frame.
    void open(std::string_view id) {
        click(id);
        draw();
        draw();
    }
    std::string screen() const { return opc_ui_test::screen_text(h); }
    // Lines joined, so that a wrapped sentence reads whole.
    bool shows(std::string_view squeezed_text) const {
        return opc_ui_test::screen_joined(h).find(squeezed_text) != std::string::npos;
    }
};

}  // namespace node_page_fixture
