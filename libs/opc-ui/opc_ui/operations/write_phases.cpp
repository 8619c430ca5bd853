// The write phase of the operation pass: sends the open dialog's requested write and ends it with
// its outcome when the answer comes, when its session goes away, or when no answer comes in time.
// The outcome is shown three ways: the dialog's result lines, a notice and a record for the write
// history, made from the engine's answer or from the reason the write ended without one.
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/operations/requests.hpp>

#include <opc_ui/operations/flow.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace opc_ui::operations {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
namespace icons = tessel_ui::icons;
using opc_core::codec::text::status_code_text;

namespace {

ResultLine plain_line(std::string text, LineTone tone) { return ResultLine{{{SpanStyle::Plain, std::move(text)}}, tone}; }

// Ends a write that was never sent: the reason stays in the dialog, and no history record or
// notice is made. `sent_at` is left unset, so later passes do not look for an answer.
void refuse(WriteDialogState& d, std::string text) {
    d.phase = WritePhase::Finished;
    d.result_lines = {plain_line(std::move(text), LineTone::Failure)};
}

// Moves a requested write to Sent, or ends it with a refusal. The value and the connection are
// checked first because the command builder dereferences both.
void send_write(WriteDialogState& d, const live::EngineView& live) {
    // Without a parsed value there is nothing to send, so the dialog goes back to editing without
    // an error line.
    if (!d.value) {
        d.phase = WritePhase::Editing;
        return;
    }
    const auto conn = available_conn(live, d.connection);
    if (!conn) return refuse(d, std::string(failure::no_session_to_write));
    // The builder runs only after the guard has allowed the change and an engine was found, so a
    // refused write uses up no request id.
    auto sent = send_change(live, d.connection, d.consent, [&](opc_engine::RequestId request) {
        return engine::Write{*conn, request, d.node, *d.value, d.index_range, d.read_back};
    });
    if (!sent) return refuse(d, std::move(sent.error()));
    d.request = *sent;
    // Starts the wait. The presence of this time is also what makes the following passes look for
    // the answer.
    d.sent_at = live.clock.steady();
    d.phase = WritePhase::Sent;
    d.result_lines = {plain_line(fmt::format("Write to {}…", d.node_label), LineTone::Neutral)};
}

void file_record(OperationState& ops, const std::string& key, WriteRecord record) {
    std::vector<WriteRecord>& history = ops.write_history[key];
    // Makes room before adding, so the history never exceeds its bound: with 200 records the
    // oldest one goes, 199 stay and the new one makes 200 again.
    if (history.size() >= write_history_bound) history.erase(history.begin(), history.end() - (write_history_bound - 1));
    history.push_back(std::move(record));
}

// The common end of every write that was sent. The outcome is taken by value because it is built
// from the dialog, which this function changes and may destroy.
void finish(OperationState& ops, const live::EngineView& live, WriteOutcome outcome) {
    WriteDialogState& d = *ops.write_dialog;
    // Cleared so that the next pass does not finish the same write a second time.
    d.sent_at.reset();
    d.phase = WritePhase::Finished;
    d.result_lines = std::move(outcome.lines);
    // The outcome builders leave the time unset; it is filled in here from the wall clock, with a
    // time before 1970 raised to 0.
    outcome.record.time_ms = std::max<std::int64_t>(0, live.clock.wall());
    file_record(ops, d.history_key, std::move(outcome.record));
    ops.notices.push_back(std::move(outcome.notice));
    // Must stay the last step: the reset destroys the dialog that `d` refers to. The record and
    // the notice outlive it.
    if (ops.close_after_write || d.close_when_done) ops.write_dialog.reset();
}

// Runs in each pass while a write is in flight, and either returns to wait on or finishes it.
// Requires an open dialog with `sent_at` set.
void finish_write(OperationState& ops, const live::EngineView& live) {
    const WriteDialogState& d = *ops.write_dialog;
    // The session is checked before the answer, so a write whose session has gone ends as not
    // confirmed without a lookup.
    if (!available_conn(live, d.connection)) return finish(ops, live, unanswered_outcome(d, std::string(failure::session_gone)));
    // Measured on the steady clock, so a change of the system time neither ends the wait early nor
    // prolongs it.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(live.clock.steady() - *d.sent_at);
    const Answer<shared::Written> answer = d.request ? look_up_answer<shared::Written>(live, *d.request) : NotYet{};
    // The limit matters only while no answer is there: an answer found in this pass is used even
    // when it came after the limit.
    if (std::holds_alternative<NotYet>(answer)) {
        const std::chrono::milliseconds limit = write_answer_limit(live, d.connection);
        if (elapsed < limit) return;
        return finish(ops, live,
                      unanswered_outcome(d, fmt::format("No answer came within {}: the node was written or not, this "
                                                        "cannot say.",
                                                        views::format_ms(static_cast<std::uint32_t>(limit.count())))));
    }
    // Reached only with an answer, which is looked up only for a present request id, so the
    // dereference holds. It also has to come before `finish`, which may destroy the dialog holding
    // the id.
    mark_taken(live, *d.request);
    if (const auto* written = std::get_if<shared::Written>(&answer))
        return finish(ops, live, written_outcome(d, *written, std::max<std::int64_t>(0, elapsed.count())));
    if (const auto* failed = std::get_if<EngineFailed>(&answer)) return finish(ops, live, engine_error_outcome(d, failed->error));
    finish(ops, live, other_answer_outcome(d));
}

}  // namespace

