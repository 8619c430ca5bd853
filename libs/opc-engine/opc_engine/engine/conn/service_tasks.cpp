/*
 * Takes one command of a connection from its start to its stored outcome. run_service waits for
 * the live session, body_of picks the coroutine that serves the command, and the result goes into
 * the shared state under the request id; creating an event subscription leaves this path early.
 * The bodies talk to the server through the session held by their ServiceContext and turn a failed
 * service call into shared::Failed. Reading and browsing also update the connection's record,
 * which is looked up anew inside each state access because it may disappear while a body is
 * suspended.
 */
#include <opc_engine/engine/conn/service_tasks.hpp>

#include <opc_engine/engine/alarms/alarms.hpp>
#include <opc_engine/engine/conn/session_wait.hpp>
#include <opc_engine/engine/history_read.hpp>
#include <opc_engine/stack/browse.hpp>
#include <opc_engine/stack/services.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/async_wait.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace opc_engine::engine::conn {
namespace {

// Attribute ids as the OPC UA standard fixes them; they go to the server as they are, so they
// cannot be renumbered.
constexpr std::uint8_t attribute_node_class = 2;
constexpr std::uint8_t attribute_browse_name = 3;
constexpr std::uint8_t attribute_display_name = 4;
constexpr std::uint8_t attribute_value = 13;

// Yields a pointer into `value`, so the DataValue must outlive its use. Null covers a missing
// value, an array and a scalar of another type alike, which lets callers treat a wrong shape like
// an absent value.
template <class T>
const T* scalar_of(const opc_core::DataValue& value) {
    if (!value.value) return nullptr;
    const auto* scalar = value.value->scalar();
    return scalar ? std::get_if<T>(scalar) : nullptr;
}

// What the node's own attributes say of it, as far as they have the expected shapes.
shared::NodeInfo node_info_from_attributes(const opc_core::NodeId& node, const std::vector<opc_core::DataValue>& values) {
    // The values are matched by position: browse name, display name, node class, the order in
    // which run_browse lists its read items. Change both together. With fewer than three values
    // the positions mean nothing, so just the node id is filled in.
    shared::NodeInfo info;
    info.node = node;
    if (values.size() < 3) return info;
    if (const auto* name = scalar_of<opc_core::QualifiedName>(values[0])) info.browse_name = *name;
    if (const auto* text = scalar_of<opc_core::LocalizedText>(values[1])) info.display_name = *text;
    // NodeClass is an enumeration and travels as Int32, hence the type asked for here. A number
    // that maps to no known class becomes Unspecified.
    if (const auto* node_class = scalar_of<std::int32_t>(values[2]))
        info.node_class = shared::node_class_of_mask(*node_class).value_or(shared::NodeClass::Unspecified);
    return info;
}

// Builds the usual NodeId text, leaving the namespace out when it is 0: an identifier in namespace
// 2 starts with "ns=2;", one in namespace 0 starts with the identifier itself.
std::string reference_type_text(const opc_core::NodeId& id) {
    std::string out;
    if (id.namespace_index != 0) out = fmt::format("ns={};", id.namespace_index);
    opc_core::nodeid::text::write_identifier(out, id.identifier);
    return out;
}

// Decodes the value of an InputArguments or OutputArguments property. A value that is no array
// gives an empty list, and an element that is no Argument is skipped, so the list can be shorter
// than the array. Null names and descriptions become empty strings.
std::vector<shared::MethodArgument> arguments_of(const opc_core::DataValue& value) {
    std::vector<shared::MethodArgument> out;
    const auto* array = value.value ? value.value->array() : nullptr;
    if (!array || !array->values) return out;
    for (const auto& element : *array->values) {
        const auto* object = std::get_if<opc_core::Box<opc_core::ExtensionObject>>(&element);
        if (!object) continue;
        auto argument = ua::wire::from_extension_as<ua::wire::Argument>(**object);
        if (!argument) continue;
        out.push_back({argument->name.value_or(""), argument->data_type, argument->value_rank,
                       argument->array_dimensions, argument->description.text.value_or("")});
    }
    return out;
}

// The context stays alive in the coroutine's frame for the whole call.
asio::awaitable<shared::Outcome> run_condition_refresh(ServiceContext ctx, ConditionRefresh command) {
    co_return co_await alarms::condition_refresh(ctx.shared, ctx.conn, ctx.stack(), std::move(command));
}
asio::awaitable<shared::Outcome> run_acknowledge(ServiceContext ctx, opc_core::NodeId condition,
                                                 opc_core::ByteString event_id, std::string comment,
                                                 shared::ConditionMethod method) {
    co_return co_await alarms::acknowledge(ctx.shared, ctx.conn, ctx.stack(), std::move(condition), std::move(event_id),
                                           std::move(comment), method);
}

// An asio awaitable does not start until it is awaited, which happens after this function has
// returned. The coroutines therefore take the context and the command's parts by value: a
// reference to the local `command` would dangle by the time the body runs.
std::optional<asio::awaitable<shared::Outcome>> body_of(ServiceContext ctx, Command command) {
    if (auto* c = std::get_if<Browse>(&command)) return run_browse(std::move(ctx), std::move(*c));
    if (auto* c = std::get_if<Read>(&command)) return run_read(std::move(ctx), std::move(*c));
    if (auto* c = std::get_if<BrowseReferences>(&command)) return run_browse_references(std::move(ctx), std::move(*c));
    if (auto* c = std::get_if<Write>(&command)) return run_write(std::move(ctx), std::move(*c));
    if (auto* c = std::get_if<Call>(&command)) return run_call(std::move(ctx), std::move(*c));
    if (auto* c = std::get_if<ReadMethodArguments>(&command))
        return run_read_method_arguments(std::move(ctx), std::move(*c));
    // The three history reads share one body and differ in the job made from them: raw and
    // processed reads build it from the command, a continued read from its cursor.
    if (auto* c = std::get_if<HistoryReadRaw>(&command))
        return history_read::run_history_read(std::move(ctx), history_read::job_of(*c));
    if (auto* c = std::get_if<HistoryReadProcessed>(&command))
        return history_read::run_history_read(std::move(ctx), history_read::job_of(*c));
    if (auto* c = std::get_if<HistoryReadNext>(&command))
        return history_read::run_history_read(std::move(ctx), history_read::job_of(c->cursor));
    if (auto* c = std::get_if<HistoryRelease>(&command))
        return history_read::run_history_release(std::move(ctx), history_read::job_of(c->cursor));
    if (auto* c = std::get_if<ConditionRefresh>(&command))
        return run_condition_refresh(std::move(ctx), std::move(*c));
    if (auto* c = std::get_if<Acknowledge>(&command))
        return run_acknowledge(std::move(ctx), std::move(c->condition), std::move(c->event_id), std::move(c->comment),
                               shared::ConditionMethod::Acknowledge);
    // Acknowledge and Confirm carry the same fields and differ in the condition method that is
    // called.
    if (auto* c = std::get_if<Confirm>(&command))
        return run_acknowledge(std::move(ctx), std::move(c->condition), std::move(c->event_id), std::move(c->comment),
                               shared::ConditionMethod::Confirm);
    return std::nullopt;
}

}  // namespace

