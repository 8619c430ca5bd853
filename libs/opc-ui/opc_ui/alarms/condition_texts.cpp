/*
 * Turns a condition's state into the strings and coloured text job shown in the inspector. Each
 * function works from its arguments alone and keeps no state, so they can be called in any order.
 * The three-valued fields drive the choices, with "not reported" kept apart from false where that
 * changes the answer.
 */
#include <opc_ui/alarms/condition_texts.hpp>

#include <hvx_core/hex_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace opc_ui::alarms {

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string out = hvx_core::hex::spaced(bytes, "");
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::ranges::transform(out, out.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return out;
}

}  // namespace opc_ui::alarms

namespace opc_ui::alarms {
namespace {

using live::TriState;
using tessel_ui::TextFormat;

constexpr tessel_ui::FontId condition_value_font = tessel_ui::FontId::monospace(12.5f);
constexpr std::size_t note_digits = 8;

}  // namespace

AckStep ack_step(const live::ConditionRow& row) {
    if (row.acked != TriState::True) return AckStep::Acknowledge;
    // Only an explicit false asks for Confirm. A ConfirmedState the server does not report counts
    // as Done, since nothing shows that a confirm is awaited.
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
    return row.client_user_id.empty() ? std::string() : fmt::format(" by {}", row.client_user_id);
}

std::string done_text(const live::ConditionRow& row) {
    return fmt::format("Acknowledged{}. {}", by_user(row),
                       row.active == TriState::True ? "Stays retained while active." : "Confirmed: it leaves the table.");
}

std::string ack_note(std::string_view label, std::string_view method, std::span<const std::uint8_t> event_id) {
    std::string id = hex_bytes(event_id);
    // Hex digits are one byte each, so the cut cannot split a character. Four bytes give 8 digits
    // and stay whole; five give 10, cut to the first 8 plus the ellipsis.
    if (id.size() > note_digits) id = id.substr(0, note_digits) + "\u2026";
    return fmt::format("{} {} · EventId {}", label, method, id);
}

}  // namespace opc_ui::alarms