void step_write_dialog(OperationState& ops, const live::EngineView& live) {
    if (!ops.write_dialog) return;
    // Sending returns at once, so the answer is looked up in the next pass at the earliest.
    if (ops.write_dialog->phase == WritePhase::Requested) return send_write(*ops.write_dialog, live);
    // Tests the send time rather than the phase; a refused write is Finished without ever having
    // had one.
    if (ops.write_dialog->sent_at) finish_write(ops, live);
}

// --- The outcome of a finished write

namespace {

// Padded to eight digits, so status 0 shows as 0x00000000.
std::string hex(std::uint32_t status) { return fmt::format("0x{:08X}", status); }
// Brings its own leading space, so a value without a unit is not followed by a stray one: "bar"
// gives " bar", an empty unit gives nothing.
std::string unit_suffix(const WriteDialogState& d) { return d.unit.empty() ? std::string() : " " + d.unit; }

// Copies from the dialog what the history must still know once the dialog is gone. `time_ms` keeps
// its default of 0 until `finish` sets it.
WriteRecord record(const WriteDialogState& d, std::string read_back_text, std::optional<std::string> error,
                   std::optional<std::uint32_t> status) {
    WriteRecord r;
    r.node_label = d.node_label;
    r.current_value_text = d.current_value_text;
    r.input = std::string(hvx_core::unicode::trim(d.input));
    r.read_back_text = std::move(read_back_text);
    r.error = std::move(error);
    if (status) r.status = opc_core::StatusCode{*status};
    r.node = d.node;
    return r;
}

// Exactly 0 is a success; any other Good code is a warning, because the server accepted the write
// but had something to add, and the rest are failures. The description is appended for nonzero
// codes that have one.
ResultLine response_line(std::uint32_t status, std::int64_t elapsed_ms) {
    ResultLine line{{{SpanStyle::Plain, "WriteResponse "},
                     {SpanStyle::Value, status_code_text(status).str()},
                     {SpanStyle::Plain, " "},
                     {SpanStyle::Code, hex(status)},
                     {SpanStyle::Plain, fmt::format(" · {} ms", elapsed_ms)}},
                    status == 0 ? LineTone::Success : opc_core::is_good(status) ? LineTone::Warning : LineTone::Failure};
    if (status != 0)
        if (const auto description = opc_core::codec::text::status_description(status))
            line.spans.push_back({SpanStyle::Plain, fmt::format(": {}", *description)});
    return line;
}

// How the value read back compares with the write. It is worked out once, and the dialog line, the
// notice and the record's text all follow from it.
enum class Verdict { NotRead, NoValue, Refused, Matches, Diverges };

// The status comes first: a refused write is reported as refused whatever the node holds now.
Verdict verdict(const WriteDialogState& d, const shared::Written& w) {
    // The two presence checks come first because the later cases, here and in the callers,
    // dereference the read-back and its value.
    if (!d.read_back || !w.read_back) return Verdict::NotRead;
    if (!w.read_back->value) return Verdict::NoValue;
    if (!opc_core::is_good(w.status)) return Verdict::Refused;
    if (d.value && values_match(*d.value, *w.read_back->value)) return Verdict::Matches;
    return Verdict::Diverges;
}

// `back` is the value already formatted as text; NotRead and NoValue do not use it.
ResultLine read_back_line(const WriteDialogState& d, const shared::Written& w, Verdict v, const std::string& back) {
    const ResultSpan read_back{SpanStyle::Plain, "Read back "};
    switch (v) {
    case Verdict::NotRead:
        return {{{SpanStyle::Code, "Read back is off for this connection: the value was not read again."}}, LineTone::Neutral};
    case Verdict::NoValue: {
        // A read-back without a value may still carry a status, which is then named as the reason.
        const auto status = w.read_back->status ? std::optional{opc_core::StatusCode{*w.read_back->status}} : std::nullopt;
        return {{{SpanStyle::Plain, fmt::format("The read back failed{}: the node was written or not, this cannot say.",
                                                views::status_suffix(status))}},
                LineTone::Warning};
    }
    case Verdict::Matches:
        return {{read_back, {SpanStyle::Value, back}, {SpanStyle::Plain, fmt::format("{} · matches", unit_suffix(d))}},
                LineTone::Success};
    case Verdict::Refused:
        return {{read_back,
                 {SpanStyle::Value, back},
                 {SpanStyle::Plain, fmt::format("{} · the write was refused, the node is as it was.", unit_suffix(d))}},
                LineTone::Warning};
    // Diverges is built after the switch, so the function returns a line on every path.
    case Verdict::Diverges: break;
    }
    return {{read_back,
             {SpanStyle::Value, back},
             {SpanStyle::Plain, fmt::format("{} · ", unit_suffix(d))},
             {SpanStyle::Verdict, "diverges"},
             {SpanStyle::Plain, fmt::format(": the server did not keep the value that was written ({}).",
                                            hvx_core::unicode::trim(d.input))}},
            LineTone::Warning};
}

// The write's own status decides first, so a refused write is announced as not written whatever
// was read back.
halvex::request::ShowToast written_notice(const WriteDialogState& d, std::uint32_t status, Verdict v, const std::string& back) {
    std::string detail = fmt::format("{} · {}", d.connection_name, status_code_text(status).view());
    if (!opc_core::is_good(status))
        return live::toast(fmt::format("{} was not written", d.node_label), std::move(detail), icons::x_circle);
    if (v == Verdict::NotRead)
        return live::toast(fmt::format("{} written", d.node_label), std::move(detail), icons::check_circle_2);
    if (v == Verdict::Matches)
        return live::toast(fmt::format("{} written and verified", d.node_label), std::move(detail), icons::check_circle_2);
    // Left for Diverges and NoValue, since Refused has already returned above; for NoValue the
    // title ends in "read back as no value".
    return live::toast(fmt::format("{} written, read back as {}", d.node_label, back), std::move(detail),
                       icons::alert_triangle);
}

}  // namespace

