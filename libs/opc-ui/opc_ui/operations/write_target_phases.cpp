// The write-target phases of the operation pass: start the facts of every node the views asked
// about, then move every pending one on as its answers arrive.
#include <opc_ui/operations/requests.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/operations/target_facts.hpp>

#include <opc_ui/live/item_meta.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui::operations {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using Facts = WriteTargetFacts;

namespace {

Facts failed(std::string_view text) { return Facts{Facts::Failed{std::string(text)}}; }

// Looks `look` up in the node cache of the engine connection `conn`, under the read lock; `none`
// when the engine has no such connection.
template <class Look, class T>
T in_node_cache(const live::LiveLink& live, opc_engine::ConnId conn, T none, Look&& look) {
    return live.shared->read([&](const shared::State& state) {
        const shared::ConnRecord* record = state.connection(conn);
        return record ? look(record->node_info) : none;
    });
}

Facts start_facts(const live::LiveLink& live, const NodeKey& key) {
    const auto conn = available_conn(live, key.profile);
    if (!conn) return failed(failure::no_session);
    const bool browse = !in_node_cache(live, *conn, false, [&](const shared::NodeInfoMap& cache) {
        return references_fetched(cache, key.node);
    });
    Facts::Pending pending{live.engine->read(*conn, {key.node}, write_target_attributes()), std::nullopt};
    if (browse) pending.browse = live.engine->browse(*conn, key.node);
    return Facts{pending};
}

Facts advance_pending(const live::LiveLink& live, const NodeKey& key, opc_engine::ConnId conn, const Facts::Pending& pending) {
    const Answer<shared::Values> read = look_up_answer<shared::Values>(live, pending.read);
    if (std::holds_alternative<NotYet>(read)) return Facts{pending};
    // Only the Browse's arrival matters: the engine files the node's references in its cache.
    if (pending.browse && !has_answer(live, *pending.browse)) return Facts{pending};
    mark_taken(live, pending.read);
    if (pending.browse) mark_taken(live, *pending.browse);
    if (const auto* error = std::get_if<EngineFailed>(&read)) return failed(error->text());
    const auto* values = std::get_if<shared::Values>(&read);
    if (!values) return failed(failure::unexpected_answer);

    NodeFacts facts = node_facts(values->values);
    const auto range_node = in_node_cache(live, conn, std::optional<opc_core::NodeId>{},
                                          [&](const shared::NodeInfoMap& cache) { return eu_range_child(cache, key.node); });
    if (!range_node) return Facts{Facts::Complete{std::move(facts), std::nullopt}};
    const auto range_read = live.engine->read(conn, {*range_node}, {live::attribute_value});
    return Facts{Facts::AwaitingRange{std::move(facts), range_read}};
}

Facts advance_range(const live::LiveLink& live, const Facts::AwaitingRange& awaiting) {
    const Answer<shared::Values> read = look_up_answer<shared::Values>(live, awaiting.range_read);
    if (std::holds_alternative<NotYet>(read)) return Facts{awaiting};
    mark_taken(live, awaiting.range_read);
    // A range that cannot be read is no failure: the facts stand without one.
    std::optional<EngineeringRange> range;
    if (const auto* values = std::get_if<shared::Values>(&read); values && !values->values.empty())
        if (const auto& first = values->values.front().value; first.value)
            if (const auto bounds = live::decode_range(*first.value)) range = EngineeringRange{bounds->first, bounds->second};
    return Facts{Facts::Complete{awaiting.facts, range}};
}

bool waiting(const Facts& facts) {
    return std::holds_alternative<Facts::Pending>(facts.state) || std::holds_alternative<Facts::AwaitingRange>(facts.state);
}

}  // namespace

void drain_write_target_requests(OperationState& ops, const live::LiveLink& live) {
    const std::vector<NodeKey> requests = std::exchange(ops.write_target_requests, {});
    for (const NodeKey& key : requests) ops.write_targets.insert_or_assign(key, start_facts(live, key));
}

void advance_write_targets(OperationState& ops, const live::LiveLink& live) {
    std::vector<NodeKey> keys;
    for (const auto& [key, facts] : ops.write_targets)
        if (waiting(facts)) keys.push_back(key);
    for (const NodeKey& key : keys) {
        Facts& facts = ops.write_targets.at(key);
        const auto conn = available_conn(live, key.profile);
        if (!conn) {
            facts = failed(failure::session_gone);
            continue;
        }
        facts = std::visit(hvx_core::overloaded{
                               [&](const Facts::Pending& p) { return advance_pending(live, key, *conn, p); },
                               [&](const Facts::AwaitingRange& a) { return advance_range(live, a); },
                               [&](const auto&) { return facts; },
                           },
                           facts.state);
    }
}

}  // namespace opc_ui::operations
