// How the simulated device answers requests, frame in and frame out: unit rules, reads and writes
// of the banks, limits, clock writes, exceptions, the faults with a fixed seed, and the request log.
#include "sim_fixture.hpp"

#include <mb_core/examples.hpp>
#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace sim_test;
using hvx_test::bytes;
using mb_core::pdu::Request;
using mb_engine::FrameOutcome;

// Tests reach this map in two ways: device.values is indexed by position in this list, register
// words by address. The float32 takes addresses 2 and 3, so the two part ways after it: rtc_hour
// is value 3 at address 4, rtc_year value 5 at address 6, and the coils relay and lamp are values
// 8 and 9. Inserting a register in the middle shifts the indexes used in the tests below.
std::shared_ptr<const mb_core::Map> plant() {
    auto setpoint = holding(0, "setpoint", ValueType::U16);
    setpoint.min = 0;
    setpoint.max = 100;
    auto ro = holding(1, "reading", ValueType::U16, false);
    auto level = holding(2, "level", ValueType::F32);
    auto hour = holding(4, "rtc_hour");
    hour.group = "clock";
    auto month = holding(5, "rtc_month");
    month.group = "clock";
    auto year = holding(6, "rtc_year");
    year.group = "clock";
    return make_map({setpoint, ro, level, hour, month, year, holding(7, "spare"), holding(8, "name", ValueType::ascii(4)),
                     coil(0, "relay"), coil(1, "lamp"), coil(2, "locked", false)});
}

// The bank's words start at its lowest address, hence the subtraction. The address is not checked,
// so it must lie within the holding bank, 0 to 9 for plant().
std::uint16_t word(const mb_engine::sim::SimShared& sim, std::uint16_t address) {
    const auto& b = sim.device.bank(RegisterKind::Holding);
    return b.words[address - b.start];
}

// Separates the three cases of a unit number: the device's own, 255 over TCP, and any other, which
// gets no reply and is recorded as a timeout.
TEST(SimServe, UnitRulesDifferBetweenTcpAndRtu) {
    auto sim = make_sim(plant(), 7);
    const Request read{Request::ReadHoldingRegisters{0, 1}};
    // TCP unit 255 addresses the device; the reply keeps 255.
    auto tcp = serve_tcp(*sim, mbap(0x1234, 255, read));
    ASSERT_TRUE(tcp.outcome.reply);
    // The length 5 counts the unit, the function code, the byte count and two data bytes. 0x0032
    // is 50, the value setpoint starts with in this fixture.
    EXPECT_EQ(tcp.reply, bytes("12 34 00 00 00 05 FF 03 02 00 32"));
    EXPECT_EQ(tcp.outcome.record.outcome, FrameOutcome{FrameOutcome::Ok{}});
    // On a serial line 255 is just another unit.
    auto rtu_255 = serve_rtu(*sim, rtu(255, read));
    EXPECT_FALSE(rtu_255.outcome.reply);
    EXPECT_EQ(rtu_255.outcome.record.outcome, FrameOutcome{FrameOutcome::Timeout{}});
    auto other = serve_tcp(*sim, mbap(1, 8, read));
    EXPECT_FALSE(other.outcome.reply);
    auto own = serve_rtu(*sim, rtu(7, read));
    ASSERT_TRUE(own.outcome.reply);
    EXPECT_TRUE(mb_core::frame::check_rtu(own.reply).has_value());
}

// Unit 0 is the broadcast address on both transports. The record still says Ok, with an empty
// response, which tells a broadcast apart from a request for another unit, recorded as Timeout.
TEST(SimServe, BroadcastWritesTakeEffectWithoutAReply) {
    for (const bool tcp : {false, true}) {
        auto sim = make_sim(plant(), 7);
        const Request write{Request::WriteSingleRegister{0, 42}};
        auto s = tcp ? serve_tcp(*sim, mbap(1, 0, write)) : serve_rtu(*sim, rtu(0, write));
        EXPECT_FALSE(s.outcome.reply);
        EXPECT_TRUE(s.outcome.record.response.empty());
        EXPECT_EQ(s.outcome.record.outcome, FrameOutcome{FrameOutcome::Ok{}});
        // Value and register word are stored separately, so a write has to update both.
        EXPECT_EQ(sim->device.values[0], 42);
        EXPECT_EQ(word(*sim, 0), 42);
    }
}