bool values_match(const opc_core::Value& written, const opc_core::Value& read_back) {
    if (written == read_back) return true;
    // Servers may return a number in another type than the one written, which exact equality would
    // count as a difference.
    if (written.scalar() && read_back.scalar()) return value_entry::numerically_equal(*written.scalar(), *read_back.scalar());
    const opc_core::VariantArray* a = written.array();
    const opc_core::VariantArray* b = read_back.array();
    // Also the end for a scalar against an array, which never match.
    if (!a || !b) return false;
    // An array whose element list is absent matches only another such array, not one with an empty
    // list.
    if (!a->values || !b->values) return !a->values && !b->values;
    // The sizes must agree before the loop, which indexes both lists by the same position.
    if (a->values->size() != b->values->size()) return false;
    for (std::size_t i = 0; i < a->values->size(); ++i)
        if (!value_entry::numerically_equal((*a->values)[i], (*b->values)[i])) return false;
    return true;
}

WriteOutcome written_outcome(const WriteDialogState& d, const shared::Written& w, std::int64_t elapsed_ms) {
    const Verdict v = verdict(d, w);
    std::string back;
    // `back` stays empty for NotRead; in the remaining cases the verdict guarantees a value to
    // format.
    if (v == Verdict::NoValue) back = "no value";
    else if (v != Verdict::NotRead) back = views::message_value_text(*w.read_back->value, d.decimals);
    return WriteOutcome{{response_line(w.status, elapsed_ms), read_back_line(d, w, v, back)},
                        written_notice(d, w.status, v, back),
                        record(d, back, std::nullopt, w.status)};
}

