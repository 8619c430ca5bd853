/*
 * Draws the condition inspector for one alarm row and turns a press on its button into one queued
 * request. condition_details is the entry: it draws the message, the fields, the limit and the
 * step section from top to bottom, reading them through in.row, which must point to a row.
 * ack_step decides from the row's states which step is shown, and action_frame hands a press to
 * condition_request and queue_condition_method. The comment text belongs to the caller and lives
 * between frames; nothing here keeps state.
 */
#include <opc_ui/alarms/page.hpp>

#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/alarms/grids.hpp>
#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace opc_ui::alarms {

void lead_paragraph(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour) {
    views::inset(ui, {12, 12, 10, 8}, [&](tessel_ui::Ui& inner) {
        tessel_ui::widgets::paragraph(inner, text, tessel_ui::FontId::proportional(13), colour);
    });
}

namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using live::TriState;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr FontId value_font = FontId::monospace(12.5f);
constexpr FontId note_font = FontId::monospace(11);
constexpr float note_gap = 8;
constexpr float note_min_width = 40;
constexpr float foot_gap = 12;

TextJob value_job(std::string_view text, tessel_ui::Colour colour, std::string_view note = {},
                  tessel_ui::Colour note_colour = {}) {
    TextJob job;
    job.append(text, 0, TextFormat::simple(value_font, colour));
    if (!note.empty()) job.append(note, 0, TextFormat::simple(value_font, note_colour));
    return job;
}

// Two runs, so that only the number takes the severity colour: 700 reads "700 1–1000", with the
// range muted.
TextJob severity_job(std::uint16_t severity, const tessel_ui::theme::Colours& c) {
    TextJob job;
    job.append(fmt::format("{}", severity), 0,
               TextFormat::simple(FontId{12.5f, FontFamily::MonoMedium}, severity_colour(severity, c)));
    job.append(" 1\u20131000", 0, TextFormat::simple(value_font, c.text_muted));
    return job;
}

// field_rows calls this when a comment or a user is known, so "none" appears only beside a user:
// an empty comment from op1 reads "none · op1".
TextJob comment_job(const live::ConditionRow& row, const tessel_ui::theme::Colours& c) {
    TextJob job;
    const TextFormat small_muted = TextFormat::simple(FontId::proportional(11), c.text_muted);
    if (!row.comment.empty())
        job.append(fmt::format("\"{}\"", row.comment), 0, TextFormat::simple(FontId::proportional(12), c.text));
    else
        job.append("none", 0, small_muted);
    if (!row.client_user_id.empty()) job.append(fmt::format(" · {}", row.client_user_id), 0, small_muted);
    return job;
}

void field_rows(Ui& ui, const ConditionDetails& in) {
    const auto& c = ui.colours();
    const live::ConditionRow& row = *in.row;
    views::captioned_rule(ui, "ConditionId", value_job(in.condition_id_text, c.text), c);
    views::captioned_rule(ui, "EventId", value_job(hex_bytes(row.event_id), c.text, " ByteString", c.text_muted), c);
    views::captioned_rule(ui, "Severity", severity_job(row.severity, c), c);
    views::captioned_rule(ui, "ActiveState", state_text(row.active, "Active", "Inactive", c), c);
    views::captioned_rule(ui, "AckedState", state_text(row.acked, "Acknowledged", "Unacknowledged", c), c);
    views::captioned_rule(ui, "ConfirmedState", state_text(row.confirmed, "Confirmed", "Unconfirmed", c), c);
    views::captioned_rule(ui, "Retain", value_job("true", c.text), c);
    views::captioned_rule(ui, "Time", value_job(views::format_date_time(row.time_ms), c.text), c);
    if (!row.comment.empty() || !row.client_user_id.empty()) views::captioned_rule(ui, "Comment", comment_job(row, c), c);
}

void limit_section(Ui& ui, const live::ConditionRow& row) {
    // The high limit decides over the whole section: a row with an input node but no high limit
    // shows neither. A limit of 85 is written "85.00".
    if (!row.high_limit) return;
    const auto& c = ui.colours();
    widgets::section_header(ui, "Limit", std::nullopt, false);
    if (row.input_node) views::captioned_rule(ui, "InputNode", value_job(*row.input_node, c.text), c);
    views::captioned_rule(ui, "HighLimit", value_job(fmt::format("{:.2f}", *row.high_limit), c.code_function), c);
}

