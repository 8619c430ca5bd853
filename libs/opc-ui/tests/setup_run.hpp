// The real plug-in with one recorded connection "plant" whose server the test plays: Browses
// and Reads are answered by filling the engine's state by hand, from a tree of nodes.
#pragma once

#include "nodes_meta_fixture.hpp"
#include "recorded_run.hpp"

#include <opc_ui/live/live_link.hpp>

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui_test {

using opc_core::NodeId;
using opc_ui::live::SetupState;

inline NodeId plant(const char* id) { return NodeId{2, std::string(id)}; }

inline std::string line(const engine::Command& command) {
    if (const auto* b = std::get_if<engine::Browse>(&command)) return "Browse " + text(b->node);
    if (const auto* e = std::get_if<engine::CreateEventSubscription>(&command)) {
        std::string out = "Events " + std::to_string(e->sub.value) + " every " + std::to_string(int(e->publishing_ms)) +
                          " on " + text(e->notifier) + ": " + std::to_string(e->filter.fields.size()) + " fields,";
        for (const auto& t : e->filter.of_types) out += " " + text(t);
        return out;
    }
    if (const auto* r = std::get_if<engine::RemoveItems>(&command)) {
        std::string out = "RemoveItems " + std::to_string(r->sub.value) + ":";
        for (const auto handle : r->items) out += " " + std::to_string(handle.value);
        return out;
    }
    return describe(command);
}

inline shared::NodeInfo node(NodeId id, std::uint8_t node_class, std::string browse_name, std::optional<NodeId> type = {}) {
    shared::NodeInfo info;
    info.node = std::move(id);
    info.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    info.browse_name = {2, std::move(browse_name)};
    info.type_definition = std::move(type);
    return info;
}

inline opc_core::Value binary(std::vector<std::uint8_t> bytes) {
    opc_core::ExtensionObject object;
    object.body = opc_core::ExtensionObject::Binary{std::move(bytes)};
    return opc_core::Value{opc_core::Variant{opc_core::Box<opc_core::ExtensionObject>(std::move(object))}};
}

inline void put_double(std::vector<std::uint8_t>& out, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline opc_core::Value range(double low, double high) {
    std::vector<std::uint8_t> body;
    put_double(body, low);
    put_double(body, high);
    return binary(std::move(body));
}

// An EUInformation: namespace URI, unit id, display name with locale and text.
inline opc_core::Value units(const std::string& display) {
    std::vector<std::uint8_t> body;
    put_string(body, "http://www.opcfoundation.org/UA/units/un/cefact");
    for (std::uint8_t b : {0x4d, 0x45, 0x54, 0x00}) body.push_back(b);
    body.push_back(3);
    put_string(body, "en");
    put_string(body, display);
    return binary(std::move(body));
}

inline shared::ReadValue value(NodeId id, std::uint8_t attribute, opc_core::Value v) {
    shared::ReadValue out;
    out.node = std::move(id);
    out.attribute = attribute;
    out.value.value = std::move(v);
    return out;
}

inline opc_core::Value localized_en(std::optional<std::string> text) {
    return opc_core::Value{opc_core::Variant{opc_core::LocalizedText{std::string("en"), std::move(text)}}};
}

// "plant" with the server's tree below; the test plays the server's part.
struct SetupRun : SubActionRun {
    // parent -> its children, as the server's Browse would report them
    std::map<NodeId, std::vector<shared::NodeInfo>> tree;

    explicit SetupRun(std::uint32_t publishing_ms = 500) : SubActionRun({profile("plant", "Plant PLC", publishing_ms)}) {}

    opc_ui::live::LiveEntry& entry() { return *opc_ui_test::PluginProbe::live(*plugin).entry("plant"); }

    // Connects with these definitions and lets the session come up.
    void connect_with(std::vector<opc_ui::live::SubscriptionDefinition> definitions) {
        tick();
        connect("plant", shared::ConnState::Connecting);
        entry().definitions = std::move(definitions);
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            s.connection(conn("plant"))->state = shared::ConnState::Connected;
        });
        tick();
    }
    void answer(opc_engine::RequestId request, shared::Outcome outcome) {
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            shared::ResultEntry r{};
            r.outcome = std::move(outcome);
            r.conn = conn("plant");
            s.results.insert_or_assign(request, std::move(r));
        });
    }
    // Answers the Browse of `parent` from `tree` (a node not in it fails).
    void serve_browse(opc_engine::RequestId request, const NodeId& parent) {
        const auto children = tree.find(parent);
        if (children == tree.end()) return answer(request, shared::Failed{{"BadNodeIdUnknown", 0x80340000u}});
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            auto& cache = s.connection(conn("plant"))->node_info;
            auto& info = cache.nodes[parent];
            info.node = parent;
            info.children.clear();
            for (const auto& child : children->second) {
                info.children.push_back(child.node);
                cache.nodes.insert_or_assign(child.node, child);
            }
            info.children_loaded = true;
            ++cache.changes;
        });
        answer(request, shared::Browsed{parent});
    }
    // Answers every Browse the entry waits for, then a frame.
    void serve_browses() {
        for (const auto& [request, parent] : entry().browse_requests) serve_browse(request, parent);
        tick();
    }
    // How many results in the engine's store the window has not taken.
    std::size_t untaken() {
        return opc_ui_test::PluginProbe::live(*plugin).shared->read([](const shared::State& s) {
            return std::size_t(std::ranges::count_if(s.results, [](const auto& r) { return !r.second.taken; }));
        });
    }
    Texts sent() {
        Texts out;
        for (const auto& command : sent_commands()) out.push_back(line(command));
        return out;
    }
    // Every command "plant" got so far, markers left out. Each call ends at a marker of its own.
    std::vector<engine::Command> sent_commands() {
        const auto to = conn("plant");
        const opc_engine::SubId mine{marker_sub.value + 1 + markers++};
        opc_ui_test::PluginProbe::live(*plugin).engine->send(engine::SetPublishing{to, mine, true});
        std::vector<engine::Command> out;
        for (std::size_t n = 1;; ++n) {
            const auto all = recorder->wait_for(n);
            if (all.size() < n) return {};
            const auto* p = std::get_if<engine::SetPublishing>(&all[n - 1].second);
            if (all[n - 1].first != to) continue;
            if (p && p->sub == mine) return out;
            if (!p || p->sub.value < marker_sub.value) out.push_back(all[n - 1].second);
        }
    }
    std::uint32_t markers = 0;
};

}  // namespace opc_ui_test