TEST(SimServe, ReadsAndTheirExceptions) {
    auto sim = make_sim(plant());
    struct Case {
        const char* name;
        Bytes request;  // unit and PDU; the CRC is added
        Bytes reply;    // unit and PDU
    };
    // Exception replies carry the function code with its top bit set, then the exception code. The
    // plant's holding bank ends at address 9, so two registers from 10 are past it. 0xFFDC + 0x64
    // is 65500 + 100 = 65600, beyond the 65536 addresses there are, so an end address kept in 16
    // bits would wrap to 64.
    const Case cases[] = {
        {"coils pack low bit first", bytes("01 01 00 00 00 03"), bytes("01 01 01 00")},
        {"FC3 past the address space", bytes("01 03 FF FE 00 0A"), bytes("01 83 02")},
        {"FC3 past the bank", bytes("01 03 00 0A 00 02"), bytes("01 83 02")},
        {"no input registers", bytes("01 04 00 00 00 01"), bytes("01 84 02")},
        {"FC1 for 0 coils", bytes("01 01 00 00 00 00"), bytes("01 81 03")},
        {"FC3 overrun", bytes("01 03 FF DC 00 64"), bytes("01 83 02")},
        {"FC43 unsupported", bytes("01 2B 0E 01 00"), bytes("01 AB 01")},
    };
    for (const auto& c : cases) {
        auto s = serve_rtu(*sim, mb_core::frame::rtu_frame(c.request[0], std::span(c.request).subspan(1)));
        EXPECT_EQ(s.reply, mb_core::frame::rtu_frame(c.reply[0], std::span(c.reply).subspan(1))) << c.name;
    }
    // FC1 for 10 coils has a byte count of 2; gaps in a bank read 0.
    auto wide = make_sim(make_map({coil(0, "a"), coil(9, "b"), holding(0, "x"), holding(124, "y")}));
    // The indexes follow the list above: 0 is coil 0, 1 is coil 9, and 3 is the register at
    // address 124.
    wide->device.set_value(0, 1);
    wide->device.set_value(1, 1);
    wide->device.set_value(3, 9);
    // Coil 0 is bit 0 of the first data byte (01). Coil 9 is bit 1 of the second (02), because 9 =
    // 8 + 1.
    EXPECT_EQ(serve_rtu(*wide, rtu(1, Request{Request::ReadCoils{0, 10}})).reply, rtu_frame_of("01 01 02 01 02"));
    // 125 registers is the protocol's maximum for one read. The reply holds unit, function code,
    // byte count, 250 data bytes and a two-byte CRC.
    auto big = serve_rtu(*wide, rtu(1, Request{Request::ReadHoldingRegisters{0, 125}}));
    ASSERT_EQ(big.reply.size(), 5u + 250u);
    EXPECT_EQ(big.reply[2], 250);
    // Data starts at offset 3 and each word is sent high byte first, so this is the low byte of
    // the last register.
    EXPECT_EQ(big.reply[3 + 2 * 124 + 1], 9);
}