void hint(Ui& ui, std::string_view icon, std::string_view text) {
    const std::array segments{views::HintSegment{text, false}};
    views::hint_line(ui, icon, segments, false, ui.colours());
}

// Everything that differs between the two steps, kept together so that the note, the button and
// the queued request agree. The views must refer to text that outlives the frame's use of them, as
// the literals here do.
struct StepButton {
    std::string_view glyph;
    std::string_view label;
    std::string_view method;
    action::AlarmRequest::Method kind;
};

StepButton step_button(AckStep step) {
    if (step == AckStep::Confirm) return {icons::check_check, "Confirm", "i=9113", action::AlarmRequest::Method::Confirm};
    return {icons::check, "Acknowledge", "i=9111", action::AlarmRequest::Method::Acknowledge};
}

// The note and the button on one row; true when the button was pressed in this frame.
bool ack_row(Ui& ui, const StepButton& step, std::span<const std::uint8_t> event_id) {
    widgets::ButtonSpec spec;
    spec.icon = step.glyph;
    spec.label = step.label;
    spec.kind = widgets::ButtonKind::Primary;
    spec.small = true;
    // The button is measured with the same spec it is drawn with below, so any change to the spec
    // has to come before this line.
    const float button_width = widgets::button_width(ui, spec);
    // The note gets what the button and the gap leave: 300 available with a button of 100 gives
    // 300 - 100 - 8 = 192. In a narrow panel the difference can fall below zero, and the minimum
    // of 40 keeps the width positive.
    const float note_width = std::max(ui.available_width() - button_width - note_gap, note_min_width);
    bool pressed = false;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({note_gap, 0});
        const auto note = widgets::one_line(row.fonts(), ack_note(step.label, step.method, event_id), note_font,
                                            row.colours().text_muted, note_width);
        // Reserves the full note_width, not the width of the text, so the button's place does not
        // shift with the length of the note.
        const tessel_ui::Response area = row.allocate({note_width, note->size.y}, tessel_ui::Sense::Hover, "ack-note");
        row.painter().galley(area.rect.min, *note, row.colours().text_muted);
        pressed = widgets::button(row, spec).clicked_or_activated();
    });
    return pressed;
}

void action_frame(Ui& ui, const ConditionDetails& in, AckStep step, std::string& comment, std::vector<action::UiAction>& actions) {
    const live::ConditionRow& row = *in.row;
    views::inset(ui, {12, 12, 8, 6}, [&](Ui& frame) {
        frame.set_spacing({0, 6});
        if (step == AckStep::Confirm)
            hint(frame, icons::check, fmt::format("Acknowledged{}. Confirm to clear it.", by_user(row)));
        widgets::text_input(frame, comment, "Comment (optional)", false, std::numeric_limits<float>::infinity(), false, false);
        const StepButton button = step_button(step);
        if (!ack_row(frame, button, row.event_id)) return;
        // condition_request copies the row's fields and the trimmed comment into the request, so
        // clearing the comment afterwards cannot change what was queued. Clearing first would send
        // an empty comment.
        queue_condition_method(actions, condition_request(row, in.connection.id, comment, button.kind));
        comment.clear();
    });
}

void step_section(Ui& ui, const ConditionDetails& in, std::string& comment, std::vector<action::UiAction>& actions) {
    const AckStep step = ack_step(*in.row);
    widgets::section_header(ui, step == AckStep::Confirm ? "Confirm" : "Acknowledge", std::nullopt, false);
    // The order picks the one hint when several apply: a read-only connection without a session is
    // told it is read-only, and a finished condition is told so only where a request could have
    // been sent. Past these three returns the step is Acknowledge or Confirm.
    if (in.connection.read_only) return hint(ui, icons::eye, "Read-only connection.");
    if (in.connection.no_session) return hint(ui, icons::info, "Not connected: nothing can be sent.");
    if (step == AckStep::Done) return hint(ui, icons::check_check, done_text(*in.row));
    action_frame(ui, in, step, comment, actions);
}

