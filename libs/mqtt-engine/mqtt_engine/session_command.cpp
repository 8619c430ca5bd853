/*
 * Builds the text by nesting: the overload for a whole command visits its variant and calls the
 * SubRequest and Outgoing overloads for the alternatives that carry one. User strings pass through
 * debug_quoted, protocol values through mqtt_core::debug_text, and optional ids through
 * optional_text. The command is only read.
 */
#include <mqtt_engine/session_command.hpp>

#include <hvx_core/debug_quoted.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace mqtt_engine {
namespace {

using hvx_core::debug_quoted;

std::string bool_text(bool b) { return b ? "true" : "false"; }

// `text` runs only when a value is present: with `number`, 12 becomes Some(12) and an empty
// optional becomes None.
template <class T, class F>
std::string optional_text(const std::optional<T>& v, F text) {
    return v ? fmt::format("Some({})", text(*v)) : std::string("None");
}

// The 64-bit parameter lets one formatter serve both the 32-bit subscription id and the 64-bit
// request ids.
std::string number(std::uint64_t v) { return std::to_string(v); }

}  // namespace

std::string command_text(const SubRequest& r) {
    // Doubled braces are fmt's escape for one literal brace; single ones are argument slots.
    return fmt::format("SubRequest {{ id: {}, filter: {}, opts: {} }}", optional_text(r.id, number),
                       debug_quoted(r.filter), mqtt_core::debug_text(r.opts));
}

std::string command_text(const Outgoing& o) {
    return fmt::format("Outgoing {{ topic: {}, payload: {}, qos: {}, retain: {}, props: {} }}", debug_quoted(o.topic),
                       mqtt_core::debug_text(std::span<const std::uint8_t>(o.payload)), mqtt_core::debug_text(o.qos),
                       bool_text(o.retain), mqtt_core::debug_text(o.props));
}

std::string command_text(const SessionCommand& command) {
    // There is no catch-all lambda, so a new alternative in the variant does not compile until it
    // gets its text here.
    return std::visit(
        hvx_core::overloaded{
            [](const SessionCommand::Subscribe& c) { return fmt::format("Subscribe({})", command_text(c.request)); },
            [](const SessionCommand::Unsubscribe& c) { return fmt::format("Unsubscribe({})", debug_quoted(c.filter)); },
            [](const SessionCommand::Publish& c) {
                return fmt::format("Publish({}, {})", optional_text(c.request, number), command_text(c.outgoing));
            },
            [](const SessionCommand::Rebirth& c) {
                return fmt::format("Rebirth {{ request: {}, group: {}, node: {} }}", optional_text(c.request, number),
                                   debug_quoted(c.group), debug_quoted(c.node));
            },
            [](const SessionCommand::HoldAcks& c) { return fmt::format("HoldAcks({})", bool_text(c.on)); },
            [](const SessionCommand::Disconnect& c) {
                return fmt::format("Disconnect {{ with_will: {} }}", bool_text(c.with_will));
            },
        },
        command.value);
}

}  // namespace mqtt_engine