void upsert_node_info(shared::NodeInfoMap& map, shared::NodeInfo info) {
    ++map.changes;
    // `info` is passed as an lvalue so that it is copied on insertion and still intact for the
    // refresh below when the node is already known.
    auto [at, inserted] = map.nodes.try_emplace(info.node, info);
    if (inserted) return;
    auto& known = at->second;
    known.browse_name = std::move(info.browse_name);
    known.display_name = std::move(info.display_name);
    known.node_class = info.node_class;
    // A source without a type definition, such as the attribute read in run_browse, must not erase
    // one learned from an earlier browse.
    if (info.type_definition) known.type_definition = std::move(info.type_definition);
}

// The wait for the session has no time limit, so a command may be issued while the connection is
// still opening. `sent` is set once there is a session and before the body starts; it stays set
// even if the service then fails.
asio::awaitable<void> run_service(ServiceStart start) {
    // Fetched before anything else because the command is moved into its body, while the id is
    // needed at the very end.
    const auto request = start.command.request();
    if (auto* events = std::get_if<CreateEventSubscription>(&start.command)) {
        co_await alarms::create_event_subscription(start.shared, std::move(start.session), std::move(*events));
        co_return;
    }
    auto session = co_await wait_for_session(*start.shared, start.session, start.conn);
    if (co_await hvx_core::async::cancelled()) co_return;  // the connection has answered for it
    shared::Outcome outcome = shared::Failed{};
    if (!session) {
        outcome = shared::Failed{std::move(session.error())};
    } else {
        *start.sent = true;
        auto body = body_of(ServiceContext{start.shared, start.conn, std::move(*session)}, std::move(start.command));
        outcome = co_await std::move(*body);
        // Cancellation can also arrive while the body is waiting for the server. Storing its
        // outcome then would give the request a second answer after the connection's own.
        if (co_await hvx_core::async::cancelled()) co_return;
    }
    start.shared->put_result(*request, start.conn, std::move(outcome));
}

