// Frames and PDUs from the wire: every decoder answers with a value or an error, explained fields
// stay inside the frame, and a request that parses survives encoding and parsing again.
#include <mb_core/explain.hpp>
#include <mb_core/frame.hpp>

#include <cstdlib>

namespace {

using mb_core::pdu::Request;

const Request known_requests[] = {
    Request{Request::ReadCoils{20, 10}},           Request{Request::ReadDiscreteInputs{0, 2000}},
    Request{Request::ReadHoldingRegisters{107, 3}}, Request{Request::ReadInputRegisters{0, 125}},
    Request{Request::WriteSingleCoil{172, true}},  Request{Request::WriteSingleRegister{7, 300}},
    Request{Request::WriteMultipleCoils{19, std::vector<bool>(10, true)}},
    Request{Request::WriteMultipleRegisters{1, {1, 2, 3}}},
};

void check_fields(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end, const Request* request) {
    mb_core::frame::ExplainContext ctx{bytes, {}};
    mb_core::frame::parse_frame(ctx, start, end, request);
    if (ctx.fields.empty()) std::abort();
    for (const auto& f : ctx.fields)
        if (f.start > f.end || f.end > std::max(bytes.size(), start)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    if (auto request = mb_core::pdu::parse_request(bytes)) {
        std::vector<std::uint8_t> again;
        mb_core::pdu::encode_request(*request, again);
        auto reparsed = mb_core::pdu::parse_request(again);
        if (!reparsed || *reparsed != *request) std::abort();
        (void)mb_core::pdu::short_label(*request);
    } else {
        (void)request.error().message();
    }
    for (const auto& r : known_requests) {
        auto reply = mb_core::pdu::parse_response(r, bytes);
        if (!reply) (void)reply.error().message();
    }
    if (auto rtu = mb_core::frame::check_rtu(bytes)) {
        if (rtu->pdu.size() + 3 != size) std::abort();
        check_fields(bytes, 1, size - 2, nullptr);
        check_fields(bytes, 1, size - 2, &known_requests[2]);
    } else {
        (void)rtu.error().message();
    }
    if (auto mbap = mb_core::frame::check_mbap(bytes)) {
        if (mbap->pdu.size() + 7 != size) std::abort();
        check_fields(bytes, 7, size, &known_requests[0]);
    }
    // Explanations of the bytes as a bare PDU, as a request and as replies; the first byte also
    // picks an end beyond the frame, which must be cut.
    check_fields(bytes, 0, size, nullptr);
    for (const auto& r : known_requests) check_fields(bytes, 0, size, &r);
    if (size > 0) check_fields(bytes, data[0] % 4, size + data[0] % 7, nullptr);
    return 0;
}
