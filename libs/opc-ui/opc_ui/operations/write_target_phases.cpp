// The write-target phases of the operation pass: start the facts of every node the views asked
// about, then move every pending one on as its answers arrive. The facts come from one attribute
// read (data type, value rank, access levels) and the engine's node cache, which tells where the
// node's EURange property is.
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/operations/requests.hpp>

#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/operations/write_state.hpp>

#include <hvx_core/overloaded.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace opc_ui::operations {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using Facts = WriteTargetFacts;

namespace {

// The value of the first result for `attribute` when it can be used: no status or a Good one, and
// a scalar.
const opc_core::Variant* usable(const std::vector<shared::ReadValue>& results, std::uint8_t attribute) {
    const auto found = std::ranges::find(results, attribute, &shared::ReadValue::attribute);
    if (found == results.end()) return nullptr;
    const opc_core::DataValue& read = found->value;
    // The severity sits in the top two bits of a status code, so Good codes end at 0x3FFFFFFF.
    // Uncertain codes, from 0x40000000, are turned away just like Bad ones.
    if (read.status && *read.status > 0x3FFF'FFFFu) return nullptr;
    return read.value ? read.value->scalar() : nullptr;
}

// A rank that is missing or of another type counts as -1, which OPC UA defines as a scalar.
std::int32_t value_rank(const opc_core::Variant* value) {
    if (!value) return -1;
    if (const auto* rank = std::get_if<std::int32_t>(value)) return *rank;
    // An unsigned rank is range-checked before the cast: 3000000000 gives -1 instead of wrapping
    // to some other negative rank.
    if (const auto* rank = std::get_if<std::uint32_t>(value))
        return *rank <= std::uint32_t{std::numeric_limits<std::int32_t>::max()} ? static_cast<std::int32_t>(*rank) : -1;
    if (const auto* rank = std::get_if<std::uint8_t>(value)) return *rank;
    return -1;
}

// Zero has no access bit set, so an absent, mistyped or out-of-range level grants nothing.
std::uint8_t access_level(const opc_core::Variant* value) {
    if (!value) return 0;
    if (const auto* level = std::get_if<std::uint8_t>(value)) return *level;
    // Checked rather than truncated: 257 cast to a byte would become 1, the CurrentRead bit, and
    // -1 would become 255, every bit set; both give 0 here.
    const auto in_byte = [](std::int64_t level) -> std::uint8_t { return level >= 0 && level <= 255 ? static_cast<std::uint8_t>(level) : 0; };
    if (const auto* level = std::get_if<std::int32_t>(value)) return in_byte(std::int64_t{*level});
    if (const auto* level = std::get_if<std::uint32_t>(value)) return in_byte(std::int64_t{*level});
    return 0;
}

}  // namespace

// start_facts reads this list and node_facts picks the results out by attribute id, so the order
// is free, but an attribute has to be handled in both places. The static vector keeps the returned
// reference valid.
const std::vector<std::uint8_t>& write_target_attributes() {
    static const std::vector<std::uint8_t> attributes{live::attribute_data_type, live::attribute_value_rank,
                                                      live::attribute_access_level, live::attribute_user_access_level};
    return attributes;
}

// Each attribute stands alone: one that is unusable leaves its own field at the fallback and does
// not spoil the others.
NodeFacts node_facts(const std::vector<shared::ReadValue>& results) {
    NodeFacts facts;
    if (const auto* type = usable(results, live::attribute_data_type))
        if (const auto* node = std::get_if<opc_core::NodeId>(type)) facts.data_type = *node;
    facts.value_rank = value_rank(usable(results, live::attribute_value_rank));
    facts.access_level = access_level(usable(results, live::attribute_access_level));
    facts.user_access_level = access_level(usable(results, live::attribute_user_access_level));
    return facts;
}

// Empty both when the node is not cached and when no cached child has the name. A child listed by
// its parent but not cached itself is skipped, and the first match wins.
std::optional<opc_core::NodeId> eu_range_child(const shared::NodeInfoMap& cache, const opc_core::NodeId& node) {
    const auto owner = cache.nodes.find(node);
    if (owner == cache.nodes.end()) return std::nullopt;
    for (const opc_core::NodeId& child : owner->second.children) {
        const auto info = cache.nodes.find(child);
        if (info != cache.nodes.end() && info->second.browse_name.name == "EURange") return child;
    }
    return std::nullopt;
}

// The flag tells a node that was browsed and has no children from one whose children are not known
// yet.
bool references_fetched(const shared::NodeInfoMap& cache, const opc_core::NodeId& node) {
    const auto found = cache.nodes.find(node);
    return found != cache.nodes.end() && found->second.children_loaded;
}

namespace {

Facts failed(std::string_view text) { return Facts{Facts::Failed{std::string(text)}}; }

// Looks `look` up in the node cache of the engine connection `conn`, under the read lock; `none`
// when the engine has no such connection.
template <class Look, class T>
T in_node_cache(const live::EngineView& live, opc_engine::ConnId conn, T none, Look&& look) {
    // `look` runs while the lock is held and its result leaves as a T by value, so T must not be a
    // pointer or reference into the cache.
    return live.shared->read([&](const shared::State& state) {
        const shared::ConnRecord* record = state.connection(conn);
        return record ? look(record->node_info) : none;
    });
}

// Without a session the facts fail at once and nothing is sent. Otherwise the read and, if needed,
// the browse go out together and may be answered in either order.
Facts start_facts(const live::EngineView& live, const NodeKey& key) {
    const auto conn = available_conn(live, key.profile);
    if (!conn) return failed(failure::no_session);
    // With no record for the connection the lookup gives false, so the node is browsed.
    const bool browse = !in_node_cache(live, *conn, false, [&](const shared::NodeInfoMap& cache) {
        return references_fetched(cache, key.node);
    });
    Facts::Pending pending{live.engine->read(*conn, {key.node}, write_target_attributes()), std::nullopt};
    if (browse) pending.browse = live.engine->browse(*conn, key.node);
    return Facts{pending};
}

// Returns the next state: Pending again while an answer is outstanding, Failed, AwaitingRange when
// the node has an EURange child, or Complete when it has none.
Facts advance_pending(const live::EngineView& live, const NodeKey& key, opc_engine::ConnId conn, const Facts::Pending& pending) {
    const Answer<shared::Values> read = look_up_answer<shared::Values>(live, pending.read);
    if (std::holds_alternative<NotYet>(read)) return Facts{pending};
    // Only the Browse's arrival matters: the engine files the node's references in its cache.
    if (pending.browse && !has_answer(live, *pending.browse)) return Facts{pending};
    // Nothing is marked taken before both answers are there, because each early return above keeps
    // Pending and the next pass looks both requests up again.
    mark_taken(live, pending.read);
    if (pending.browse) mark_taken(live, *pending.browse);
    if (const auto* error = std::get_if<EngineFailed>(&read)) return failed(error->text());
    const auto* values = std::get_if<shared::Values>(&read);
    if (!values) return failed(failure::unexpected_answer);

    NodeFacts facts = node_facts(values->values);
    // This lookup has to follow the check for the Browse's answer: before it, a missing EURange
    // child could just mean that the references are not cached yet.
    const auto range_node = in_node_cache(live, conn, std::optional<opc_core::NodeId>{},
                                          [&](const shared::NodeInfoMap& cache) { return eu_range_child(cache, key.node); });
    if (!range_node) return Facts{Facts::Complete{std::move(facts), std::nullopt}};
    // The range's node id is known only now, so its value needs a second read, and the facts wait
    // in AwaitingRange until a later pass finds the answer.
    const auto range_read = live.engine->read(conn, {*range_node}, {live::attribute_value});
    return Facts{Facts::AwaitingRange{std::move(facts), range_read}};
}

Facts advance_range(const live::EngineView& live, const Facts::AwaitingRange& awaiting) {
    const Answer<shared::Values> read = look_up_answer<shared::Values>(live, awaiting.range_read);
    if (std::holds_alternative<NotYet>(read)) return Facts{awaiting};
    mark_taken(live, awaiting.range_read);
    // A range that cannot be read is no failure: the facts stand without one.
    std::optional<EngineeringRange> range;
    // An engine error, an empty result list, a result without a value and a value that does not
    // decode all leave `range` empty.
    if (const auto* values = std::get_if<shared::Values>(&read); values && !values->values.empty())
        if (const auto& first = values->values.front().value; first.value)
            if (const auto bounds = live::decode_range(*first.value)) range = EngineeringRange{bounds->first, bounds->second};
    return Facts{Facts::Complete{awaiting.facts, range}};
}

// Failed and Complete are final for a pass; only a new request for the node starts its facts
// again.
bool waiting(const Facts& facts) {
    return std::holds_alternative<Facts::Pending>(facts.state) || std::holds_alternative<Facts::AwaitingRange>(facts.state);
}

}  // namespace

// The exchange empties the request list before any read is started. A node that already has facts
// gets them replaced, so asking again refreshes a finished or failed entry.
void drain_write_target_requests(OperationState& ops, const live::EngineView& live) {
    const std::vector<NodeKey> requests = std::exchange(ops.write_target_requests, {});
    for (const NodeKey& key : requests) ops.write_targets.insert_or_assign(key, start_facts(live, key));
}

void advance_write_targets(OperationState& ops, const live::EngineView& live) {
    std::vector<NodeKey> keys;
    for (const auto& [key, facts] : ops.write_targets)
        if (waiting(facts)) keys.push_back(key);
    // The keys come from the map and nothing in this loop removes an entry, so `at` finds each
    // one.
    for (const NodeKey& key : keys) {
        Facts& facts = ops.write_targets.at(key);
        // The session is looked up again on every pass, so facts whose session has gone end as
        // Failed instead of waiting for an answer.
        const auto conn = available_conn(live, key.profile);
        if (!conn) {
            facts = failed(failure::session_gone);
            continue;
        }
        // The handlers get references into `facts.state`, so each returns a new Facts by value and
        // the assignment happens only after the visit is over. The generic handler covers the
        // final states, which the filter above has already left out.
        facts = std::visit(hvx_core::overloaded{
                               [&](const Facts::Pending& p) { return advance_pending(live, key, *conn, p); },
                               [&](const Facts::AwaitingRange& a) { return advance_range(live, a); },
                               [&](const auto&) { return facts; },
                           },
                           facts.state);
    }
}

}  // namespace opc_ui::operations