TEST(SimServe, WritesMustFitRegistersAndAreAllOrNothing) {
    auto sim = make_sim(plant());
    // Gives the exception code, or 0 for a normal reply. It indexes the reply unchecked, so it
    // suits only requests that are answered.
    auto code = [&](const Request& r) -> int {
        auto s = serve_rtu(*sim, rtu(1, r));
        return s.reply[1] & 0x80 ? s.reply[2] : 0;
    };
    EXPECT_EQ(code(Request{Request::WriteSingleRegister{3, 1}}), 2);  // second word of a float32
    EXPECT_EQ(code(Request{Request::WriteMultipleRegisters{2, {0x4148}}}), 2);  // one word of two
    EXPECT_EQ(code(Request{Request::WriteMultipleRegisters{2, {0x4148, 0}}}), 0);
    // 0x41480000 is 12.5 as a float32, with the high word at the lower address.
    EXPECT_EQ(sim->device.values[2], 12.5);
    EXPECT_EQ(code(Request{Request::WriteSingleRegister{1, 5}}), 2);  // read-only
    // The second register is read-only: the first keeps its value.
    EXPECT_EQ(code(Request{Request::WriteMultipleRegisters{0, {60, 5}}}), 2);
    EXPECT_EQ(sim->device.values[0], 50);
    EXPECT_EQ(word(*sim, 0), 50);
    // Coils: only writable ones, all or nothing.
    EXPECT_EQ(code(Request{Request::WriteMultipleCoils{0, {true, true, true}}}), 2);
    EXPECT_EQ(sim->device.values[8], 0);
    EXPECT_EQ(code(Request{Request::WriteMultipleCoils{0, {true, true}}}), 0);
    EXPECT_EQ(code(Request{Request::WriteSingleCoil{1, false}}), 0);
    EXPECT_EQ(sim->device.values[8], 1);
    EXPECT_EQ(sim->device.values[9], 0);
    // Ascii takes its words as they are.
    EXPECT_EQ(code(Request{Request::WriteMultipleRegisters{8, {0x4142, 0x4344}}}), 0);
    // 0x4344 is "CD", the second half of the text, at address 9.
    EXPECT_EQ(word(*sim, 9), 0x4344);
}

TEST(SimServe, OutOfRangeWritesAreClampedOrRefused) {
    auto sim = make_sim(plant());
    const Request w101{Request::WriteSingleRegister{0, 101}};
    auto clamped = serve_rtu(*sim, rtu(1, w101));
    EXPECT_EQ(clamped.reply, rtu(1, w101));  // the echo keeps what was asked
    EXPECT_EQ(sim->device.values[0], 100);
    EXPECT_EQ(word(*sim, 0), 100);
    // This switch turns clamping into a refusal with exception 3; writes within the limits go
    // through as before.
    sim->device.faults.exception03 = true;
    // Writing 7 moves the value off the limit of 100. Otherwise the last check could not tell a
    // refused 101 from one that was clamped again.
    auto refused = serve_rtu(*sim, rtu(1, Request{Request::WriteSingleRegister{0, 7}}));
    EXPECT_EQ(refused.reply, rtu_frame_of("01 06 00 00 00 07")) << "in range passes";
    auto three = serve_rtu(*sim, rtu(1, w101));
    EXPECT_EQ(three.reply, rtu_frame_of("01 86 03"));
    EXPECT_EQ(sim->device.values[0], 7);
}

TEST(SimServe, ColdRoomSetpointUsesTheIntersectionOfItsLimits) {
    auto map = std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map());
    std::uint16_t at = 0;
    std::size_t index = 0;
    // The loop finds both the address for the requests and the index for device.values, so the
    // test does not depend on where the example map puts the register.
    for (std::size_t i = 0; i < map->registers.size(); ++i)
        if (map->registers[i].name == "setpoint") at = map->registers[i].address, index = i;
    ASSERT_TRUE(map->registers[index].writable);
    auto sim = make_sim(map, 10);
    // The register counts in tenths: raw 200 asks for 20.0, which is clamped to 10.0 and stored as
    // the word 100.
    serve_rtu(*sim, rtu(10, Request{Request::WriteSingleRegister{at, 200}}));
    EXPECT_DOUBLE_EQ(sim->device.values[index], 10.0);
    EXPECT_EQ(word(*sim, at), 100);
    // Negative values travel as two's complement: -400 is sent as 65136 and read back as -40.0,
    // then clamped to -30.0.
    serve_rtu(*sim, rtu(10, Request{Request::WriteSingleRegister{at, static_cast<std::uint16_t>(-400)}}));
    EXPECT_DOUBLE_EQ(sim->device.values[index], -30.0);
    sim->device.faults.exception03 = true;
    auto refused = serve_rtu(*sim, rtu(10, Request{Request::WriteSingleRegister{at, 200}}));
    EXPECT_EQ(refused.reply[1], 0x86);
    EXPECT_EQ(refused.reply[2], 3);
}

