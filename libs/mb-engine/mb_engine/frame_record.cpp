/*
 * Turns outcomes, decoded replies and link errors into text for logs and messages. Each variant is
 * printed by a visitor with one overload per alternative and no catch-all, so a new alternative
 * without a text fails to compile. Nothing here keeps state. Exception codes have two namings:
 * outcome_text goes through exception_display_name, while reply_debug_text uses the variant names.
 */
#include <mb_engine/frame_record.hpp>

#include <fmt/format.h>

namespace mb_engine {
namespace {

using mb_core::pdu::ExceptionCode;
using mb_core::pdu::Response;

// The variant names of the exception codes, as the printed form of a reply shows them.
std::string exception_code_debug(ExceptionCode code) {
    switch (code) {
        case ExceptionCode::IllegalFunction: return "IllegalFunction";
        case ExceptionCode::IllegalDataAddress: return "IllegalDataAddress";
        case ExceptionCode::IllegalDataValue: return "IllegalDataValue";
        case ExceptionCode::ServerDeviceFailure: return "ServerDeviceFailure";
        case ExceptionCode::Acknowledge: return "Acknowledge";
        case ExceptionCode::ServerDeviceBusy: return "ServerDeviceBusy";
        case ExceptionCode::MemoryParityError: return "MemoryParityError";
        case ExceptionCode::GatewayPathUnavailable: return "GatewayPathUnavailable";
        case ExceptionCode::GatewayTargetFailed: return "GatewayTargetFailed";
    }
    // The enum can hold a byte that has no enumerator; such a code leaves the switch and prints as
    // its number, so 7 gives "Other(7)".
    return fmt::format("Other({})", static_cast<unsigned>(code));
}

// An empty list prints as "[]"; the separator goes before each element but the first.
template <class T>
std::string list_text(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        // Bools have their own branch because an element of a vector<bool> need not be a plain
        // bool, so it becomes text here rather than being passed to fmt.
        if constexpr (std::is_same_v<T, bool>) out += values[i] ? "true" : "false";
        else out += fmt::format("{}", values[i]);
    }
    return out + "]";
}

// Doubled braces in these formats are fmt's escape for one literal brace.
struct ReplyPrinter {
    std::string operator()(const Response::Bits& r) const { return "Bits(" + list_text(r.values) + ")"; }
    std::string operator()(const Response::Registers& r) const { return "Registers(" + list_text(r.values) + ")"; }
    std::string operator()(const Response::WriteSingleCoil& r) const {
        return fmt::format("WriteSingleCoil {{ addr: {}, on: {} }}", r.addr, r.on);
    }
    std::string operator()(const Response::WriteSingleRegister& r) const {
        return fmt::format("WriteSingleRegister {{ addr: {}, value: {} }}", r.addr, r.value);
    }
    std::string operator()(const Response::WriteMultiple& r) const {
        return fmt::format("WriteMultiple {{ addr: {}, qty: {} }}", r.addr, r.qty);
    }
    std::string operator()(const Response::Exception& r) const {
        return fmt::format("Exception {{ function: {}, code: {} }}", r.function, exception_code_debug(r.code));
    }
};

}  // namespace

std::string exception_display_name(std::uint8_t code) {
    return std::string(mb_core::pdu::exception_name(static_cast<ExceptionCode>(code)));
}

std::string reply_debug_text(const std::optional<Response>& reply) {
    if (!reply) return "None";
    return "Some(" + std::visit(ReplyPrinter{}, reply->value) + ")";
}

}  // namespace mb_engine

namespace mb_engine::port {

std::string LinkError::text() const {
    struct Visitor {
        std::string operator()(const Closed&) const { return "connection closed by the other side"; }
        std::string operator()(const Text& t) const { return t.text; }
        // The wording comes from the error code's category, so it can differ between platforms.
        std::string operator()(const Io& e) const { return e.code.message(); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace mb_engine::port

namespace mb_engine::conn {

std::string outcome_text(const FrameOutcome& outcome, std::uint32_t timeout_ms) {
    struct Visitor {
        // A Timeout outcome carries no duration and a local struct cannot use the function's
        // parameters, so the limit travels as a member. Callers must pass the limit that applied
        // to the exchange.
        std::uint32_t timeout_ms;
        std::string operator()(const FrameOutcome::Ok&) const { return "ok"; }
        std::string operator()(const FrameOutcome::Exception& e) const {
            // The code prints as at least two hex digits, so 11 becomes "0B".
            return fmt::format("exception {:02X} ({})", e.code, exception_display_name(e.code));
        }
        std::string operator()(const FrameOutcome::Timeout&) const { return fmt::format("no reply in {} ms", timeout_ms); }
        std::string operator()(const FrameOutcome::CrcMismatch& c) const {
            // Zero padding keeps both checksums four digits wide: 0x1A prints as "001A".
            return fmt::format("CRC mismatch (computed {:04X}, received {:04X})", c.computed, c.received);
        }
        std::string operator()(const FrameOutcome::Malformed& m) const { return m.text; }
    };
    return std::visit(Visitor{timeout_ms}, outcome.value);
}

}  // namespace mb_engine::conn