void event_id_hint(Ui& ui) {
    const std::array segments{
        views::HintSegment{"Acknowledge sends the condition's latest EventId. If the alarm changed state since, the server answers ",
                    false},
        views::HintSegment{"Bad_EventIdUnknown", true}, views::HintSegment{" and the row refreshes before you try again.", false}};
    views::hint_line(ui, icons::info, segments, false, ui.colours());
}

}  // namespace

void condition_details(Ui& ui, const ConditionDetails& in, std::string& comment, std::vector<action::UiAction>& actions) {
    ui.set_spacing({0, 0});
    ui.add_space(4);
    lead_paragraph(ui, in.row->message, ui.colours().text);
    field_rows(ui, in);
    limit_section(ui, *in.row);
    step_section(ui, in, comment, actions);
    event_id_hint(ui);
    ui.add_space(16);
}

void inspector_foot(Ui& ui, std::string_view left, std::string_view right) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({foot_gap, 0});
        widgets::paint_text(row, left, FontId::proportional(11), c.text_muted);
        row.right_to_left([&](Ui& end) { widgets::paint_text(end, right, FontId::monospace(11), c.text_muted); });
    });
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string out = hvx_core::hex::spaced(bytes, "");
    // tolower is defined only for unsigned char values and EOF, hence the parameter type; a plain
    // char may be negative. The digits 0 to 9 pass unchanged.
    std::ranges::transform(out, out.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return out;
}

namespace {

// The same size as value_font, so that the state rows match the other field rows.
constexpr tessel_ui::FontId condition_value_font = tessel_ui::FontId::monospace(12.5f);
// Counted in hex digits, two to a byte, so 8 shows the first four bytes.
constexpr std::size_t note_digits = 8;

}  // namespace

AckStep ack_step(const live::ConditionRow& row) {
    // The test is against True because TriState has three values: a NotReported AckedState leads
    // to Acknowledge, whatever ConfirmedState says.
    if (row.acked != TriState::True) return AckStep::Acknowledge;
    // Here NotReported goes the other way: once acknowledged, ConfirmedState False gives Confirm,
    // while True or NotReported gives Done. A condition that does not report the state is
    // therefore not offered a Confirm.
    return row.confirmed == TriState::False ? AckStep::Confirm : AckStep::Done;
}

tessel_ui::TextJob state_text(TriState value, std::string_view true_text, std::string_view false_text,
                              const tessel_ui::theme::Colours& colours) {
    const TextFormat muted = TextFormat::simple(condition_value_font, colours.text_muted);
    tessel_ui::TextJob job;
    switch (value) {
    case TriState::NotReported: job.append("not reported", 0, muted); break;
    case TriState::False:
        job.append(false_text, 0, muted);
        job.append(" /Id false", 0, muted);
        break;
    case TriState::True:
        job.append(true_text, 0, TextFormat::simple(condition_value_font, colours.code_keyword));
        job.append(" /Id true", 0, muted);
        break;
    }
    return job;
}

std::string by_user(const live::ConditionRow& row) {
    // The leading space belongs to the result, so callers write "Acknowledged{}" without one and
    // get "Acknowledged." or "Acknowledged by op1.".
    return row.client_user_id.empty() ? std::string() : fmt::format(" by {}", row.client_user_id);
}

std::string done_text(const live::ConditionRow& row) {
    return fmt::format("Acknowledged{}. {}", by_user(row),
                       row.active == TriState::True ? "Stays retained while active." : "Confirmed: it leaves the table.");
}

std::string ack_note(std::string_view label, std::string_view method, std::span<const std::uint8_t> event_id) {
    std::string id = hex_bytes(event_id);
    // Exactly 8 digits are shown whole; a five-byte id such as 0a1b2c3d4e becomes "0a1b2c3d…".
    // Cutting by char cannot split a character, since each hex digit is one byte.
    if (id.size() > note_digits) id = id.substr(0, note_digits) + "\u2026";
    return fmt::format("{} {} · EventId {}", label, method, id);
}

}  // namespace opc_ui::alarms
