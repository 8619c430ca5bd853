// The vocabulary of one Modbus exchange: what came of it, the record the frame log keeps of it, who
// made it, and the texts in which outcomes and lost links are reported.
#pragma once

#include <mb_core/pdu.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace mb_engine {

struct FrameOutcome {
    // A reply was accepted, or none was expected (a broadcast: the record's response is empty).
    struct Ok {
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    // An exception reply; the code byte as received.
    struct Exception {
        std::uint8_t code = 0;
        friend bool operator==(const Exception&, const Exception&) = default;
    };
    // No complete reply before the deadline.
    struct Timeout {
        friend bool operator==(const Timeout&, const Timeout&) = default;
    };
    // An RTU reply whose CRC-16/MODBUS did not match.
    struct CrcMismatch {
        std::uint16_t computed = 0;
        std::uint16_t received = 0;
        friend bool operator==(const CrcMismatch&, const CrcMismatch&) = default;
    };
    // Every other fault of a reply, with its text.
    struct Malformed {
        std::string text;
        friend bool operator==(const Malformed&, const Malformed&) = default;
    };

    std::variant<Ok, Exception, Timeout, CrcMismatch, Malformed> value;

    friend bool operator==(const FrameOutcome&, const FrameOutcome&) = default;
};

// Who made an exchange; the values are stored in frame records and recordings.
namespace purpose {
inline constexpr std::uint8_t poll = 0;          // scheduled poll of a device
inline constexpr std::uint8_t requested = 1;     // requested read: a queued device poll or an ad-hoc read
inline constexpr std::uint8_t write = 2;
inline constexpr std::uint8_t read_back = 3;     // read-back after a write
inline constexpr std::uint8_t scan_probe = 4;
inline constexpr std::uint8_t served = 5;        // a request the bench simulator received and answered
}  // namespace purpose

// One logged exchange. Times are engine time (µs since the engine epoch). A record never changes
// once it is logged.
struct FrameRecord {
    std::uint64_t seq = 0;  // running number on its connection; the first frame is 1
    std::uint64_t start_us = 0;
    std::uint64_t end_us = 0;
    std::uint8_t unit = 0;
    std::uint8_t fc = 0;
    std::uint8_t purpose = purpose::poll;
    std::vector<std::uint8_t> request;   // the whole frame as sent
    std::vector<std::uint8_t> response;  // the whole reply, the bytes so far, or empty
    FrameOutcome outcome;

    friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

// "Illegal data address"; "Non-standard exception" for 0, 7, 9 and 12-255.
std::string exception_display_name(std::uint8_t code);

// The reply printed as the ad-hoc read's "unexpected reply {}" shows it: "None", or
// "Some(Registers([1, 2]))", "Some(Exception { function: 3, code: Other(7) })".
std::string reply_debug_text(const std::optional<mb_core::pdu::Response>& reply);

}  // namespace mb_engine

namespace mb_engine::port {

// The error that ends a link.
struct LinkError {
    // The stream reached its end.
    struct Closed {
        friend bool operator==(const Closed&, const Closed&) = default;
    };
    // A text of the exchange itself (the MBAP stream out of step).
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // A read, write or flush error of the operating system.
    struct Io {
        std::error_code code;
        friend bool operator==(const Io&, const Io&) = default;
    };
    std::variant<Closed, Text, Io> value;

    // "connection closed by the other side", the text, or the system's text.
    std::string text() const;
};

}  // namespace mb_engine::port

namespace mb_engine::conn {

// The outcome without the request's label: "ok", "exception 02 (Illegal data address)",
// "no reply in 300 ms", "CRC mismatch (computed 1234, received ABCD)", or the malformed text.
std::string outcome_text(const FrameOutcome& outcome, std::uint32_t timeout_ms);

}  // namespace mb_engine::conn
