#include <opc_ui/frame/project_tags.hpp>

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/proto/tags.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_engine/engine/command.hpp>

#include <opc_core/node_id_hash.hpp>

#include <algorithm>
#include <unordered_set>

namespace opc_ui::frame {

namespace {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;
using NodeSet = std::unordered_set<NodeId, opc_core::NodeIdHash>;

double publishing_ms(const live::EngineView& live, std::string_view id) {
    if (id == simulator::bench_connection_id) return bench_tags_publishing_ms;
    const auto& profiles = live.store.profiles;
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    return p == profiles.end() ? bench_tags_publishing_ms : static_cast<double>(p->advanced.publishing_ms);
}

bool own_subscription_lives(const live::LiveEntry& entry) {
    return std::any_of(entry.subscriptions.begin(), entry.subscriptions.end(),
                       [&](const live::CreatedSubscription& s) { return s.sub == *entry.project_tags; });
}

// One connection's upkeep; true when a command went out.
bool keep_connection(live::LiveLink& live, const std::vector<std::pair<std::string, std::string>>& pairs,
                     live::LiveEntry& entry, const shared::ConnRecord& record) {
    NodeSet desired;
    for (const auto& [connection, text] : pairs)
        if (connection == entry.id)
            if (auto node = proto::parse_node_id(record.namespace_uris, text)) desired.insert(std::move(*node));

    if (entry.project_tags && !own_subscription_lives(entry)) entry.project_tags.reset();
    const std::optional<opc_engine::SubId> own = entry.project_tags;
    std::vector<std::pair<opc_engine::ItemHandle, NodeId>> current;
    NodeSet elsewhere;
    for (const auto& sub : record.subs.subscriptions)
        for (const auto& item : sub.items) {
            if (own && sub.sub == *own) current.emplace_back(item.handle, item.node);
            else elsewhere.insert(item.node);
        }

    if (own) std::erase_if(entry.tag_pending, [&](const NodeId& n) { return !desired.contains(n); });
    else entry.tag_pending.clear();
    NodeSet currently;
    for (const auto& [handle, node] : current) currently.insert(node);
    std::vector<NodeId> to_add;
    for (const NodeId& node : desired)
        if (!elsewhere.contains(node) && !currently.contains(node) && !entry.tag_pending.contains(node)) to_add.push_back(node);
    std::vector<opc_engine::ItemHandle> to_remove;
    for (const auto& [handle, node] : current)
        if (!desired.contains(node)) to_remove.push_back(handle);
    const bool delete_own = own && to_add.empty() && to_remove.size() == current.size() &&
                            std::all_of(desired.begin(), desired.end(), [&](const NodeId& n) { return elsewhere.contains(n); });

    bool sent = false;
    if (!to_add.empty()) {
        entry.tag_pending.insert(to_add.begin(), to_add.end());
        if (own) {
            std::vector<engine::ItemRequest> items;
            for (const NodeId& node : to_add)
                items.push_back({live.engine->next_item_handle(), node, std::nullopt, -1, subscriptions::item_queue_size});
            live.engine->send(engine::AddItems{entry.conn, *own, std::move(items)});
        } else {
            entry.project_tags = subscriptions::create_subscription(live, entry.id, std::string(project_tags_name), to_add,
                                                           publishing_ms(live, entry.id), -1);
        }
        sent = true;
    }
    if (own && delete_own) {
        subscriptions::delete_subscription(live, entry.id, *own);
        subscriptions::forget_subscription(live, entry.id, *own);
        entry.project_tags.reset();
        sent = true;
    } else if (own && !to_remove.empty()) {
        live.engine->send(engine::RemoveItems{entry.conn, *own, std::move(to_remove)});
        sent = true;
    }
    return sent;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> tag_pairs(std::span<const halvex::project::ProjectTag> tags) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& tag : tags)
        if (const auto* address = std::get_if<halvex::project::OpcUaAddress>(&tag.address))
            out.emplace_back(tag.connection, address->node);
    return out;
}

void keep_project_tags(live::LiveLink& live, TagsUpkeep& upkeep, std::span<const halvex::project::ProjectTag> tags, double now) {
    auto pairs = tag_pairs(tags);
    const bool same = pairs == upkeep.pairs;
    if (same && now - upkeep.checked_at < tags_check_seconds) return;
    if (!same) upkeep.pairs = std::move(pairs);
    upkeep.checked_at = now;
    if (!live.engine || !live.shared) return;
    bool sent = false;
    live.shared->read([&](const shared::State& state) {
        for (live::LiveEntry& entry : live.live_entries) {
            const shared::ConnRecord* record = state.connection(entry.conn);
            if (!record || record->state != shared::ConnState::Connected) continue;
            sent = keep_connection(live, upkeep.pairs, entry, *record) || sent;
        }
    });
    if (sent) ++live.ui_revision;
}

}  // namespace opc_ui::frame
