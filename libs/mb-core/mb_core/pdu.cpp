/*
 * Turns Modbus requests into PDU bytes, reads them back, and checks a reply against the request it
 * answers. encode_request appends the bytes of a Request; parse_request goes the other way and
 * enforces the limits on quantity and address range. parse_response needs the request as well,
 * because a read reply does not state its address or quantity. Parsers stop at the first rule that
 * is broken and return it as a PduError, whose message() gives the text to show. 16-bit fields
 * travel high byte first, coil states low bit first.
 */
#include <mb_core/pdu.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace mb_core::pdu {
namespace {

// Indexed by the numeric value of Kind, so the entries must stay in the order of that enum. The
// last two are 15 and 16, which is why the code cannot be computed as the index plus one.
constexpr std::uint8_t function_codes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0F, 0x10};

// Coil states on the wire (§6.5): anything else is refused.
constexpr std::uint16_t coil_on = 0xFF00;
constexpr std::uint16_t coil_off = 0x0000;

// One past the highest protocol address: a block must end at or before it.
constexpr std::size_t address_space = 65536;

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// The result converts to std::expected of any value type with this error, so the functions for
// requests and for responses share it.
std::unexpected<PduError> error(auto alternative) { return std::unexpected(PduError{alternative}); }

// Coils and discrete inputs take one bit each, rounded up to whole bytes, and registers two bytes:
// 10 coils need (10 + 7) / 8 = 2 bytes, 10 registers 20.
std::size_t read_byte_count(Kind kind, std::size_t qty) {
    return kind == Kind::ReadCoils || kind == Kind::ReadDiscreteInputs ? (qty + 7) / 8 : 2 * qty;
}

}  // namespace

std::uint8_t function_code(Kind kind) { return function_codes[static_cast<std::size_t>(kind)]; }

std::uint8_t Request::function_code() const { return pdu::function_code(kind()); }

std::uint16_t Request::addr() const {
    return std::visit([](const auto& r) { return r.addr; }, value);
}

// The single writes carry no quantity and count as 1. The generic lambda is chosen only where no
// exact overload exists, which leaves the four reads.
std::size_t Request::count() const {
    return std::visit(hvx_core::overloaded{
                          [](const WriteSingleCoil&) -> std::size_t { return 1; },
                          [](const WriteSingleRegister&) -> std::size_t { return 1; },
                          [](const WriteMultipleCoils& r) -> std::size_t { return r.values.size(); },
                          [](const WriteMultipleRegisters& r) -> std::size_t { return r.values.size(); },
                          [](const auto& read) -> std::size_t { return read.qty; },
                      },
                      value);
}

// parse_response casts whatever byte the device sent to ExceptionCode, so values without an
// enumerator do occur. 7 and 9 are among those refused here, and exception_name has a fallback
// text for them.
bool is_standard(ExceptionCode code) {
    auto c = static_cast<std::uint8_t>(code);
    return (c >= 1 && c <= 6) || c == 8 || c == 10 || c == 11;
}

std::string_view exception_name(ExceptionCode code) {
    switch (code) {
        case ExceptionCode::IllegalFunction: return "Illegal function";
        case ExceptionCode::IllegalDataAddress: return "Illegal data address";
        case ExceptionCode::IllegalDataValue: return "Illegal data value";
        case ExceptionCode::ServerDeviceFailure: return "Server device failure";
        case ExceptionCode::Acknowledge: return "Acknowledge";
        case ExceptionCode::ServerDeviceBusy: return "Server device busy";
        case ExceptionCode::MemoryParityError: return "Memory parity error";
        case ExceptionCode::GatewayPathUnavailable: return "Gateway path unavailable";
        case ExceptionCode::GatewayTargetFailed: return "Gateway target failed to respond";
    }
    return "Non-standard exception";
}