TEST(SimServe, AValueTheRegisterCannotHoldIsRefusedAndChangesNothing) {
    // NaN passes every limit check but has no words: the value and the words must not disagree.
    for (const bool exception03 : {false, true}) {
        auto sim = make_sim(plant());
        sim->device.faults.exception03 = exception03;
        // 0x7FC00000 is a float32 NaN. The refusal must come with the exception03 switch off as
        // well, since there is no nearest limit to clamp a NaN to.
        auto nan = serve_rtu(*sim, rtu(1, Request{Request::WriteMultipleRegisters{2, {0x7FC0, 0}}}));
        EXPECT_EQ(nan.reply, rtu_frame_of("01 90 03"));
        EXPECT_EQ(sim->device.values[2], 0);
        EXPECT_EQ(word(*sim, 2), 0);
    }
}

TEST(SimServe, ClockWritesMoveTheDeviceClock) {
    // The fixture's clock reads 2026-03-31 12:30.
    auto sim = make_sim(plant());
    auto code = [&](std::uint16_t address, std::uint16_t value) -> int {
        auto s = serve_rtu(*sim, rtu(1, Request{Request::WriteSingleRegister{address, value}}));
        return s.reply[1] & 0x80 ? s.reply[2] : 0;
    };
    // The month is checked against the whole date, so a number that is valid by itself is refused
    // when the current day does not exist in that month.
    EXPECT_EQ(code(5, 2), 3);  // 31 February
    EXPECT_EQ(sim->device.clock_offset.seconds, 0);
    // plant() sets no limits on this register, so the refusal comes from the clock and not from
    // clamping.
    EXPECT_EQ(code(4, 24), 3);
    EXPECT_EQ(code(6, 30), 0);
    EXPECT_EQ(sim->device.values[5], 30);
    EXPECT_EQ(code(4, 14), 0);
    EXPECT_EQ(sim->device.values[3], 14);
    EXPECT_EQ(word(*sim, 4), 14);
    // The year change moves the offset by whole days, which the remainder drops. What is left is
    // the hour change from 12 to 14, 7200 seconds.
    EXPECT_EQ(sim->device.clock_offset.seconds % 86400, 2 * 3600);
    // The example map's hour register has max 23: 24 is clamped unless exception 3 is on.
    auto cold = make_sim(std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map()), 10);
    serve_rtu(*cold, rtu(10, Request{Request::WriteSingleRegister{18, 24}}));
    EXPECT_EQ(word(*cold, 18), 23);
}

TEST(SimServe, FaultsWithAFixedSeed) {
    const Request read{Request::ReadHoldingRegisters{0, 1}};
    {
        auto sim = make_sim(plant());
        sim->device.faults.silence_on = true;
        sim->device.faults.silence_n = 3;
        std::vector<bool> replied;
        // The fifth request (i == 4) goes to unit 9 and so gets no reply of its own accord. Had it
        // not been counted, the sixth would be only the fifth counted and would be answered.
        for (int i = 0; i < 6; ++i) replied.push_back(serve_rtu(*sim, rtu(i == 4 ? 9 : 1, read)).outcome.reply);
        // Requests 3 and 6 are silenced; request 5 is for another unit but still counts.
        EXPECT_EQ(replied, (std::vector<bool>{true, true, false, true, false, false}));
    }
    {
        auto sim = make_sim(plant());
        sim->device.faults.crc_on = true;
        sim->device.faults.crc_pct = 100;
        // The second request reads an address outside the bank, so an exception reply is corrupted
        // just like a data reply.
        for (const auto& r : {read, Request{Request::ReadHoldingRegisters{50, 1}}}) {
            auto s = serve_rtu(*sim, rtu(1, r));
            ASSERT_TRUE(s.outcome.reply);
            const auto* bad = std::get_if<FrameOutcome::CrcMismatch>(&s.outcome.record.outcome.value);
            ASSERT_NE(bad, nullptr);
            // Exactly one bit differs between the two CRCs, and the record must hold the same pair
            // that a receiver works out from the reply.
            EXPECT_EQ(__builtin_popcount(bad->computed ^ bad->received), 1);
            auto check = mb_core::frame::check_rtu(s.reply);
            ASSERT_FALSE(check.has_value());
            EXPECT_EQ(check.error(), (mb_core::frame::FrameError{mb_core::frame::FrameError::Crc{bad->computed, bad->received}}));
        }
        // TCP frames have no CRC.
        auto tcp = serve_tcp(*sim, mbap(1, 1, read));
        EXPECT_EQ(tcp.outcome.record.outcome, FrameOutcome{FrameOutcome::Ok{}});
    }
    {
        // 50 % with the same seed gives the same pattern every run.
        auto pattern = [&] {
            auto sim = make_sim(plant(), 1, 7);
            sim->device.faults.delay_on = true;
            sim->device.faults.delay_ms = 250;
            sim->device.faults.delay_pct = 50;
            std::string p;
            for (int i = 0; i < 40; ++i) p += serve_tcp(*sim, mbap(1, 1, read)).outcome.delay.count() ? 'd' : '.';
            return p;
        };
        const std::string first = pattern();
        EXPECT_EQ(first, pattern());
        EXPECT_NE(first.find('d'), std::string::npos);
        EXPECT_NE(first.find('.'), std::string::npos);
    }
}

