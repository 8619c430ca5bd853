// How each kind of node answer changes the node's entry, and the property and data-type reads that
// follow once the attributes and the references are in.
#include <opc_ui/nodes/node_cache.hpp>

#include <opc_ui/nodes/node_summary.hpp>

#include <opc_core/value.hpp>

#include <fmt/format.h>

namespace opc_ui::nodes {

namespace {

namespace shared = opc_engine::engine::shared;

constexpr std::uint32_t has_property = 46;
// Equals the size of data_type_names in attribute_names.cpp. If that table grows, this must
// follow, or names known locally are still read from the server.
constexpr std::uint32_t last_builtin_type = 29;

// Null means that the request has not been answered yet. The pointer leads into state.results and
// holds only while that entry stays there.
const shared::ResultEntry* answer_of(const shared::State& state, opc_engine::RequestId request) {
    const auto found = state.results.find(request);
    return found == state.results.end() ? nullptr : &found->second;
}

const opc_core::DataValue* first_value(const shared::Values& values) {
    return values.values.empty() ? nullptr : &values.values.front().value;
}

// The class a NodeClass value names when it is Good and an Int32 with exactly one of bits 0 to 7.
std::optional<EngineClass> usable_class(const opc_core::DataValue* value) {
    if (!value || !opc_core::is_good(value->status.value_or(0))) return std::nullopt;
    const auto* number = scalar_of<std::int32_t>(value);
    return number ? opc_engine::engine::shared::node_class_of_mask(*number) : std::nullopt;
}

double round_trip_ms(const NodeRequest& request, const shared::ResultEntry& answer) {
    // A request without a send time reports 0 ms; the extra reads queued in request_extras are
    // such requests.
    if (!request.sent_at) return 0;
    return std::chrono::duration<double, std::milli>(answer.stored_at - *request.sent_at).count();
}

// Where the failure goes depends on what was lost. A failed Browse marks only the references, a
// failed extra read leaves a note, and a failed class or attribute read sets meta.error, which
// also stops request_extras.
void take_failure(NodeMeta& meta, const NodeRequest& request, const shared::Failed& failed) {
    switch (request.kind) {
        case NodeRequestKind::References: meta.references = ReferencesFailed{failed.error.text}; break;
        // The node's attributes were read: a lost extra read is told beside them, not in their place.
        case NodeRequestKind::Properties:
            meta.extra_failure = fmt::format("The EURange and EngineeringUnits could not be read: {}", failed.error.text);
            break;
        case NodeRequestKind::DataTypeName:
            meta.extra_failure = fmt::format("The data type's name could not be read: {}", failed.error.text);
            break;
        default: meta.error = failed.error.text; break;
    }
}

void take_attributes(NodeMeta& meta, const NodeRequest& request, const shared::ResultEntry& answer,
                     const shared::Values& values) {
    const opc_core::DataValue* first = first_value(values);
    // Only the first value decides whether the read failed as a whole; a bad status on a later one
    // is stored with its attribute. The return comes before the clear, so attributes from an
    // earlier read survive a failure.
    if (first && is_bad(first->status.value_or(0))) {
        meta.error = read_failure_text(first);
        return;
    }
    meta.attributes.clear();
    for (const shared::ReadValue& read : values.values) {
        meta.attributes.push_back({read.attribute, read.value});
        if (read.attribute == attribute_node_class)
            if (const auto known = usable_class(&read.value)) meta.node_class = *known;
    }
    meta.read_ms = round_trip_ms(request, answer);
}

// The values come back by NodeId only, so the pairs kept in the request tell which property each
// one is. A value for a node that is not among the pairs is dropped, and a property read again
// replaces the old value.
void take_properties(NodeMeta& meta, const NodeRequest& request, const shared::Values& values) {
    for (const shared::ReadValue& read : values.values)
        for (const auto& [node, name] : request.properties)
            if (node == read.node) {
                meta.properties.insert_or_assign(name, read.value);
                break;
            }
}

std::optional<std::string> data_type_name_of(const opc_core::DataValue* value) {
    // The first test is for the pointer, the second for the optional string behind it. An absent
    // string falls through to the LocalizedText form.
    if (const auto* text = scalar_of<opc_core::NullableString>(value); text && *text) return **text;
    if (const auto* localized = scalar_of<opc_core::LocalizedText>(value); localized && localized->text)
        return *localized->text;
    return std::nullopt;
}

// Holds references, so it must not outlive the table entry and the pass it was made for.
struct AnswerContext {
    const opc_core::NodeId& node;
    NodeMeta& meta;
    const PassInputs& inputs;
};

void take_values(const AnswerContext& at, const NodeRequest& request, const shared::ResultEntry& answer,
                 const shared::Values& values) {
    NodeMeta& meta = at.meta;
    switch (request.kind) {
        case NodeRequestKind::NodeClass:
            if (const auto known = usable_class(first_value(values))) {
                meta.node_class = *known;
                // The attribute read depends on the class, so it can be sent only once the class
                // is known. This is the first of the two steps of reading a node.
                read_class_attributes(at.inputs.read, meta, at.node, *known, at.inputs.now);
            } else {
                meta.error = read_failure_text(first_value(values));
            }
            break;
        case NodeRequestKind::Attributes: take_attributes(meta, request, answer, values); break;
        case NodeRequestKind::Properties: take_properties(meta, request, values); break;
        // An answer without a usable name empties the field, replacing any earlier name.
        case NodeRequestKind::DataTypeName: meta.data_type_name = data_type_name_of(first_value(values)); break;
        case NodeRequestKind::References: break;  // a Browse is not answered with values
    }
}

void take_answer(const AnswerContext& at, const NodeRequest& request, const shared::ResultEntry& answer) {
    if (const auto* failed = std::get_if<shared::Failed>(&answer.outcome)) {
        take_failure(at.meta, request, *failed);
    } else if (const auto* values = std::get_if<shared::Values>(&answer.outcome)) {
        take_values(at, request, answer, *values);
    } else if (const auto* references = std::get_if<shared::References>(&answer.outcome)) {
        // A list of references answering another kind of request is ignored, yet take_node_answers
        // still counts that request as answered.
        if (request.kind == NodeRequestKind::References) at.meta.references = ReferencesList{references->rows};
    }
}

bool named_locally(const opc_core::NodeId& data_type) {
    const auto* number = std::get_if<std::uint32_t>(&data_type.identifier);
    // Id 11 in namespace 0 needs no read. Id 290 in namespace 0, a string id or any other
    // namespace does.
    return data_type.namespace_index == 0 && number && *number >= 1 && *number <= last_builtin_type;
}

// Sends the follow-up reads once per node, when the attributes are in without an error and the
// Browse has ended either way. A failed Browse loses only the property read; the data type's name
// is still asked for.
void request_extras(NodeMeta& meta, const ReadSender& read) {
    if (meta.extras_requested || meta.attributes.empty() || meta.error ||
        std::holds_alternative<ReferencesNotYet>(meta.references))
        return;
    // Set even when nothing turns out to be worth reading, so later passes stop at the test above.
    meta.extras_requested = true;
    if (const auto* list = std::get_if<ReferencesList>(&meta.references)) {
        std::vector<PropertyNode> pairs;
        std::size_t at = 0;
        while (auto pair = next_unit_property(list->rows, at)) pairs.push_back(std::move(*pair));
        // Without a matching property no request is sent. The targets are copied because the pairs
        // move into the pending entry, where take_properties needs them.
        if (!pairs.empty()) {
            std::vector<opc_core::NodeId> targets;
            for (const auto& pair : pairs) targets.push_back(pair.first);
            const opc_engine::RequestId request = read(std::move(targets), {attribute_value});
            meta.pending.push_back({request, NodeRequestKind::Properties, std::nullopt, std::move(pairs)});
        }
    }
    const AttrValue* data_type = find_attribute(meta, attribute_data_type);
    const auto* id = data_type ? scalar_of<opc_core::NodeId>(&data_type->value) : nullptr;
    if (id && !named_locally(*id)) {
        const opc_engine::RequestId request = read({*id}, {attribute_display_name});
        meta.pending.push_back({request, NodeRequestKind::DataTypeName, std::nullopt, {}});
    }
}

}  // namespace

// Finds the next matching property from `at` on and leaves `at` just past it, so repeated calls
// walk the list once. With matches in rows 1 and 3 of 5, `at` goes from 0 to 2, then 4, then 5
// with no result.
std::optional<PropertyNode> next_unit_property(const std::vector<shared::ReferenceRow>& rows, std::size_t& at) {
    while (at < rows.size()) {
        const shared::ReferenceRow& row = rows[at++];
        const auto& name = row.browse_name.name;
        // An inverse reference is skipped because it points to a node that has this one as its
        // property. The name is tested last, before it is dereferenced below.
        if (!row.is_forward || row.reference_type_id != opc_core::NodeId{0, has_property} || !name) continue;
        if (*name == "EngineeringUnits" || *name == "EURange") return PropertyNode{row.node, *name};
    }
    return std::nullopt;
}

bool take_node_answers(NodeTable& nodes, const PassInputs& inputs) {
    bool taken = false;
    for (auto& [node, meta] : nodes) {
        // This also skips request_extras for a node that waits for nothing.
        if (meta.pending.empty()) continue;
        std::vector<std::pair<NodeRequest, const shared::ResultEntry*>> answered;
        // The pending list is emptied and refilled with the unanswered requests before any answer
        // is taken. Taking one can lead to new requests being added to it, which must not happen
        // while it is being walked.
        for (NodeRequest& request : std::exchange(meta.pending, {})) {
            if (const shared::ResultEntry* answer = answer_of(inputs.state, request.request))
                answered.emplace_back(std::move(request), answer);
            else
                meta.pending.push_back(std::move(request));
        }
        for (const auto& [request, answer] : answered) {
            take_answer({node, meta, inputs}, request, *answer);
            inputs.answered.push_back(request.request);
            taken = true;
        }
        // Runs after all answers of this pass, so attributes and references that arrive together,
        // in either order, are both seen.
        request_extras(meta, inputs.read);
    }
    return taken;
}

bool take_server_nodes_answer(ServerInfoCache& cache, const PassInputs& inputs) {
    if (!cache.server_nodes_request) return false;
    // Copied out because the reset below destroys the stored pair, while both parts are still
    // needed after it.
    const auto [request, sent] = *cache.server_nodes_request;
    const auto found = inputs.state.results.find(request);
    if (found == inputs.state.results.end()) return false;
    cache.server_nodes_request.reset();
    inputs.answered.push_back(request);
    const shared::ResultEntry& answer = found->second;
    if (const auto* failed = std::get_if<shared::Failed>(&answer.outcome))
        cache.server_nodes = server::ServerNodesFailed{failed->error.text};
    else if (const auto* values = std::get_if<shared::Values>(&answer.outcome))
        cache.server_nodes = server::server_nodes_facts(values->values, {sent, answer.stored_at, answer.stored_wall});
    else
        cache.server_nodes = server::ServerNodesFailed{"unexpected answer"};
    return true;
}

}  // namespace opc_ui::nodes