std::string PduError::message() const {
    return std::visit(
        hvx_core::overloaded{
            [](const Empty&) { return std::string("empty PDU"); },
            [](const Length& e) { return fmt::format("PDU length {}, expected {}", e.actual, e.expected); },
            [](const ByteCount& e) { return fmt::format("byte count {}, expected {}", e.actual, e.expected); },
            [](const FunctionMismatch& e) {
                return fmt::format("function code 0x{:02X} in reply, expected 0x{:02X}", e.got, e.expected);
            },
            [](const Unsupported& e) { return fmt::format("unsupported function code 0x{:02X}", e.function); },
            [](const Quantity& e) { return fmt::format("quantity {} outside 1..={}", e.quantity, e.max); },
            [](const Overrun& e) {
                return fmt::format("address {} + quantity {} runs past 65535", e.address, e.quantity);
            },
            [](const CoilValue& e) {
                return fmt::format("coil value 0x{:04X} is neither FF00 nor 0000", e.value);
            },
            [](const NoEcho&) { return std::string("reply does not echo the request"); },
        },
        value);
}

// Must agree with what encode_request writes, since it sets the reserved space. Ten coils take 6 +
// 2 = 8 bytes, two registers 6 + 4 = 10.
std::size_t encoded_size(const Request& request) {
    // Function code, address and a second field; the multiple writes add a byte count and the data.
    if (const auto* coils = std::get_if<Request::WriteMultipleCoils>(&request.value))
        return 6 + (coils->values.size() + 7) / 8;
    if (const auto* regs = std::get_if<Request::WriteMultipleRegisters>(&request.value))
        return 6 + 2 * regs->values.size();
    return 5;
}

// Appends to `out` without clearing it, so bytes already there stay in front. Nothing is
// validated: the quantity is narrowed to 16 bits and the byte count to 8, so the lists must
// already be within the write limits, as those from parse_request and write_registers_request are.
void encode_request(const Request& request, std::vector<std::uint8_t>& out) {
    out.reserve(out.size() + encoded_size(request));
    out.push_back(request.function_code());
    put_u16(out, request.addr());
    std::visit(hvx_core::overloaded{
                   [&](const Request::WriteSingleCoil& r) { put_u16(out, r.on ? coil_on : coil_off); },
                   [&](const Request::WriteSingleRegister& r) { put_u16(out, r.value); },
                   [&](const Request::WriteMultipleCoils& r) {
                       const std::size_t n = r.values.size();
                       put_u16(out, static_cast<std::uint16_t>(n));
                       out.push_back(static_cast<std::uint8_t>((n + 7) / 8));
                       // Each group of eight states fills one byte from bit 0 upwards, and unused
                       // high bits of the last byte stay 0. The states on, off, on, on give 0x0D.
                       // unpack_bits reverses this.
                       for (std::size_t i = 0; i < n; i += 8) {
                           std::uint8_t packed = 0;
                           for (std::size_t b = 0; b < 8 && i + b < n; ++b)
                               if (r.values[i + b]) packed |= static_cast<std::uint8_t>(1u << b);
                           out.push_back(packed);
                       }
                   },
                   [&](const Request::WriteMultipleRegisters& r) {
                       const std::size_t n = r.values.size();
                       put_u16(out, static_cast<std::uint16_t>(n));
                       out.push_back(static_cast<std::uint8_t>(2 * n));
                       for (std::uint16_t w : r.values) put_u16(out, w);
                   },
                   [&](const auto& read) { put_u16(out, read.qty); },
               },
               request.value);
}

// The count is taken before `words` is moved from. The sum with `start` is done in std::size_t and
// cannot wrap: one word at 65535 gives 65536 and is accepted, two words are refused.
std::expected<Request, PduError> write_registers_request(std::uint16_t start, std::vector<std::uint16_t> words) {
    const std::size_t count = words.size();
    if (count < 1 || count > max_write_registers) return error(PduError::Quantity{max_write_registers, count});
    if (start + count > address_space) return error(PduError::Overrun{start, count});
    return Request{Request::WriteMultipleRegisters{start, std::move(words)}};
}