TEST(SimServe, AnyPduGetsAWellFormedAnswer) {
    auto sim = make_sim(plant());
    // A constant seed makes the sequence repeatable, so the index printed on a failure leads back
    // to the same request.
    mb_engine::sim::device::XorShift random{12345};
    const std::uint8_t codes[] = {1, 2, 3, 4, 5, 6, 15, 16, 8, 43, 0x83, 0};
    for (int i = 0; i < 20000; ++i) {
        Bytes pdu(1 + random.draw() % 40);
        for (auto& b : pdu) b = static_cast<std::uint8_t>(random.draw());
        pdu[0] = codes[random.draw() % std::size(codes)];
        // Byte 5 is the byte count of a multiple write, after the function code, address and
        // quantity. Purely random counts would rarely match: with 11 bytes in all, it has to be 5.
        // Half of the longer requests get a matching one, so that more of them get past parsing.
        if (pdu.size() > 5 && random.draw() % 2) pdu[5] = static_cast<std::uint8_t>(pdu.size() - 6);  // byte count
        const Bytes frame = mb_core::frame::rtu_frame(1, pdu);
        auto s = serve_rtu(*sim, frame);
        ASSERT_TRUE(s.outcome.reply);
        auto reply = mb_core::frame::check_rtu(s.reply);
        ASSERT_TRUE(reply.has_value());
        auto request = mb_core::pdu::parse_request(pdu);
        if (!request) {
            ASSERT_EQ(reply->pdu.size(), 2u);
            // The OR leaves a code such as 0x83 as it is, since its top bit is already set.
            ASSERT_EQ(reply->pdu[0], pdu[0] | 0x80);
        } else {
            // A reply that the master's own checks accept: data, echo or exception.
            ASSERT_TRUE(mb_core::pdu::parse_response(*request, reply->pdu).has_value()) << i;
        }
    }
}

TEST(SimServe, TheRequestLogKeepsTheLast5000) {
    auto sim = make_sim(plant());
    for (int i = 0; i < 5001; ++i) {
        auto s = serve_tcp(*sim, mbap(static_cast<std::uint16_t>(i), 1, Request{Request::ReadHoldingRegisters{0, 1}}));
        // Serving only returns the record; the caller has to hand it over for logging.
        sim->log_record(std::move(s.outcome.record));
    }
    sim->log_bad_frame(bytes("01 03"), FrameOutcome{FrameOutcome::Malformed{"2 stray byte(s): frame too short"}});
    ASSERT_EQ(sim->log.size(), 5000u);
    // 5001 requests and one bad frame are numbered 0 to 5001. Keeping 5000 of these 5002 drops
    // numbers 0 and 1.
    EXPECT_EQ(sim->log.front().seq, 2u);
    // The function code is filled in even for a malformed frame, here from the second byte of "01
    // 03".
    EXPECT_EQ(sim->log.back().fc, 3);
    EXPECT_EQ(sim->log.back().purpose, mb_engine::purpose::served);
    EXPECT_EQ(sim->request_counter, 5002u);
    EXPECT_TRUE(sim->changed);
}

}  // namespace
