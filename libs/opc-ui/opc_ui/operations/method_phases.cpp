// The method phases of the operation pass. A method's facts: its description, whether it may be
// executed, and its arguments, gathered from one attribute read and one arguments request; a
// completed set opens or refreshes the method's call form.
//
// Its calls: each call form's pending call is sent (asking the connection's write guard once
// more), and each call in flight ends with its outcome and a notice. A call never stays busy for
// good: a connection that leaves the live state ends it with "The session is gone", and an answer
// that never comes ends it after `call_answer_limit`. A call that may have reached the server
// without its answer coming back is not reported as not called: it may or may not have run, and
// the user is told so before calling it again.
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/operations/requests.hpp>

#include <opc_ui/operations/flow.hpp>
#include <opc_ui/value_entry/entry.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <opc_engine/engine/command.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace opc_ui::operations {

namespace shared = opc_engine::engine::shared;
namespace engine = opc_engine::engine;

namespace {

// The attributes read of a method: Description, Executable, UserExecutable.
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
std::optional<MethodFailed> take_part(const live::EngineView& live, opc_engine::RequestId request,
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
std::optional<MethodFacts> advance(MethodPending& pending, const live::EngineView& live, const NodeKey& key) {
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

MethodFacts start_method_facts(const live::EngineView& live, const NodeKey& key) {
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

void drain_method_requests(OperationState& ops, const live::EngineView& live) {
    for (const NodeKey& key : std::exchange(ops.method_requests, {}))
        ops.method_facts.insert_or_assign(key, start_method_facts(live, key));
}

void advance_method_facts(OperationState& ops, const live::EngineView& live) {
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

namespace {

struct Ending {
    CallOutcome outcome;
    halvex::request::ShowToast notice;
};

std::string status_text(std::uint32_t code) { return opc_core::codec::text::status_code_text(code).str(); }

halvex::request::ShowToast not_called(const CallForm& form, std::string detail) {
    return live::toast(fmt::format("{} was not called", form.label), std::move(detail), tessel_ui::icons::x_circle);
}

// The call went out and its answer did not come back.
halvex::request::ShowToast not_confirmed(const CallForm& form, std::string detail) {
    return live::toast(fmt::format("{} was not confirmed", form.label), std::move(detail), tessel_ui::icons::alert_triangle);
}

CallOutcome failed_outcome(std::string message, std::uint64_t elapsed_ms = 0,
                           std::optional<opc_core::StatusCode> status = std::nullopt) {
    return {{}, {}, std::move(message), status, elapsed_ms};
}

// Whole milliseconds since the send; a clock that went back counts as none.
std::uint64_t elapsed_since(std::chrono::steady_clock::time_point sent_at, std::chrono::steady_clock::time_point now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - sent_at).count();
    return elapsed < 0 ? 0 : static_cast<std::uint64_t>(elapsed);
}

Ending answered(const CallForm& form, const shared::Called& called, std::uint64_t elapsed_ms) {
    CallOutcome outcome{{}, called.outputs, std::nullopt, opc_core::StatusCode{called.status}, elapsed_ms};
    for (const std::uint32_t result : called.input_results) outcome.input_results.push_back({result});
    if (opc_core::is_good(called.status))
        return {std::move(outcome),
                live::toast(fmt::format("{} called", form.label),
                            fmt::format("{} \u00b7 {}", form.connection_name, status_text(called.status)),
                            tessel_ui::icons::check_circle_2)};
    return {std::move(outcome),
            live::toast(fmt::format("{} refused", form.label), status_text(called.status), tessel_ui::icons::x_circle)};
}

std::string may_have_run(std::string_view why) { return fmt::format("{}: the method may or may not have run.", why); }

std::string no_answer_text() {
    return may_have_run(fmt::format("No answer came within {} minutes", call_answer_limit.count()));
}

// How the call in flight ends this frame; none while it goes on waiting.
std::optional<Ending> settle(const NodeKey& key, const CallForm& form, const live::EngineView& live) {
    const CallInFlight& sent = *form.in_flight;
    const std::uint64_t elapsed = elapsed_since(sent.sent_at, live.clock.steady());
    const auto fail = [&](std::string message, std::string detail) {
        return Ending{failed_outcome(std::move(message), elapsed), not_called(form, std::move(detail))};
    };
    const auto unanswered = [&](std::string message) {
        return Ending{failed_outcome(message, elapsed), not_confirmed(form, message)};
    };
    if (!available_conn(live, key.profile)) return unanswered(may_have_run(failure::session_gone));
    const Answer<shared::Called> answer = look_up_answer<shared::Called>(live, sent.request);
    if (std::holds_alternative<NotYet>(answer)) {
        if (live.clock.steady() - sent.sent_at < call_answer_limit) return std::nullopt;
        return unanswered(no_answer_text());
    }
    mark_taken(live, sent.request);
    if (const auto* failed = std::get_if<EngineFailed>(&answer)) {
        if (answer_lost(failed->error))
            return unanswered(may_have_run(fmt::format("No answer came ({})", status_text(*failed->error.status))));
        std::optional<opc_core::StatusCode> status;
        if (failed->error.status) status = opc_core::StatusCode{*failed->error.status};
        return Ending{failed_outcome(failed->error.text, elapsed, status), not_called(form, failed->text())};
    }
    if (const auto* called = std::get_if<shared::Called>(&answer)) return answered(form, *called, elapsed);
    return fail(std::string(failure::something_else), form.connection_name);
}

void finish_dialog_of(OperationState& ops, const NodeKey& key) {
    if (!ops.call_dialog || !ops.call_dialog->open) return;
    if (NodeKey{ops.call_dialog->connection, ops.call_dialog->method} == key)
        ops.call_dialog->phase = WritePhase::Finished;
}

void send_call(OperationState& ops, const NodeKey& key, CallForm& form, const live::EngineView& live) {
    PendingCall call = std::move(*form.pending_call);
    form.pending_call.reset();
    const std::optional<opc_engine::ConnId> conn = available_conn(live, key.profile);
    const auto refuse = [&](std::string message) {
        form.outcome = failed_outcome(std::move(message));
        form.in_flight.reset();
        form.busy = false;
    };
    if (!conn) return refuse(std::string(failure::no_session_to_call));
    auto sent = send_change(live, key.profile, call.consent, [&](opc_engine::RequestId request) {
        return engine::Call{*conn, request, std::move(call.object), key.node, std::move(call.inputs)};
    });
    if (!sent) {
        ops.notices.push_back(not_called(form, sent.error()));
        return refuse(std::move(sent.error()));
    }
    form.in_flight = CallInFlight{*sent, live.clock.steady()};
}

}  // namespace

void send_calls(OperationState& ops, const live::EngineView& live) {
    for (auto& [key, form] : ops.call_forms)
        if (form.pending_call) send_call(ops, key, form, live);
    if (ops.call_dialog && ops.call_dialog->open && ops.call_dialog->phase == WritePhase::Requested)
        ops.call_dialog->phase = WritePhase::Finished;
}

void finish_calls(OperationState& ops, const live::EngineView& live) {
    for (auto& [key, form] : ops.call_forms) {
        if (!form.in_flight) continue;
        std::optional<Ending> ending = settle(key, form, live);
        if (!ending) continue;
        form.in_flight.reset();
        form.busy = false;
        form.outcome = std::move(ending->outcome);
        ops.notices.push_back(std::move(ending->notice));
        finish_dialog_of(ops, key);
    }
}


}  // namespace opc_ui::operations