std::expected<Request, PduError> parse_request(std::span<const std::uint8_t> pdu) {
    if (pdu.empty()) return error(PduError::Empty{});
    const std::uint8_t fc = pdu[0];
    const bool read = fc >= 1 && fc <= 4;
    // The function code is judged before the length, so a short PDU with an unknown code is
    // reported as unsupported, not as too short.
    if (!(read || fc == 5 || fc == 6 || fc == 15 || fc == 16)) return error(PduError::Unsupported{fc});
    // Five bytes are needed before the two 16-bit fields at offsets 1 and 3 may be read. In the
    // length, byte count, function and quantity errors, the expected value or limit comes first
    // and the received one second.
    if (pdu.size() < 5) return error(PduError::Length{5, pdu.size()});
    const std::uint16_t addr = hvx_core::be16(pdu, 1);
    const std::uint16_t second = hvx_core::be16(pdu, 3);

    // Reads and single writes end after the second field, so trailing bytes are refused. Function
    // codes 15 and 16 go on and are measured further down.
    if (read || fc == 5 || fc == 6) {
        if (pdu.size() != 5) return error(PduError::Length{5, pdu.size()});
    }
    if (read) {
        const std::uint16_t max = fc <= 2 ? max_read_bits : max_read_registers;
        if (second < 1 || second > max) return error(PduError::Quantity{max, second});
        // Widening one operand documents the range: address 65535 with quantity 1 ends exactly at
        // the limit, and quantity 2 is an overrun.
        if (addr + std::size_t{second} > address_space) return error(PduError::Overrun{addr, second});
        switch (fc) {
            case 1: return Request{Request::ReadCoils{addr, second}};
            case 2: return Request{Request::ReadDiscreteInputs{addr, second}};
            case 3: return Request{Request::ReadHoldingRegisters{addr, second}};
            default: return Request{Request::ReadInputRegisters{addr, second}};
        }
    }
    if (fc == 5) {
        if (second != coil_on && second != coil_off) return error(PduError::CoilValue{second});
        return Request{Request::WriteSingleCoil{addr, second == coil_on}};
    }
    if (fc == 6) return Request{Request::WriteSingleRegister{addr, second}};

    // FC15 and FC16: the byte count must match the quantity before the data is looked at, so the
    // lists below never hold more than 8 × 255 states or 127 words.
    if (pdu.size() == 5) return error(PduError::Length{6, 5});
    const std::size_t byte_count = pdu[5];
    // Computed in unsigned int, so even quantity 65535 does not wrap; it gives 131070 for
    // registers, which no single byte can match.
    const std::size_t expected = fc == 15 ? (second + 7u) / 8 : 2u * second;
    if (byte_count != expected) return error(PduError::ByteCount{expected, byte_count});
    if (pdu.size() != 6 + byte_count) return error(PduError::Length{6 + byte_count, pdu.size()});
    const auto data = pdu.subspan(6);
    if (fc == 15) {
        auto states = unpack_bits(data, second);
        // Quantity 0 with byte count 0 is consistent and passes the checks above, so it is refused
        // here. For coils the list has exactly `second` entries, and padding bits in the last byte
        // are ignored.
        if (states.empty() || states.size() > max_write_coils)
            return error(PduError::Quantity{max_write_coils, states.size()});
        if (addr + states.size() > address_space) return error(PduError::Overrun{addr, states.size()});
        return Request{Request::WriteMultipleCoils{addr, std::move(states)}};
    }
    auto words = be_words(data);
    if (words.empty() || words.size() > max_write_registers)
        return error(PduError::Quantity{max_write_registers, words.size()});
    if (addr + words.size() > address_space) return error(PduError::Overrun{addr, words.size()});
    return Request{Request::WriteMultipleRegisters{addr, std::move(words)}};
}

