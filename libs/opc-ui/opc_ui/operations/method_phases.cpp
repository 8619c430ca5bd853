// The method facts of the operation pass: a method's description, whether it may be executed,
// and its arguments, gathered from one attribute read and one arguments request; a completed set
// opens or refreshes the method's call form.
#include <opc_ui/operations/requests.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/operations/flow.hpp>

#include <opc_engine/engine/command.hpp>

#include <algorithm>
#include <utility>

namespace opc_ui::operations {

namespace shared = opc_engine::engine::shared;
namespace engine = opc_engine::engine;

namespace {

// The attributes read of a method (OPC 10000-3 §5.7): Description, Executable, UserExecutable.
constexpr std::uint8_t description_attribute = 5;
constexpr std::uint8_t executable_attribute = 21;
constexpr std::uint8_t user_executable_attribute = 22;

// The scalar value of the first result for `attribute`; status codes are not looked at.
const opc_core::Variant* scalar_of(const shared::Values& read, std::uint8_t attribute) {
    const auto found = std::find_if(read.values.begin(), read.values.end(),
                                    [&](const shared::ReadValue& v) { return v.attribute == attribute; });
    if (found == read.values.end() || !found->value.value) return nullptr;
    return found->value.value->scalar();
}

bool boolean_of(const shared::Values& read, std::uint8_t attribute) {
    const opc_core::Variant* value = scalar_of(read, attribute);
    const bool* flag = value ? std::get_if<bool>(value) : nullptr;
    return flag && *flag;
}

std::optional<std::string> description_of(const shared::Values& read) {
    const opc_core::Variant* value = scalar_of(read, description_attribute);
    if (!value) return std::nullopt;
    if (const auto* localized = std::get_if<opc_core::LocalizedText>(value)) return localized->text;
    if (const auto* text = std::get_if<opc_core::NullableString>(value)) return *text;
    return std::nullopt;
}

MethodDescription read_description(const shared::Values& read) {
    return {description_of(read), boolean_of(read, executable_attribute), boolean_of(read, user_executable_attribute)};
}

// Takes the answer of one of the entry's two requests into `part`. None while the entry waits or
// has what it needs; the failure that ends the entry otherwise.
template <class Result, class Part, class Take>
std::optional<MethodFailed> take_part(const live::LiveLink& live, opc_engine::RequestId request,
                                      std::optional<Part>& part, Take take) {
    if (part) return std::nullopt;
    const Answer<Result> answer = look_up_answer<Result>(live, request);
    if (std::holds_alternative<NotYet>(answer)) return std::nullopt;
    mark_taken(live, request);
    if (const auto* failed = std::get_if<EngineFailed>(&answer)) return MethodFailed{failed->text()};
    if (std::holds_alternative<OtherKind>(answer)) return MethodFailed{std::string(failure::unexpected_answer)};
    part = take(std::get<Result>(answer));
    return std::nullopt;
}

MethodComplete complete(MethodPending& pending) {
    MethodComplete done{pending.description_part->description, pending.description_part->executable,
                        pending.description_part->user_executable, {}, std::move(pending.argument_lists->outputs)};
    for (Argument& input : pending.argument_lists->inputs) {
        value_entry::EditorKind kind = value_entry::node_type_text(input.data_type, input.value_rank);
        done.inputs.push_back({std::move(input), std::move(kind)});
    }
    return done;
}

// One frame of a pending entry: the new state when it ends.
std::optional<MethodFacts> advance(MethodPending& pending, const live::LiveLink& live, const NodeKey& key) {
    if (!available_conn(live, key.profile)) return MethodFailed{std::string(failure::session_gone)};
    // The read is judged before the arguments, so its failure is the one shown when both fail.
    if (auto failed = take_part<shared::Values>(live, pending.read, pending.description_part, read_description))
        return *failed;
    if (auto failed = take_part<shared::MethodArguments>(live, pending.arguments, pending.argument_lists,
                                                         [](const shared::MethodArguments& a) {
                                                             return ArgumentLists{a.inputs, a.outputs};
                                                         }))
        return *failed;
    if (!pending.description_part || !pending.argument_lists) return std::nullopt;
    return complete(pending);
}

MethodFacts start_method_facts(const live::LiveLink& live, const NodeKey& key) {
    const std::optional<opc_engine::ConnId> conn = available_conn(live, key.profile);
    if (!conn || !live.engine) return MethodFailed{std::string(failure::no_session)};
    const opc_engine::RequestId read = send_request(*live.engine, [&](opc_engine::RequestId r) {
        return engine::Read{*conn, r, {key.node}, {description_attribute, executable_attribute, user_executable_attribute}};
    });
    const opc_engine::RequestId arguments = send_request(
        *live.engine, [&](opc_engine::RequestId r) { return engine::ReadMethodArguments{*conn, r, key.node}; });
    return MethodPending{read, arguments, std::nullopt, std::nullopt};
}

}  // namespace

void drain_method_requests(OperationState& ops, const live::LiveLink& live) {
    for (const NodeKey& key : std::exchange(ops.method_requests, {}))
        ops.method_facts.insert_or_assign(key, start_method_facts(live, key));
}

void advance_method_facts(OperationState& ops, const live::LiveLink& live) {
    std::vector<NodeKey> pending;
    for (const auto& [key, facts] : ops.method_facts)
        if (std::holds_alternative<MethodPending>(facts)) pending.push_back(key);
    for (const NodeKey& key : pending) {
        MethodFacts& facts = ops.method_facts.at(key);
        std::optional<MethodFacts> ended = advance(std::get<MethodPending>(facts), live, key);
        if (!ended) continue;
        facts = std::move(*ended);
        if (const auto* done = std::get_if<MethodComplete>(&facts)) fit_input_texts(ops.call_forms[key], *done);
    }
}

void fit_input_texts(CallForm& form, const MethodComplete& facts) {
    if (form.input_texts.size() == facts.inputs.size()) return;
    form.input_texts.clear();
    for (const InputRow& row : facts.inputs) form.input_texts.push_back(value_entry::default_input_text(row.kind));
}

}  // namespace opc_ui::operations