asio::awaitable<shared::Outcome> run_read(ServiceContext ctx, Read command) {
    // One item per node and attribute, grouped by node: nodes A and B with attributes 4 and 13
    // give A4, A13, B4, B13. The answer is matched to this order by index.
    std::vector<stack::ReadItem> items;
    items.reserve(command.nodes.size() * command.attributes.size());
    for (const auto& node : command.nodes)
        for (std::uint8_t attribute : command.attributes) items.push_back({node, attribute});
    // With no nodes or no attributes there is nothing to ask, so the request succeeds with no
    // values, and the recorded round trip stays as it was.
    if (items.empty()) co_return shared::Values{};
    const auto began = std::chrono::steady_clock::now();
    auto values = co_await stack::read_values(ctx.stack(), items);
    if (!values) co_return shared::Failed{std::move(values.error())};
    // Measured around the whole awaited read and recorded just for reads that succeed.
    const double elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    ctx.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* r = s.connection(ctx.conn);
        if (!r) return;
        r->read_round_trip_ms = elapsed_ms;
        r->stamp = version;
    });
    shared::Values out;
    // `items` was kept through the read to label the results here. The smaller count keeps the
    // indexing within both lists if their lengths differ.
    const std::size_t count = std::min(items.size(), values->size());
    out.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.values.push_back({std::move(items[i].node), items[i].attribute, std::move((*values)[i])});
    co_return out;
}

asio::awaitable<shared::Outcome> run_browse(ServiceContext ctx, Browse command) {
    // A node met earlier, for instance as a child of its parent, already has its names, which
    // saves a round trip to the server. The copy of this answer is used after the state access has
    // ended, as no await may happen inside it.
    const bool known = ctx.shared->read([&](const shared::State& s) {
        const auto* r = s.connection(ctx.conn);
        return r && r->node_info.nodes.contains(command.node);
    });
    if (!known) {
        std::vector<stack::ReadItem> items{{command.node, attribute_browse_name},
                                           {command.node, attribute_display_name},
                                           {command.node, attribute_node_class}};
        auto values = co_await stack::read_values(ctx.stack(), std::move(items));
        // Without its own names the node is still browsed; the views fall back to its NodeId.
        if (values) {
            auto info = node_info_from_attributes(command.node, *values);
            ctx.shared->write([&](shared::State& s, std::uint64_t version) {
                auto* r = s.connection(ctx.conn);
                if (!r) return;
                upsert_node_info(r->node_info, std::move(info));
                r->stamp = version;
            });
        }
    }
    auto children = co_await stack::browse_children(ctx.stack(), command.node);
    if (!children) co_return shared::Failed{std::move(children.error())};
    // The whole result goes in under one write, so readers do not see a child list whose entries
    // are still missing from the map.
    ctx.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* r = s.connection(ctx.conn);
        if (!r) return;
        auto& map = r->node_info;
        ++map.changes;
        std::vector<opc_core::NodeId> ids;
        ids.reserve(children->size());
        for (auto& child : *children) {
            // The id is copied before the child is moved into the map; afterwards child.node could
            // be empty.
            ids.push_back(child.node);
            upsert_node_info(map, std::move(child));
        }
        // Looked up after the children are in, so that no insertion can invalidate `at`. The entry
        // is new when the names could not be read, and then it gets at least its id.
        auto [at, inserted] = map.nodes.try_emplace(command.node);
        if (inserted) at->second.node = command.node;
        // The list is replaced, not merged: a node the server no longer reports leaves the list
        // but keeps its own map entry. An empty list with children_loaded set means a leaf, as
        // opposed to a node not browsed yet.
        at->second.children = std::move(ids);
        at->second.children_loaded = true;
        r->stamp = version;
    });
    co_return shared::Browsed{std::move(command.node)};
}