WriteOutcome engine_error_outcome(const WriteDialogState& d, const shared::EngineError& error) {
    // A lost answer is not a failed write, as the server may have carried it out. The status is
    // read unchecked here, so `answer_lost` must hold only for errors that carry one.
    if (answer_lost(error))
        return unanswered_outcome(d, fmt::format("No answer came ({}): the node was written or not, this cannot say.",
                                                 status_code_text(*error.status).view()));
    ResultLine line{{{SpanStyle::Plain, "The write did not go through: "}}, LineTone::Failure};
    std::string detail;
    // With a status, the dialog and the notice show its code in place of the engine's text; the
    // record below keeps both.
    if (error.status) {
        line.spans.push_back({SpanStyle::Value, status_code_text(*error.status).str()});
        line.spans.push_back({SpanStyle::Plain, " "});
        line.spans.push_back({SpanStyle::Code, hex(*error.status)});
        detail = fmt::format("{} · {}", d.connection_name, status_code_text(*error.status).view());
    } else {
        line.spans.push_back({SpanStyle::Plain, error.text});
        detail = fmt::format("{} · {}", d.connection_name, error.text);
    }
    return WriteOutcome{{std::move(line)},
                        live::toast(fmt::format("{} was not written", d.node_label), std::move(detail), icons::x_circle),
                        record(d, "", error.text, error.status)};
}

// For an answer that is neither a write result nor an engine error. The dialog and the history get
// different texts, and the record has no status.
WriteOutcome other_answer_outcome(const WriteDialogState& d) {
    return WriteOutcome{{{{{SpanStyle::Plain, std::string(failure::something_else)}}, LineTone::Failure}},
                        live::toast(fmt::format("{} was not written", d.node_label), d.connection_name, icons::x_circle),
                        record(d, "", std::string(failure::unexpected_answer), std::nullopt)};
}

// The reason goes unchanged into the dialog line, the notice and the record. The title says "not
// confirmed" rather than "not written", and the record carries no status because none was
// received.
WriteOutcome unanswered_outcome(const WriteDialogState& d, std::string reason) {
    return WriteOutcome{{{{{SpanStyle::Plain, reason}}, LineTone::Failure}},
                        live::toast(fmt::format("{} was not confirmed", d.node_label),
                                    fmt::format("{} · {}", d.connection_name, reason), icons::alert_triangle),
                        record(d, "", reason, std::nullopt)};
}


}  // namespace opc_ui::operations
