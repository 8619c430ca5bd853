// Modbus protocol data units: the requests this program sends, the replies it accepts, and the
// errors of both. Modbus Application Protocol V1.1b3 §6 gives the layouts; every 16-bit field on
// the wire is big-endian.
//
//   FC1-4  request: fc, addr(2), quantity(2)          reply: fc, byte count, data
//   FC5    request: fc, addr(2), FF00 | 0000          reply: echo of the request
//   FC6    request: fc, addr(2), value(2)             reply: echo of the request
//   FC15   request: fc, addr(2), qty(2), n, bits(n)   reply: fc, addr(2), qty(2)
//   FC16   request: fc, addr(2), qty(2), n, words(n)  reply: fc, addr(2), qty(2)
//   exception reply: fc | 0x80, code
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_core::pdu {

// Quantity limits of §6.1-§6.12: what fits into one PDU of at most 253 bytes.
inline constexpr std::uint16_t max_read_bits = 2000;
inline constexpr std::uint16_t max_read_registers = 125;
inline constexpr std::uint16_t max_write_coils = 1968;
inline constexpr std::uint16_t max_write_registers = 123;

// The request kinds in tag order 0..7.
enum class Kind : std::uint8_t {
    ReadCoils,
    ReadDiscreteInputs,
    ReadHoldingRegisters,
    ReadInputRegisters,
    WriteSingleCoil,
    WriteSingleRegister,
    WriteMultipleCoils,
    WriteMultipleRegisters,
};

// One request; addresses are protocol (0-based) addresses.
struct Request {
    struct ReadCoils {
        std::uint16_t addr = 0;
        std::uint16_t qty = 0;
        friend bool operator==(const ReadCoils&, const ReadCoils&) = default;
    };
    struct ReadDiscreteInputs {
        std::uint16_t addr = 0;
        std::uint16_t qty = 0;
        friend bool operator==(const ReadDiscreteInputs&, const ReadDiscreteInputs&) = default;
    };
    struct ReadHoldingRegisters {
        std::uint16_t addr = 0;
        std::uint16_t qty = 0;
        friend bool operator==(const ReadHoldingRegisters&, const ReadHoldingRegisters&) = default;
    };
    struct ReadInputRegisters {
        std::uint16_t addr = 0;
        std::uint16_t qty = 0;
        friend bool operator==(const ReadInputRegisters&, const ReadInputRegisters&) = default;
    };
    struct WriteSingleCoil {
        std::uint16_t addr = 0;
        bool on = false;
        friend bool operator==(const WriteSingleCoil&, const WriteSingleCoil&) = default;
    };
    struct WriteSingleRegister {
        std::uint16_t addr = 0;
        std::uint16_t value = 0;
        friend bool operator==(const WriteSingleRegister&, const WriteSingleRegister&) = default;
    };
    struct WriteMultipleCoils {
        std::uint16_t addr = 0;
        std::vector<bool> values;  // the quantity is the list length
        friend bool operator==(const WriteMultipleCoils&, const WriteMultipleCoils&) = default;
    };
    struct WriteMultipleRegisters {
        std::uint16_t addr = 0;
        std::vector<std::uint16_t> values;  // the quantity is the list length
        friend bool operator==(const WriteMultipleRegisters&, const WriteMultipleRegisters&) = default;
    };

    // Alternatives in tag order, so `value.index()` is the kind tag.
    std::variant<ReadCoils, ReadDiscreteInputs, ReadHoldingRegisters, ReadInputRegisters, WriteSingleCoil,
                 WriteSingleRegister, WriteMultipleCoils, WriteMultipleRegisters>
        value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    std::uint8_t function_code() const;
    std::uint16_t addr() const;
    // The quantity of a read, the list length of FC15 and FC16, 1 for FC5 and FC6.
    std::size_t count() const;

    friend bool operator==(const Request&, const Request&) = default;
};

// The function code byte of each kind.
std::uint8_t function_code(Kind kind);

// Exception codes of §7. Any other byte is a non-standard code and keeps its value.
enum class ExceptionCode : std::uint8_t {
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    ServerDeviceFailure = 4,
    Acknowledge = 5,
    ServerDeviceBusy = 6,
    MemoryParityError = 8,
    GatewayPathUnavailable = 10,
    GatewayTargetFailed = 11,
};

// False for the codes without a name of their own (0, 7, 9, 12-255).
bool is_standard(ExceptionCode code);
// "Illegal data address"; "Non-standard exception" for the codes without a name.
std::string_view exception_name(ExceptionCode code);

// A decoded reply.
struct Response {
    struct Bits {
        std::vector<bool> values;
        friend bool operator==(const Bits&, const Bits&) = default;
    };
    struct Registers {
        std::vector<std::uint16_t> values;
        friend bool operator==(const Registers&, const Registers&) = default;
    };
    struct WriteSingleCoil {
        std::uint16_t addr = 0;
        bool on = false;
        friend bool operator==(const WriteSingleCoil&, const WriteSingleCoil&) = default;
    };
    struct WriteSingleRegister {
        std::uint16_t addr = 0;
        std::uint16_t value = 0;
        friend bool operator==(const WriteSingleRegister&, const WriteSingleRegister&) = default;
    };
    struct WriteMultiple {
        std::uint16_t addr = 0;
        std::uint16_t qty = 0;
        friend bool operator==(const WriteMultiple&, const WriteMultiple&) = default;
    };
    struct Exception {
        std::uint8_t function = 0;  // the request's function code, without the 0x80 bit
        ExceptionCode code{};
        friend bool operator==(const Exception&, const Exception&) = default;
    };

    std::variant<Bits, Registers, WriteSingleCoil, WriteSingleRegister, WriteMultiple, Exception> value;

    friend bool operator==(const Response&, const Response&) = default;
};

// Why a request or a reply PDU was refused. The alternatives keep the numbers their texts show.
struct PduError {
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    struct Length {
        std::size_t expected = 0;
        std::size_t actual = 0;
        friend bool operator==(const Length&, const Length&) = default;
    };
    struct ByteCount {
        std::size_t expected = 0;
        std::size_t actual = 0;
        friend bool operator==(const ByteCount&, const ByteCount&) = default;
    };
    struct FunctionMismatch {
        std::uint8_t expected = 0;
        std::uint8_t got = 0;
        friend bool operator==(const FunctionMismatch&, const FunctionMismatch&) = default;
    };
    struct Unsupported {
        std::uint8_t function = 0;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    struct Quantity {
        std::uint16_t max = 0;
        std::size_t quantity = 0;
        friend bool operator==(const Quantity&, const Quantity&) = default;
    };
    struct Overrun {
        std::uint16_t address = 0;
        std::size_t quantity = 0;
        friend bool operator==(const Overrun&, const Overrun&) = default;
    };
    struct CoilValue {
        std::uint16_t value = 0;
        friend bool operator==(const CoilValue&, const CoilValue&) = default;
    };
    struct NoEcho {
        friend bool operator==(const NoEcho&, const NoEcho&) = default;
    };

    std::variant<Empty, Length, ByteCount, FunctionMismatch, Unsupported, Quantity, Overrun, CoilValue, NoEcho> value;

    // "PDU length 3, expected 2" and so on: the sentence the frame log and the views show.
    std::string message() const;

    friend bool operator==(const PduError&, const PduError&) = default;
};

// Appends the request PDU to `out`, which may already hold a unit id or an MBAP header. Checks no
// limits: the builders and the write planner do.
void encode_request(const Request& request, std::vector<std::uint8_t>& out);

// The number of bytes encode_request appends for `request`, so that a frame is sized once.
std::size_t encoded_size(const Request& request);

// The FC16 request the write path sends: 1..=123 words that stay inside the address space.
std::expected<Request, PduError> write_registers_request(std::uint16_t start, std::vector<std::uint16_t> words);

// A request PDU as a server receives it, with every limit checked.
std::expected<Request, PduError> parse_request(std::span<const std::uint8_t> pdu);

// A reply PDU checked against the request it answers: exception replies, lengths, byte counts and
// the echo of writes.
std::expected<Response, PduError> parse_response(const Request& request, std::span<const std::uint8_t> pdu);

// `count` states, state i in bit (i mod 8) of byte i / 8. States past the end of `bytes` read as off.
std::vector<bool> unpack_bits(std::span<const std::uint8_t> bytes, std::size_t count);

// Words from byte pairs, high byte first; a trailing odd byte is ignored.
std::vector<std::uint16_t> be_words(std::span<const std::uint8_t> bytes);

// One line for the poll log: "Read HR 100..109 (10)", "Write HR 7 = 300 (0x012C)".
std::string short_label(const Request& request);

}  // namespace mb_core::pdu
