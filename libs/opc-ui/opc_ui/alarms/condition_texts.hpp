// The texts of the condition inspector: what state a condition is in, which step it waits for,
// its EventId in hex, and the notes beside and after the Acknowledge and Confirm buttons.
#pragma once

#include <opc_ui/live/alarm_rows.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::alarms {

// Lower-case hex, two digits a byte, no separators; empty for no bytes.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

}  // namespace opc_ui::alarms

namespace opc_ui::alarms {

// What the user can do next with a condition. Acknowledge is offered whenever AckedState is not
// true, also when the server does not report it; Confirm only once acknowledged and unconfirmed.
enum class AckStep : std::uint8_t { Acknowledge, Confirm, Done };

AckStep ack_step(const live::ConditionRow& row);

// The two-state field at 12.5 px monospace: "Active /Id true" (the word in the keyword colour),
// "Inactive /Id false", or "not reported", all else muted.
tessel_ui::TextJob state_text(live::TriState value, std::string_view true_text, std::string_view false_text,
                              const tessel_ui::theme::Colours& colours);

// " by {user}", or nothing when no user is known.
std::string by_user(const live::ConditionRow& row);
// "Acknowledged by op1. Stays retained while active." and the like, once nothing is left to do.
std::string done_text(const live::ConditionRow& row);
// "Acknowledge i=9111 · EventId 0a1b2c3d…": at most 8 hex digits of the EventId.
std::string ack_note(std::string_view label, std::string_view method, std::span<const std::uint8_t> event_id);

}  // namespace opc_ui::alarms
