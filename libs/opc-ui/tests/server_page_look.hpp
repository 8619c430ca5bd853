// The node page and the connection page as the look program shows them: a setpoint's page with
// one subscription to add it to, F201's StartBackwash on its Call section with its arguments read,
// the connection page of a saved connection while it connects and when the server refused it, and
// the server page with its information panel, wide and narrow.
#pragma once

#include "call_view_fixture.hpp"

#include <opc_ui/node_page/page.hpp>
#include <opc_ui/server/info_panel.hpp>
#include <opc_ui/server/page.hpp>

#include <opc_core/nodeid/text.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace server_page_look {


struct Pages {
    opc_ui::live::Snapshot snapshot;
    opc_ui::operations::OperationState ops;
    std::vector<opc_ui::action::UiAction> actions;
    std::string node_text;

    // The page of `node` on connection "plc", read as `summary`.
    void node_page(opc_ui::nodes::NodeSummary summary) {
        opc_ui::live::ConnSnapshot conn = call_fixture::plant_conn();
        conn.state_tone = opc_ui::live::StateTone::Connected;
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
        opc_ui::items::SubscriptionRow sub;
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
        method.node_class = opc_ui::nodes::EngineClass::Method;
        node_page(std::move(method));
        auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
        index->nodes[ref.object].label = "F201";
        index->nodes[ref.object].children = {ref.method};
        index->nodes[ref.method].label = "StartBackwash";
        index->nodes[ref.method].node_class = opc_ui::nodes::EngineClass::Method;
        snapshot.connections[0].node_index = index;
        const auto key = call_fixture::key_of(ref);
        ops.method_facts[key] = call_fixture::backwash();
        ops.call_forms[key].input_texts = {"300", "true"};
    }
    void draw_node_page(tessel_ui::Ui& ui) {
        const opc_ui::state::ViewKey key{opc_ui::state::ViewKey::Node{"plc", node_text}};
        opc_ui::node_page::node_page(ui, {&snapshot, &actions, &ops, nullptr, opc_ui::proto::Notation::Index}, key, "plc", node_text);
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
    void draw_connection_page(tessel_ui::Ui& ui) { opc_ui::server::connection_header(ui, connection, actions); }

    // The server page of a plant server up for a day and a half, degraded, its clock 2.4 s ahead,
    // with its build, limits, four namespaces (one of them watched by a subscription) and counters
    // (three sessions rejected for their security).
    static constexpr std::int64_t server_now_ms = 1'767'261'600'000;
    void server_page() {
        connection_page(opc_ui::live::StateTone::Connected, "Connected");
        connection.is_connected = true;
        connection.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
        connection.policy = "Basic256Sha256";
        connection.login = {opc_ui::live::LoginKind::UserName, "operator"};
        connection.connected_for_ms = 5'400'000;
        opc_ui::live::ServerFacts session;
        session.session_id = opc_core::NodeId{1, std::string("Session:4f2a9c")};
        session.session_name = "Halvex plc 1";
        session.granted_session_timeout_ms = 60'000;
        session.channel_id = 12;
        session.token_id = 3;
        session.token_lifetime_ms = 3'600'000;
        connection.server_facts = std::make_shared<const opc_ui::live::ServerFacts>(session);
        connection.namespaces = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{
            "http://opcfoundation.org/UA/", "urn:line3-plc:server", "http://opcfoundation.org/UA/DI/", "urn:acme:line3"});
        opc_ui::items::SubscriptionRow pumps;
        pumps.name = "Line 3 pumps";
        auto item = std::make_shared<opc_ui::items::ItemRow>();
        item->node = opc_core::NodeId{3, std::string("Pump1.Speed")};
        pumps.items.push_back({item});
        connection.subscriptions = {pumps};
        auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
        for (std::uint32_t i = 0; i < 14; ++i) index->nodes[opc_core::NodeId{3, i}];
        index->nodes[opc_core::NodeId{0, std::uint32_t{85}}];
        connection.node_index = index;
        opc_ui::server::ServerNodesFacts facts;
        facts.state_name = "Running";
        facts.running = true;
        facts.start_time = server_now_ms - 131'400'000;
        facts.clock_offset = 2'400;
        facts.service_level = 200;
        facts.round_trip_ms = 4.37;
        facts.product_name = "Line 3 PLC OPC UA Server";
        facts.manufacturer_name = "Acme Automation";
        facts.product_uri = "urn:acme:plc-server";
        facts.software_version = "4.2.0";
        facts.build_number = "1187";
        facts.server_uri = "urn:line3-plc:server";
        facts.min_sample_rate = 50;
        facts.operation_limits = {{"MaxNodesPerRead", 11705, 10'000}, {"MaxNodesPerWrite", 11707, 1000},
                                  {"MaxNodesPerBrowse", 11710, 0},     {"MaxNodesPerMethodCall", 11709, std::nullopt},
                                  {"MaxMonitoredItemsPerCall", 11714, 500}, {"MaxNodesPerHistoryReadData", 12165, 100}};
        facts.diagnostics_enabled = true;
        facts.diagnostics = {{"Sessions", "current", 2277, 2},
                             {"Cumulated sessions", "since start", 2278, 1'204},
                             {"Security rejected sessions", "bad certificate or token", 2279, 3},
                             {"Session timeouts", "", 2281, 0},
                             {"Subscriptions", "current", 2285, 5},
                             {"Rejected requests", "", 2288, 0}};
        auto info = std::make_shared<opc_ui::nodes::ServerInfo>();
        info->server_nodes = facts;
        connection.live_share = info;
    }
    // The same server in a narrow tab, its diagnostics switched off.
    void server_page_narrow() {
        server_page();
        auto facts = std::get<opc_ui::server::ServerNodesFacts>(connection.live_share->server_nodes);
        facts.diagnostics_enabled = false;
        auto info = std::make_shared<opc_ui::nodes::ServerInfo>();
        info->server_nodes = facts;
        connection.live_share = info;
    }
    void draw_server_page(tessel_ui::Ui& ui) {
        opc_ui::server::server_page(ui, connection, actions, {{}, server_now_ms});
    }
    // The narrow page, and beside it the sections below its fold: the namespace table and the
    // hint that stands for the diagnostics.
    static constexpr float narrow_width = 700;
    static constexpr float fold_gap = 20;
    void draw_server_page_narrow(tessel_ui::Ui& ui) {
        const tessel_ui::Rect area = ui.max_rect();
        ui.child(tessel_ui::Rect(area.min, {area.min.x + narrow_width, area.max.y}),
                 [&](tessel_ui::Ui& inner) { draw_server_page(inner); });
        const auto& facts = std::get<opc_ui::server::ServerNodesFacts>(connection.live_share->server_nodes);
        ui.child(tessel_ui::Rect({area.min.x + narrow_width + fold_gap, area.min.y}, {area.min.x + 2 * narrow_width, area.max.y}),
                 [&](tessel_ui::Ui& inner) {
                     inner.set_spacing({0, 0});
                     opc_ui::server::namespace_table(inner, connection, inner.colours());
                     opc_ui::server::diagnostics_facts(inner, facts, inner.colours());
                 });
    }
};

}  // namespace server_page_look
