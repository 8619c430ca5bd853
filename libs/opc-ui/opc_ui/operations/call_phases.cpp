// The method calls of the operation pass: each call form's pending call is sent (asking the
// connection's write guard once more), and each call in flight ends with its outcome and a notice.
// A call never stays busy for good: a connection that leaves the live state ends it with "The
// session is gone", and an answer that never comes ends it after `call_answer_limit`. A call that
// may have reached the server without its answer coming back is not reported as not called: it
// may or may not have run, and the user is told so before calling it again.
#include <opc_ui/operations/requests.hpp>
#include <opc_ui/operations/flow.hpp>

#include <opc_engine/engine/command.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <chrono>
#include <string_view>
#include <utility>

namespace opc_ui::operations {

namespace shared = opc_engine::engine::shared;
namespace engine = opc_engine::engine;

namespace {

struct Ending {
    CallOutcome outcome;
    OperationNotice notice;
};

std::string status_text(std::uint32_t code) { return opc_core::codec::text::status_code_text(code).str(); }

OperationNotice not_called(const CallForm& form, std::string detail) {
    return {fmt::format("{} was not called", form.label), std::move(detail), std::string(tessel_ui::icons::x_circle),
            true};
}

// The call went out and its answer did not come back.
OperationNotice not_confirmed(const CallForm& form, std::string detail) {
    return {fmt::format("{} was not confirmed", form.label), std::move(detail),
            std::string(tessel_ui::icons::alert_triangle), true};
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
                {fmt::format("{} called", form.label),
                 fmt::format("{} \u00b7 {}", form.connection_name, status_text(called.status)),
                 std::string(tessel_ui::icons::check_circle_2), false}};
    return {std::move(outcome), {fmt::format("{} refused", form.label), status_text(called.status),
                                 std::string(tessel_ui::icons::x_circle), true}};
}

std::string may_have_run(std::string_view why) { return fmt::format("{}: the method may or may not have run.", why); }

std::string no_answer_text() {
    return may_have_run(fmt::format("No answer came within {} minutes", call_answer_limit.count()));
}

// How the call in flight ends this frame; none while it goes on waiting.
std::optional<Ending> settle(const NodeKey& key, const CallForm& form, const live::LiveLink& live) {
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

void send_call(OperationState& ops, const NodeKey& key, CallForm& form, const live::LiveLink& live) {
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

void send_calls(OperationState& ops, const live::LiveLink& live) {
    for (auto& [key, form] : ops.call_forms)
        if (form.pending_call) send_call(ops, key, form, live);
    if (ops.call_dialog && ops.call_dialog->open && ops.call_dialog->phase == WritePhase::Requested)
        ops.call_dialog->phase = WritePhase::Finished;
}

void finish_calls(OperationState& ops, const live::LiveLink& live) {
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
