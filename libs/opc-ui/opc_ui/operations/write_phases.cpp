// The write phase of the operation pass: sends the open dialog's requested write and ends it with
// its outcome when the answer comes, when its session goes away, or when no answer comes in time.
#include <opc_ui/operations/requests.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/operations/write_outcome.hpp>

#include <opc_ui/views/texts.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace opc_ui::operations {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;

namespace {

ResultLine plain_line(std::string text, LineTone tone) { return ResultLine{{{SpanStyle::Plain, std::move(text)}}, tone}; }

void refuse(WriteDialogState& d, std::string text) {
    d.phase = WritePhase::Finished;
    d.result_lines = {plain_line(std::move(text), LineTone::Failure)};
}

void send_write(WriteDialogState& d, const live::LiveLink& live) {
    if (!d.value) {
        d.phase = WritePhase::Editing;
        return;
    }
    const auto conn = available_conn(live, d.connection);
    if (!conn) return refuse(d, std::string(failure::no_session_to_write));
    auto sent = send_change(live, d.connection, d.consent, [&](opc_engine::RequestId request) {
        return engine::Write{*conn, request, d.node, *d.value, d.index_range, d.read_back};
    });
    if (!sent) return refuse(d, std::move(sent.error()));
    d.request = *sent;
    d.sent_at = live.clock.steady();
    d.phase = WritePhase::Sent;
    d.result_lines = {plain_line(fmt::format("Write to {}…", d.node_label), LineTone::Neutral)};
}

void file_record(OperationState& ops, const std::string& key, WriteRecord record) {
    std::vector<WriteRecord>& history = ops.write_history[key];
    if (history.size() >= write_history_bound) history.erase(history.begin(), history.end() - (write_history_bound - 1));
    history.push_back(std::move(record));
}

void finish(OperationState& ops, const live::LiveLink& live, WriteOutcome outcome) {
    WriteDialogState& d = *ops.write_dialog;
    d.sent_at.reset();
    d.phase = WritePhase::Finished;
    d.result_lines = std::move(outcome.lines);
    outcome.record.time_ms = std::max<std::int64_t>(0, live.clock.wall());
    file_record(ops, d.history_key, std::move(outcome.record));
    ops.notices.push_back(std::move(outcome.notice));
    if (ops.close_after_write || d.close_when_done) ops.write_dialog.reset();
}

void finish_write(OperationState& ops, const live::LiveLink& live) {
    const WriteDialogState& d = *ops.write_dialog;
    if (!available_conn(live, d.connection)) return finish(ops, live, unanswered_outcome(d, std::string(failure::session_gone)));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(live.clock.steady() - *d.sent_at);
    const Answer<shared::Written> answer = d.request ? look_up_answer<shared::Written>(live, *d.request) : NotYet{};
    if (std::holds_alternative<NotYet>(answer)) {
        const std::chrono::milliseconds limit = write_answer_limit(live, d.connection);
        if (elapsed < limit) return;
        return finish(ops, live,
                      unanswered_outcome(d, fmt::format("No answer came within {}: the node was written or not, this "
                                                        "cannot say.",
                                                        views::format_ms(static_cast<std::uint32_t>(limit.count())))));
    }
    mark_taken(live, *d.request);
    if (const auto* written = std::get_if<shared::Written>(&answer))
        return finish(ops, live, written_outcome(d, *written, std::max<std::int64_t>(0, elapsed.count())));
    if (const auto* failed = std::get_if<EngineFailed>(&answer)) return finish(ops, live, engine_error_outcome(d, failed->error));
    finish(ops, live, other_answer_outcome(d));
}

}  // namespace

void step_write_dialog(OperationState& ops, const live::LiveLink& live) {
    if (!ops.write_dialog) return;
    if (ops.write_dialog->phase == WritePhase::Requested) return send_write(*ops.write_dialog, live);
    if (ops.write_dialog->sent_at) finish_write(ops, live);
}

}  // namespace opc_ui::operations