// Works in two steps: the references in both directions, then the browse names of their types.
// Rows start with the type's NodeId as text and get the name where the second step delivers one.
asio::awaitable<shared::Outcome> run_browse_references(ServiceContext ctx, BrowseReferences command) {
    auto references = co_await stack::browse_all(ctx.stack(), command.node, ua::wire::BrowseDirection::Both,
                                                 stack::all_references);
    if (!references) co_return shared::Failed{std::move(references.error())};
    shared::References out{std::move(command.node), {}};
    out.rows.reserve(references->size());
    std::vector<opc_core::NodeId> types;
    for (const auto& reference : *references) {
        const auto target = stack::node_info_of(reference);
        out.rows.push_back({reference_type_text(reference.reference_type_id), reference.reference_type_id,
                            reference.is_forward, target.node, target.browse_name, target.display_name,
                            target.node_class, target.type_definition});
        // Types are collected without duplicates, so 40 references of 3 types cost 3 name reads.
        // The position in `types` is also the position in `items` and `names`.
        if (std::ranges::find(types, reference.reference_type_id) == types.end())
            types.push_back(reference.reference_type_id);
    }
    if (types.empty()) co_return out;
    std::vector<stack::ReadItem> items;
    items.reserve(types.size());
    for (const auto& type : types) items.push_back({type, attribute_browse_name});
    // Unnamed types keep their NodeId texts: the rows are still worth showing.
    auto names = co_await stack::read_values(ctx.stack(), std::move(items));
    if (!names) co_return out;
    for (std::size_t i = 0; i < std::min(types.size(), names->size()); ++i) {
        const auto* name = scalar_of<opc_core::QualifiedName>((*names)[i]);
        if (!name || !name->name) continue;
        for (auto& row : out.rows)
            if (row.reference_type_id == types[i]) row.reference_type = *name->name;
    }
    co_return out;
}

asio::awaitable<shared::Outcome> run_write(ServiceContext ctx, Write command) {
    // The node and index range are not moved here because the read-back needs them again; the
    // value is not needed again and can go.
    auto status = co_await stack::write_value(ctx.stack(), command.node, std::move(command.value), command.index_range);
    if (!status) co_return shared::Failed{std::move(status.error())};
    // The server's status is passed on unexamined: Written means that the service answered, and
    // the caller has to look at the status to learn whether the value was accepted.
    shared::Written out{*status, std::nullopt};
    if (!command.read_back) co_return out;
    auto back = co_await stack::read_value(ctx.stack(), std::move(command.node), std::move(command.index_range));
    if (back) {
        out.read_back = std::move(*back);
    } else {
        // A failed read-back must not make the write look failed. It is reported as a DataValue
        // without a value, carrying the error's status or Bad_UnexpectedError if it has none.
        out.read_back = opc_core::DataValue{};
        out.read_back->status = back.error().status.value_or(ua::status::Bad_UnexpectedError);
    }
    co_return out;
}

asio::awaitable<shared::Outcome> run_call(ServiceContext ctx, Call command) {
    auto called = co_await stack::call_method(ctx.stack(), std::move(command.object), std::move(command.method),
                                              std::move(command.inputs));
    if (!called) co_return shared::Failed{std::move(called.error())};
    // As with a write, the method's own status travels inside Called; Failed is kept for a call
    // that gave no result.
    co_return shared::Called{called->status, std::move(called->input_results), std::move(called->outputs)};
}

asio::awaitable<shared::Outcome> run_read_method_arguments(ServiceContext ctx, ReadMethodArguments command) {
    auto children = co_await stack::browse_children(ctx.stack(), command.method);
    if (!children) co_return shared::Failed{std::move(children.error())};
    shared::MethodArguments out;
    // Both properties are optional on a method: a missing one leaves its list empty and is no
    // error. The name is compared without its namespace. A failed read or a bad status ends the
    // whole request, even when the inputs were already decoded.
    for (const char* property : {"InputArguments", "OutputArguments"}) {
        const auto child = std::ranges::find_if(*children, [&](const shared::NodeInfo& c) {
            return c.browse_name.name && *c.browse_name.name == property;
        });
        if (child == children->end()) continue;
        std::vector<stack::ReadItem> items{{child->node, attribute_value}};
        auto values = co_await stack::read_values(ctx.stack(), std::move(items), ua::wire::TimestampsToReturn::Neither);
        if (!values) co_return shared::Failed{std::move(values.error())};
        if (values->empty()) continue;
        const auto& value = values->back();
        if (value.status && opc_core::is_bad(*value.status))
            co_return shared::Failed{{fmt::format("reading {} failed", property), value.status}};
        (std::string_view(property) == "InputArguments" ? out.inputs : out.outputs) = arguments_of(value);
    }
    co_return out;
}

}  // namespace opc_engine::engine::conn
