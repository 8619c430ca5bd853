// The node page and the connection page as the look program shows them: a setpoint's page with
// one subscription to add it to, F201's StartBackwash on its Call section with its arguments read,
// and the connection page of a saved connection while it connects and when the server refused it.
#pragma once

#include "call_view_fixture.hpp"

#include <opc_ui/views/items/node_page.hpp>
#include <opc_ui/views/server/connection_header.hpp>
#include <opc_ui/views/server/server_page.hpp>

#include <opc_core/nodeid/text.hpp>

#include <memory>
#include <string>
#include <vector>

namespace server_page_look {

namespace items = opc_ui::views::items;

struct Pages {
    opc_ui::live::Snapshot snapshot;
    opc_ui::ops::OperationState ops;
    std::vector<opc_ui::UiAction> actions;
    std::string node_text;

    // The page of `node` on connection "plc", read as `summary`.
    void node_page(opc_ui::nodes::NodeSummary summary) {
        opc_ui::live::ConnSnapshot conn = call_fixture::plant_conn();
        conn.state_tone = opc_ui::live::StateTone::Connected;
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
        opc_ui::live::SubscriptionRow sub;
        sub.name = "Fast trend";
        sub.sub_id = opc_engine::SubId{1};
        conn.subscriptions = {sub};
        auto info = std::make_shared<opc_ui::nodes::ServerInfo>();
        opc_ui::nodes::NodeView& view = info->nodes[summary.node_id];
        view.node_id = summary.node_id;
        view.node_class = summary.node_class;
        node_text = opc_core::nodeid::text::node_id_text(summary.node_id);
        view.body = std::move(summary);
        conn.live_share = info;
        snapshot.connections = {std::move(conn)};
    }
    // StartBackwash under F201, both in the explorer's cache, with its arguments read.
    void method_page() {
        const auto ref = call_fixture::backwash_ref();
        opc_ui::nodes::NodeSummary method;
        method.node_id = ref.method;
        method.name = "StartBackwash";
        method.node_class = 3;
        node_page(std::move(method));
        auto index = std::make_shared<opc_ui::live::NodeIndex>();
        index->nodes[ref.object].label = "F201";
        index->nodes[ref.object].children = {ref.method};
        index->nodes[ref.method].label = "StartBackwash";
        index->nodes[ref.method].node_class = 3;
        snapshot.connections[0].node_index = index;
        const auto key = call_fixture::key_of(ref);
        ops.method_facts[key] = call_fixture::backwash();
        ops.call_forms[key].input_texts = {"300", "true"};
    }
    void draw_node_page(tessel_ui::Ui& ui) {
        const opc_ui::ViewKey key{opc_ui::ViewKey::Node{"plc", node_text}};
        items::node_page(ui, {&snapshot, &actions, &ops, nullptr, opc_ui::proto::Notation::Index}, key, "plc", node_text);
    }

    opc_ui::live::ConnSnapshot connection;
    void connection_page(opc_ui::live::StateTone tone, std::string status) {
        connection = {};
        connection.id = "plc";
        connection.name = "Line 3 PLC";
        connection.is_saved = true;
        connection.state_tone = tone;
        connection.state_text = std::move(status);
    }
    void draw_connection_page(tessel_ui::Ui& ui) { opc_ui::views::server::connection_header(ui, connection, actions); }

    // The server page of a plant server up for a day and a half, degraded, its clock 2.4 s ahead.
    static constexpr std::int64_t server_now_ms = 1'767'261'600'000;
    void server_page() {
        connection_page(opc_ui::live::StateTone::Connected, "Connected");
        connection.is_connected = true;
        connection.mode = 2;
        connection.policy = "Basic256Sha256";
        opc_ui::nodes::ServerNodesFacts facts;
        facts.state_name = "Running";
        facts.running = true;
        facts.start_time = server_now_ms - 131'400'000;
        facts.clock_offset = 2'400;
        facts.service_level = 200;
        facts.round_trip_ms = 4.37;
        auto info = std::make_shared<opc_ui::nodes::ServerInfo>();
        info->server_nodes = facts;
        connection.live_share = info;
    }
    void draw_server_page(tessel_ui::Ui& ui) {
        opc_ui::views::server::server_page(ui, connection, actions, {{}, server_now_ms});
    }
};

}  // namespace server_page_look