// A device's exception is a valid reply and comes back as a Response; PduError is kept for bytes
// that do not fit the request.
std::expected<Response, PduError> parse_response(const Request& request, std::span<const std::uint8_t> pdu) {
    if (pdu.empty()) return error(PduError::Empty{});
    const std::uint8_t fc = request.function_code();
    // An exception reply repeats the function code with the top bit set, 0x83 for 0x03. It has to
    // be recognised before the mismatch test, which would otherwise refuse it.
    if (pdu[0] == (fc | 0x80)) {
        if (pdu.size() != 2) return error(PduError::Length{2, pdu.size()});
        return Response{Response::Exception{fc, static_cast<ExceptionCode>(pdu[1])}};
    }
    if (pdu[0] != fc) return error(PduError::FunctionMismatch{fc, pdu[0]});

    const Kind kind = request.kind();
    // Relies on the four read kinds coming first in Kind, with ReadInputRegisters the last of
    // them.
    if (kind <= Kind::ReadInputRegisters) {
        const std::size_t qty = request.count();
        const std::size_t b = read_byte_count(kind, qty);
        // Guards the access to pdu[1] below. A reply to a read of 125 registers has byte count 250
        // and is 252 bytes long in total.
        if (pdu.size() == 1) return error(PduError::Length{b + 2, 1});
        if (pdu[1] != b) return error(PduError::ByteCount{b, pdu[1]});
        if (pdu.size() != b + 2) return error(PduError::Length{b + 2, pdu.size()});
        const auto data = pdu.subspan(2);
        if (kind == Kind::ReadCoils || kind == Kind::ReadDiscreteInputs)
            return Response{Response::Bits{unpack_bits(data, qty)}};
        return Response{Response::Registers{be_words(data)}};
    }

    // Write replies have a fixed size: function code, address and one 16-bit field that must
    // repeat what was sent.
    if (pdu.size() != 5) return error(PduError::Length{5, pdu.size()});
    const std::uint16_t addr = hvx_core::be16(pdu, 1);
    const std::uint16_t second = hvx_core::be16(pdu, 3);
    if (addr != request.addr()) return error(PduError::NoEcho{});
    switch (kind) {
        case Kind::WriteSingleCoil: {
            const bool on = std::get<Request::WriteSingleCoil>(request.value).on;
            if (second != (on ? coil_on : coil_off)) return error(PduError::NoEcho{});
            return Response{Response::WriteSingleCoil{addr, on}};
        }
        case Kind::WriteSingleRegister: {
            if (second != std::get<Request::WriteSingleRegister>(request.value).value)
                return error(PduError::NoEcho{});
            return Response{Response::WriteSingleRegister{addr, second}};
        }
        // Multiple writes are answered with address and quantity only, so the written data itself
        // cannot be compared.
        default:
            if (second != request.count()) return error(PduError::NoEcho{});
            return Response{Response::WriteMultiple{addr, second}};
    }
}

// The result has exactly `count` entries whatever the input length: states without a byte stay
// false, and surplus bits are dropped. Byte 0x0D with count 4 gives true, false, true, true.
std::vector<bool> unpack_bits(std::span<const std::uint8_t> bytes, std::size_t count) {
    std::vector<bool> states(count, false);
    const std::size_t covered = std::min(count, bytes.size() * 8);
    for (std::size_t i = 0; i < covered; ++i) states[i] = (bytes[i / 8] >> (i % 8)) & 1;
    return states;
}

// An odd last byte is dropped: five bytes give two words.
std::vector<std::uint16_t> be_words(std::span<const std::uint8_t> bytes) {
    // Sized once and filled in place: a reply of 125 registers is read on every poll.
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = hvx_core::be16(bytes, 2 * i);
    return words;
}

std::string short_label(const Request& request) {
    static constexpr std::string_view labels[] = {"Read CO",  "Read DI",  "Read HR",          "Read IR",
                                                  "Write CO", "Write HR", "Write CO\u00D7N", "Write HR\u00D7N"};
    // Indexed by the position of the alternative in the variant, so `labels` must keep the
    // variant's order.
    const std::string_view label = labels[request.value.index()];
    const std::uint16_t addr = request.addr();
    if (const auto* coil = std::get_if<Request::WriteSingleCoil>(&request.value))
        return fmt::format("{} {} = {}", label, addr, coil->on ? "ON" : "OFF");
    if (const auto* reg = std::get_if<Request::WriteSingleRegister>(&request.value))
        return fmt::format("{} {} = {} (0x{:04X})", label, addr, reg->value, reg->value);
    const std::size_t count = request.count();
    // An empty block at address 0 shows as 0..0 rather than wrapping below zero.
    const std::int64_t end = addr == 0 && count == 0 ? 0 : std::int64_t{addr} + std::int64_t(count) - 1;
    return fmt::format("{} {}..{} ({})", label, addr, end, count);
}

}  // namespace mb_core::pdu
