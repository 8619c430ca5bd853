#include <opc_ui/call/view.hpp>

#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/writer.hpp>

#include <algorithm>

namespace opc_ui::call {

std::vector<ParsedInput> parse_inputs(const operations::MethodComplete& facts, const operations::CallForm& form) {
    std::vector<ParsedInput> parsed;
    parsed.reserve(facts.inputs.size());
    for (std::size_t i = 0; i < facts.inputs.size(); ++i) {
        const std::string_view text = i < form.input_texts.size() ? std::string_view(form.input_texts[i]) : "";
        parsed.push_back(value_entry::parse_input(facts.inputs[i].kind, text));
    }
    return parsed;
}

namespace {

// The inputs as the call dialog lists them; every one of `parsed` is valid.
std::vector<operations::CallInputLine> input_lines(const operations::MethodComplete& facts, std::span<const ParsedInput> parsed) {
    std::vector<operations::CallInputLine> lines;
    for (std::size_t i = 0; i < facts.inputs.size() && i < parsed.size(); ++i) {
        const operations::InputRow& row = facts.inputs[i];
        lines.push_back({row.argument.name, views::plain_value_text(*parsed[i]), value_entry::kind_text(row.kind, row.argument.data_type)});
    }
    return lines;
}

}  // namespace

bool all_valid(std::span<const ParsedInput> parsed) {
    return std::ranges::all_of(parsed, [](const ParsedInput& p) { return p.has_value(); });
}

std::vector<opc_core::Value> input_values(std::span<const ParsedInput> parsed) {
    std::vector<opc_core::Value> values;
    if (!all_valid(parsed)) return values;
    for (const ParsedInput& p : parsed) values.push_back(*p);
    return values;
}

bool can_call(const operations::MethodComplete& facts, std::span<const ParsedInput> parsed, const operations::CallForm& form) {
    return all_valid(parsed) && facts.executable && facts.user_executable && !form.busy;
}

void record_call(operations::CallForm& form, const opc_core::NodeId& object, std::vector<opc_core::Value> inputs,
                 std::string_view method_label, std::string_view connection_name) {
    form.label = method_label;
    form.connection_name = connection_name;
    form.pending_call = operations::PendingCall{object, std::move(inputs), value_entry::Consent::NotAsked};
    form.busy = true;
}

Pressed press_call(operations::OperationState& state, const operations::NodeKey& key, const opc_core::NodeId& object,
                   const live::ConnSnapshot& conn, std::string_view method_label, std::string_view object_label) {
    const auto facts_entry = state.method_facts.find(key);
    if (facts_entry == state.method_facts.end()) return Pressed::Ignored;
    const auto* facts = std::get_if<operations::MethodComplete>(&facts_entry->second);
    if (facts == nullptr) return Pressed::Ignored;
    operations::CallForm& form = state.call_forms[key];
    const auto parsed = parse_inputs(*facts, form);
    if (!can_call(*facts, parsed, form)) return Pressed::Ignored;
    if (conn.guard == live::Guard::LivePlant || conn.confirm_writes) {
        state.call_dialog = operations::CallDialogState{.open = true,
                                                 .connection = key.profile,
                                                 .method = key.node,
                                                 .phase = operations::WritePhase::Editing,
                                                 .object = object,
                                                 .object_name = std::string(object_label),
                                                 .method_name = std::string(method_label),
                                                 .connection_name = conn.name,
                                                 .live_plant = conn.guard == live::Guard::LivePlant,
                                                 .input_lines = input_lines(*facts, parsed),
                                                 .inputs = input_values(parsed)};
        return Pressed::AskedToConfirm;
    }
    record_call(form, object, input_values(parsed), method_label, conn.name);
    return Pressed::Recorded;
}

std::vector<std::uint8_t> request_bytes(const opc_core::NodeId& object, const opc_core::NodeId& method,
                                        std::span<const opc_core::Value> inputs) {
    namespace writer = opc_core::codec::writer;
    std::vector<opc_core::Variant> arguments;
    arguments.reserve(inputs.size());
    for (const opc_core::Value& input : inputs) arguments.emplace_back(opc_core::Box<opc_core::Value>(input));
    const opc_core::Structure request{
        "CallMethodRequest",
        {{"ObjectId", opc_core::Variant(object)},
         {"MethodId", opc_core::Variant(method)},
         {"InputArguments", opc_core::Variant(opc_core::VariantList(std::move(arguments)))}}};
    const std::vector<std::uint8_t> one_request{0x01, 0x00, 0x00, 0x00};
    writer::Writer w;
    w.bytes = one_request;
    if (!writer::write_structure(w, request)) return one_request;
    return std::move(w.bytes);
}

}  // namespace opc_ui::call
