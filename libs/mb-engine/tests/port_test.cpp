// Exchanges on scripted streams: the RTU framing and line timing, the MBAP transaction ids and
// resynchronisation, link loss, and the frame log; and MBAP replies as a TCP socket on loopback
// delivers them.
#include "exchange_fixture.hpp"

#include <mb_engine/stats.hpp>
#include <mb_engine/transport.hpp>

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace {

using namespace mb_exchange_test;
using mb_core::pdu::Request;
using mb_engine::FrameOutcome;
using mb_engine::LineSettings;
using mb_engine::transport::Framing;
using mb_engine::transport::LinkParams;

const Request read3{Request::ReadHoldingRegisters{0, 3}};

// Builds a line of eight data bits, no parity and one stop bit. Above 19200 Bd the gap between
// frames is a fixed 1750 µs; otherwise it is 3.5 characters of 11 bits, or 38.5 bit times:
// 38,500,000 / 9600 gives 4010 µs and 600 Bd gives 64166 µs.
LinkParams rtu_line(std::uint32_t baud = 115200, bool echo = false) {
    const LineSettings line{baud, 8, mb_core::Parity::None, 1};
    return LinkParams{Framing::Rtu, echo, baud > 19200 ? 1750u : std::uint32_t(38'500'000 / baud), line};
}

// Answers every request with the chunks given, once per request.
Responder reply_with(std::vector<Chunk> chunks) {
    // The request is not looked at, so an MBAP reply made this way fits only the transaction id
    // written into it.
    return [chunks](std::span<const std::uint8_t>) { return chunks; };
}

// Turns an outcome into one string, so that tables of cases can hold and compare it. The last
// branch takes whatever is left and needs a text member; an added alternative without one would
// not compile until it is given a branch here.
std::string outcome_name(const FrameOutcome& o) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, FrameOutcome::Ok>) return "ok";
            else if constexpr (std::is_same_v<V, FrameOutcome::Exception>) return "exception " + std::to_string(v.code);
            else if constexpr (std::is_same_v<V, FrameOutcome::Timeout>) return "timeout";
            else if constexpr (std::is_same_v<V, FrameOutcome::CrcMismatch>) return "crc";
            else return "malformed: " + v.text;
        },
        o.value);
}

TEST(RtuExchange, FramingRules) {
    const Bytes good = rtu("01 03 06 00 0A 00 0B 00 0C");
    Bytes bad_crc = good;
    // Only the last byte of the checksum changes, so length, unit and function code are still
    // right and nothing but the sum can give the damage away.
    bad_crc.back() ^= 0x55;
    const Bytes zero_count = rtu("01 03 00");
    // The stray field counts bytes skipped before the reply, which are left out of the response.
    // The quiet field says whether the exchange leaves a quiet period on the link: it does after a
    // time-out or a damaged or unexpected reply, and not after a good reply or an exception.
    struct Case {
        const char* name;
        std::vector<Chunk> reply;
        std::string outcome;
        std::size_t stray;
        Bytes response;
        bool quiet;
    };
    // The pieces are cut where the reader has to decide something. Two bytes give unit and
    // function code but not yet the length; the third is the byte count. None of the garbage bytes
    // equals unit 1, so all three are skipped. A reply that stops halfway ends as a time-out, and
    // the four bytes that came are kept.
    std::vector<Case> cases{
        {"whole reply", {{500us, good}}, "ok", 0, good, false},
        {"reply in three pieces", {{300us, Bytes(good.begin(), good.begin() + 2)}, {2ms, Bytes(good.begin() + 2, good.begin() + 3)},
                                   {4ms, Bytes(good.begin() + 3, good.end())}}, "ok", 0, good, false},
        {"garbage before the unit", {{300us, hvx_test::bytes("FF 00 7E")}, {1ms, good}}, "ok", 3, good, false},
        {"exception needs five bytes", {{300us, rtu("01 83 02")}}, "exception 2", 0, rtu("01 83 02"), false},
        {"byte count 0 needs five bytes", {{300us, zero_count}}, "malformed: byte count 0, expected 6", 0, zero_count, true},
        {"CRC mismatch", {{300us, bad_crc}}, "crc", 0, bad_crc, true},
        {"unexpected function code", {{300us, hvx_test::bytes("01 07 00")}, {1ms, hvx_test::bytes("00 11")}},
         "malformed: unexpected function code 0x07", 0, hvx_test::bytes("01 07 00 00 11"), true},
        {"nothing", {}, "timeout", 0, {}, true},
        {"half a reply", {{300us, Bytes(good.begin(), good.begin() + 4)}}, "timeout", 0, Bytes(good.begin(), good.begin() + 4), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so the stray count starts at zero and no quiet period carries
        // over from the case before.
        Rig rig(rtu_line(), reply_with(c.reply));
        const auto ex = rig.exchange(read3, 1, 200ms);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), c.outcome);
        EXPECT_EQ(ex->response, c.response);
        EXPECT_EQ(rig.conn.link->stray_bytes, c.stray);
        EXPECT_EQ(rig.conn.link->quiet_until.has_value(), c.quiet);
        EXPECT_EQ(ex->request, rtu("01 03 00 00 00 03"));
        if (c.outcome == "ok") {
            EXPECT_TRUE(ex->reply);
        }
    }
}

TEST(RtuExchange, AnUnexpectedFunctionCodeIsReadUntilSilenceOrItsSizeCap) {
    const Request write{Request::WriteSingleRegister{1, 7}};
    {
        // A write's reply needs no third byte to be recognised as another function code.
        Rig rig(rtu_line(), reply_with({{300us, hvx_test::bytes("01 07")}}));
        // Both time checks compare with the far deadline instead of a tight figure, so a slow
        // machine does not fail them while an exchange that waits for its time-out does.
        const auto started = Clock::now();
        const auto ex = rig.exchange(write, 1, far_deadline);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), "malformed: unexpected function code 0x07");
        EXPECT_EQ(ex->response, hvx_test::bytes("01 07"));
        EXPECT_LT(Clock::now() - started, far_deadline) << "ends when the line falls silent, not at the deadline";
    }
    {
        // A line that keeps talking is cut off once more than 520 bytes are buffered.
        std::vector<Chunk> flood{{300us, hvx_test::bytes("01 07")}};
        // The whole flood is 2 + 20 × 50 = 1002 bytes. The cap of 520 is passed with the eleventh
        // piece, at 552 bytes, so a reader that stops there leaves the rest of the flood unread.
        for (int i = 1; i <= 20; ++i) flood.push_back({std::chrono::microseconds(300 + 500 * i), Bytes(50, 0xAA)});
        Rig rig(rtu_line(), reply_with(flood));
        const auto ex = rig.exchange(read3, 1, 1000ms);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), "malformed: unexpected function code 0x07");
        EXPECT_GT(ex->response.size(), mb_engine::port::max_unexpected_bytes);
        EXPECT_LT(ex->response.size(), 2u + 20 * 50) << "not read to the end";
        EXPECT_TRUE(rig.conn.link->quiet_until);
    }
}

TEST(RtuExchange, CrcMismatchCarriesBothSums) {
    Bytes bad = rtu("01 03 02 00 01");
    // The checksum travels low byte first, so bytes 5 and 6 are put together in reverse. For the
    // same reason the 34 12 written below must be reported as 0x1234.
    const std::uint16_t computed = std::uint16_t(bad[5] | (bad[6] << 8));
    bad[5] = 0x34;
    bad[6] = 0x12;
    Rig rig(rtu_line(), reply_with({{300us, bad}}));
    const auto ex = rig.exchange(Request{Request::ReadHoldingRegisters{0, 1}});
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->outcome, (FrameOutcome{FrameOutcome::CrcMismatch{computed, 0x1234}}));
}

TEST(RtuExchange, Echo) {
    const Bytes request = rtu("01 03 00 00 00 03");
    const Bytes reply = rtu("01 03 06 00 0A 00 0B 00 0C");
    {
        // With echo on, the first bytes on the line are compared with the request and taken away.
        // The response kept by the exchange is the reply alone.
        Rig rig(rtu_line(115200, true), reply_with({{100us, request}, {1ms, reply}}));
        const auto ex = rig.exchange(read3);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), "ok");
        EXPECT_EQ(ex->response, reply);
    }
    {
        // An adapter that does not echo: the reply is taken for the echo.
        Rig rig(rtu_line(115200, true), reply_with({{100us, reply}}));
        // The reply already differs from the request in its third byte, 06 against 00. The
        // exchange ends as malformed with a quiet period, because bytes of the reply may still be
        // on the line.
        const auto ex = rig.exchange(read3);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), "malformed: the echo differs from the request (is echo really on?)");
        EXPECT_TRUE(rig.conn.link->quiet_until);
    }
    {
        // Silence is reported as a time-out and not as a wrong echo, since there is nothing to
        // compare.
        Rig rig(rtu_line(115200, true), reply_with({}));
        const auto ex = rig.exchange(read3, 1, 5ms);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), "timeout");
    }
}

TEST(RtuTiming, QuietPeriodAndTransmissionTime) {
    using std::chrono::microseconds;
    // The quiet period is half the time-out but at least 20 ms: half of 30 ms would be 15 ms.
    EXPECT_EQ(mb_engine::port::quiet_period(1000ms), 500ms);
    EXPECT_EQ(mb_engine::port::quiet_period(30ms), 20ms);
    const LineSettings line{9600, 8, mb_core::Parity::None, 1};
    // Without parity a character is 10 bits: 80 bits at 9600 Bd are 8333.3 µs, rounded up. Parity
    // makes it 11 bits, so 88 bits at 19200 Bd are 4583.3 µs, rounded up to 4584. Without line
    // settings there is no serial line to wait for, and the time is 0.
    EXPECT_EQ(mb_engine::port::transmission_time(line, 8), microseconds(8334));
    EXPECT_EQ(mb_engine::port::transmission_time(LineSettings{19200, 8, mb_core::Parity::Even, 1}, 8), microseconds(4584));
    EXPECT_EQ(mb_engine::port::transmission_time(std::nullopt, 8), microseconds(0));
}

TEST(RtuTiming, ExchangesKeepTheGapAndTheReplyTimeStartsAfterTransmission) {
    // 600 Bd: gap 64166 µs, 8 bytes take 133334 µs on the wire.
    FakeDevice device;
    device.rtu = true;
    device.units[1] = {};
    device.delay = 60ms;  // 30 ms after the time-out, 103 ms before transmission + time-out
    Rig rig(rtu_line(600), device.responder());
    for (int i = 0; i < 2; ++i) {
        // The wait runs to about 133 + 30 = 163 ms after the write, so the reply at 60 ms is in
        // time. A time-out counted from the write would have ended at 30 ms.
        const auto ex = rig.exchange(read3, 1, 30ms);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), "ok");
    }
    ASSERT_EQ(rig.log->writes.size(), 2u);
    const auto second_write = rig.log->writes[1].at;
    // The reply cannot have come before the write time plus the delay. Measuring the gap from
    // there gives a lower bound that does not depend on how soon the test's thread was woken.
    const auto first_reply_end = rig.log->writes[0].at + device.delay;
    EXPECT_GE(second_write - first_reply_end, 64166us);
}

TEST(RtuTiming, BroadcastReturnsAtOnceAndTheNextWaitsForItsTransmission) {
    Rig rig(rtu_line(9600), reply_with({}));
    const auto started = Clock::now();
    // Unit 0 is the broadcast address and no unit replies to it, so the exchange counts as done
    // once the request is handed over, with an empty response.
    const auto ex = rig.exchange(Request{Request::WriteSingleRegister{1, 7}}, 0, far_deadline, true);
    ASSERT_TRUE(ex);
    EXPECT_EQ(outcome_name(ex->outcome), "ok");
    EXPECT_TRUE(ex->response.empty());
    EXPECT_LT(Clock::now() - started, far_deadline) << "no wait for the time-out";
    rig.exchange(Request{Request::WriteSingleRegister{1, 7}}, 0, far_deadline, true);
    ASSERT_EQ(rig.log->writes.size(), 2u);
    // The first call returned before its 8 bytes had left the line. The second write has to wait
    // for their 8334 µs and for the gap of 4010 µs after them, or the two requests would run
    // together on the line.
    EXPECT_GE(rig.log->writes[1].at - rig.log->writes[0].at, 8334us + 4010us);
}

TEST(RtuTiming, QuietPeriodSwallowsTheRestOfALateReply) {
    // The first exchange times out at 100 ms; its reply comes after that, while the 50 ms quiet
    // period is read. Sent any later, it would be taken for the reply to the second request.
    const Bytes late = rtu("01 03 06 00 0A 00 0B 00 0C");
    // Counts the requests, so that the late reply goes with the first one and a different, prompt
    // reply with the second.
    int n = 0;
    Rig rig(rtu_line(), [&](std::span<const std::uint8_t>) -> std::vector<Chunk> {
        if (n++ == 0) return {Chunk{.bytes = late, .late = true}};
        return {{300us, rtu("01 03 06 00 01 00 02 00 03")}};
    });
    const auto first = rig.exchange(read3, 1, 100ms);
    ASSERT_TRUE(first);
    EXPECT_EQ(outcome_name(first->outcome), "timeout");
    const auto second = rig.exchange(read3, 1, 100ms);
    ASSERT_TRUE(second);
    EXPECT_EQ(outcome_name(second->outcome), "ok");
    // Had the late reply been taken for this request, the registers would be 10, 11 and 12. RTU
    // frames carry no transaction id, so only the time spent reading the line empty tells the two
    // apart.
    EXPECT_EQ(second->reply, (mb_core::pdu::Response{mb_core::pdu::Response::Registers{{1, 2, 3}}}));
    EXPECT_EQ(rig.conn.link->stray_bytes, late.size());
    // Half of the 100 ms time-out, counted from the end of the first exchange and not from its
    // start.
    EXPECT_GE(rig.log->writes[1].at - first->finished, 50ms);
}

TEST(RtuExchange, UnexpectedBytesAreDrainedBeforeTheRequest) {
    Rig rig(rtu_line(), reply_with({{300us, rtu("01 03 02 00 05")}}));
    // These bytes begin like a genuine reply of unit 1 with one register. Left in the buffer, they
    // would be read as the answer to the request and fail on their checksum, so they are read out
    // before the request is sent and counted as stray.
    rig.stream->inject({0us, hvx_test::bytes("01 03 02 99 99 00 00")});
    const auto ex = rig.exchange(Request{Request::ReadHoldingRegisters{0, 1}});
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->reply, (mb_core::pdu::Response{mb_core::pdu::Response::Registers{{5}}}));
    EXPECT_EQ(rig.conn.link->stray_bytes, 7u);
}

TEST(MbapExchange, TransactionIdsRunFromOneAndWrap) {
    FakeDevice device;
    device.units[1] = {};
    Rig rig({}, device.responder());
    rig.exchange(read3);
    // Put just before the wrap so that three exchanges cross it. The id is 16 bits wide and goes
    // from 65535 through 0, which is used like any other id.
    rig.conn.link->next_transaction = 65535;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(outcome_name(rig.exchange(read3)->outcome), "ok");
    std::vector<std::uint16_t> ids;
    // The id is in the first two bytes of the frame, high byte first.
    for (const auto& w : rig.log->writes) ids.push_back(std::uint16_t((w.bytes[0] << 8) | w.bytes[1]));
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 65535, 0, 1}));
    rig.relink(device.responder());
    rig.exchange(read3);
    EXPECT_EQ(rig.log->writes[0].bytes[1], 1) << "a new link starts again at 1";
}

TEST(MbapExchange, ReplyRules) {
    struct Case {
        const char* name;
        std::vector<Chunk> reply;
        std::string outcome;
        std::size_t stray;
    };
    // Carries id 1, which fits because each case has a new link and ids start at 1.
    const Bytes good = mbap(1, "01 03 06 00 0A 00 0B 00 0C");
    Bytes protocol = good;
    // The protocol id is in bytes 2 and 3, high byte first, so this makes it 1.
    protocol[3] = 1;
    // The id decides first. A frame with another id is skipped whole, here 6 + 5 = 11 stray bytes,
    // and the wait goes on. Once the id fits, a wrong unit, protocol id or byte count ends the
    // exchange as malformed.
    std::vector<Case> cases{
        {"ok", {{200us, good}}, "ok", 0},
        {"stray transaction id first", {{200us, mbap(7, "01 03 02 00 01")}, {1ms, good}}, "ok", 11},
        {"header and body apart", {{200us, Bytes(good.begin(), good.begin() + 5)}, {2ms, Bytes(good.begin() + 5, good.end())}}, "ok", 0},
        {"protocol id", {{200us, protocol}}, "malformed: MBAP protocol id 1, expected 0", 0},
        {"another unit", {{200us, mbap(1, "09 03 06 00 0A 00 0B 00 0C")}}, "malformed: reply from unit 9", 0},
        {"exception", {{200us, mbap(1, "01 83 02")}}, "exception 2", 0},
        {"short byte count", {{200us, mbap(1, "01 03 04 00 0A 00 0B")}}, "malformed: byte count 4, expected 6", 0},
        {"nothing", {}, "timeout", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({}, reply_with(c.reply));
        const auto ex = rig.exchange(read3, 1, 200ms);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), c.outcome);
        EXPECT_EQ(rig.conn.link->stray_bytes, c.stray);
        EXPECT_FALSE(rig.conn.link->quiet_until) << "MBAP links have no quiet period";
    }
}

TEST(MbapExchange, LateReplyOfATimedOutExchangeIsSkipped) {
    int n = 0;
    Rig rig({}, [&](std::span<const std::uint8_t> req) -> std::vector<Chunk> {
        // The reply repeats the id of the request it belongs to, so the late one carries the first
        // id while the second exchange waits for the next.
        const std::uint16_t tid = std::uint16_t((req[0] << 8) | req[1]);
        if (n++ == 0) return {{30ms, mbap(tid, "01 03 06 00 0A 00 0B 00 0C")}};
        return {{500us, mbap(tid, "01 03 06 00 01 00 02 00 03")}};
    });
    EXPECT_EQ(outcome_name(rig.exchange(read3, 1, 10ms)->outcome), "timeout");
    // The late reply is in flight while the second request goes out.
    rig.run([&]() -> asio::awaitable<void> {
        asio::steady_timer t(co_await asio::this_coro::executor, 25ms);
        // The 10 ms time-out and this 25 ms wait put the second request past the 30 ms at which
        // the late reply is due, so it is met before the right one.
        co_await t.async_wait(hvx_core::async::nothrow);
    });
    const auto ex = rig.exchange(read3, 1, 50ms);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->reply, (mb_core::pdu::Response{mb_core::pdu::Response::Registers{{1, 2, 3}}}));
    // The skipped frame is 6 bytes of header and 9 of unit and PDU.
    EXPECT_EQ(rig.conn.link->stray_bytes, 15u);
}

TEST(ReplyDeadline, EachExchangeEndsAtItsOwnTimeOut) {
    // The link's timer outlives exchanges: a long time-out before a short one must not delay the
    // short one's end, and a short one before a long one must not cut the long one short.
    struct Step {
        std::chrono::milliseconds timeout;
        std::optional<std::chrono::milliseconds> reply_after;
        std::string outcome;
    };
    // The order is the test. The 30 ms step follows a far deadline, and a reply after 120 ms
    // follows a 60 ms time-out. The 40 ms reply to the 15 ms step arrives during the last step,
    // about 25 ms in and ahead of that step's own at 30 ms, and has to be passed over by its id.
    const std::vector<Step> steps{
        {far_deadline, 1ms, "ok"}, {30ms, std::nullopt, "timeout"}, {60ms, 1ms, "ok"}, {far_deadline, 120ms, "ok"},
        {15ms, 40ms, "timeout"}, {200ms, 30ms, "ok"},
    };
    std::size_t k = 0;
    Rig rig({}, [&](std::span<const std::uint8_t> req) -> std::vector<Chunk> {
        const std::uint16_t tid = std::uint16_t((req[0] << 8) | req[1]);
        // The responder reads the loop's own counter, which works because k goes up only after the
        // exchange of its step has ended.
        const auto& step = steps.at(k);
        if (!step.reply_after) return {};
        return {{std::chrono::duration_cast<std::chrono::microseconds>(*step.reply_after),
                 mbap(tid, "01 03 06 00 0A 00 0B 00 0C")}};
    });
    for (; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        const auto started = Clock::now();
        const auto ex = rig.exchange(read3, 1, steps[k].timeout);
        ASSERT_TRUE(ex);
        EXPECT_EQ(outcome_name(ex->outcome), steps[k].outcome);
        if (steps[k].outcome == "timeout") {
            EXPECT_GE(Clock::now() - started, steps[k].timeout);
            // Before the long time-out before it, which a kept timer would wait for.
            EXPECT_LT(Clock::now() - started, far_deadline) << "ended late";
        }
    }
}

TEST(LinkLoss, ImpossibleMbapLengthsAndEndOfStreamDropTheLink) {
    struct Case {
        std::vector<Chunk> reply;
        std::string text;
    };
    // The size in the message is the length field plus the 6 bytes before it: 0 gives 6, 1 gives 7
    // and FF gives 261. The first two leave no room for a unit and a function code, and the last
    // is above the 260 bytes of the largest frame. With a wrong length the start of the next frame
    // cannot be found, so the link is dropped instead of skipping ahead.
    std::vector<Case> cases{
        {{{200us, hvx_test::bytes("00 01 00 00 00 00 01 03")}}, "connection lost: MBAP length 6 is impossible, the stream is out of step"},
        {{{200us, hvx_test::bytes("00 01 00 00 00 01 01 03")}}, "connection lost: MBAP length 7 is impossible, the stream is out of step"},
        {{{200us, hvx_test::bytes("00 01 00 00 00 FF 01 03")}}, "connection lost: MBAP length 261 is impossible, the stream is out of step"},
        {{{200us, {}, true}}, "connection lost: connection closed by the other side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig({}, reply_with(c.reply));
        EXPECT_FALSE(rig.exchange(read3));
        EXPECT_FALSE(rig.conn.link);
        EXPECT_TRUE(rig.log->closed);
        // Losing the link counts as one failed attempt and sets the time of the next one, so the
        // connection can be opened again without the test asking for it.
        EXPECT_EQ(rig.conn.attempts, 1u);
        EXPECT_TRUE(rig.conn.retry_at);
        const auto model = rig.model();
        const auto* failed = std::get_if<mb_engine::conn::ConnState::Failed>(&model.state.value);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->message, c.text);
        EXPECT_TRUE(model.frames.empty()) << "a lost exchange is not logged";
    }
    // An RTU line that reaches its end is lost the same way.
    Rig rig(rtu_line(), reply_with({{200us, {}, true}}));
    EXPECT_FALSE(rig.exchange(read3));
    EXPECT_FALSE(rig.conn.link);
    // Without a link nothing is sent and nothing is logged.
    EXPECT_FALSE(rig.exchange(read3));
    EXPECT_EQ(rig.model().frames.size(), 0u);
}

TEST(FrameLog, RecordsAreNumberedAndBounded) {
    FakeDevice device;
    device.units[1] = {};
    Rig rig({}, device.responder());
    const auto ex = rig.exchange(read3, 1);
    ASSERT_TRUE(ex);
    auto model = rig.model();
    ASSERT_EQ(model.frames.size(), 1u);
    const auto& f = model.frames[0];
    EXPECT_EQ(f.seq, 1u);
    EXPECT_EQ(f.fc, 3);
    EXPECT_EQ(f.unit, 1);
    EXPECT_EQ(f.request, ex->request);
    EXPECT_EQ(f.response, ex->response);
    EXPECT_LE(f.start_us, f.end_us);
    // Logging an exchange also feeds the bus figures, and the first one fixes the start time from
    // which their window is counted.
    EXPECT_EQ(rig.conn.stats.samples.size(), 1u);
    EXPECT_EQ(rig.conn.stats.first_start_us, f.start_us);

    // The same exchange is logged again by hand, which fills the log without 5000 runs over the
    // stream. With the first one that makes 5001 records; the oldest is dropped and its number is
    // not used again.
    for (int i = 0; i < 5000; ++i) mb_engine::port::log_exchange(rig.conn, *ex, 1, 3, mb_engine::purpose::poll);
    model = rig.model();
    EXPECT_EQ(model.frames.size(), mb_engine::model::max_frames);
    EXPECT_EQ(model.frames.front().seq, 2u);
    EXPECT_EQ(model.frames.back().seq, 5001u);
}

// The MBAP frame of `body` (unit and PDU) under transaction `id`.
Bytes mbap_of(std::uint16_t id, const Bytes& body) {
    // The body must not be empty: its first byte goes into the header as the unit, and the rest is
    // the PDU.
    return mb_core::frame::mbap_frame(id, body[0], std::span(body).subspan(1));
}

std::uint16_t transaction_of(std::span<const std::uint8_t> frame) { return std::uint16_t((frame[0] << 8) | frame[1]); }

// What the peer on loopback does with one request, and what the exchange must come to.
struct LoopbackStep {
    Request request;
    std::chrono::milliseconds timeout = far_deadline;
    Bytes answer{};                        // unit and PDU; empty: no answer
    std::size_t first_write = 0;           // the frame's bytes in a first write, the rest after a pause; 0: one write
    bool close = false;                    // the peer closes the connection instead of answering
    std::optional<std::size_t> reply_of{}; // a reply to this earlier step is in the buffer when this one goes out
    std::string outcome{};                 // "lost" for a link that ends
    // Left empty where no registers are expected; the test then checks the outcome alone.
    std::optional<std::vector<std::uint16_t>> values{};
};

// A Modbus TCP peer on loopback that answers request k as step k says, on a thread of its own.
class LoopbackPeer {
public:
    // The steps are kept by reference and read from the other thread, so the vector must outlive
    // the peer. The socket is already listening when the thread starts, so a client may connect
    // before accept is reached.
    explicit LoopbackPeer(const std::vector<LoopbackStep>& steps) : steps_(steps) {
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPeer() {
        ::shutdown(listener_, SHUT_RDWR);  // an accept still waiting ends
        // The thread is joined before the descriptors are closed, so it cannot be working on one
        // that is gone. Only the listener is shut down above; a read on an open connection ends
        // when the client closes its side, so the client has to go first.
        thread_.join();
        ::close(listener_);
        if (connection_ >= 0) ::close(connection_);
    }

    std::uint16_t port() const { return port_; }

    // Writes `bytes` at once, from the test's thread between exchanges.
    void send(const Bytes& bytes) { write_all(bytes); }

private:
    void write_all(std::span<const std::uint8_t> bytes) {
        // A socket may take fewer bytes than offered, so the rest is offered again. On an error it
        // gives up quietly, and the exchange in the test shows the missing bytes.
        while (!bytes.empty()) {
            const ssize_t n = ::write(connection_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes = bytes.subspan(std::size_t(n));
        }
    }
    // Collects n bytes over as many reads as that takes. False means that the stream ended or
    // failed first, which ends the peer's thread.
    bool read_exactly(std::uint8_t* into, std::size_t n) {
        while (n > 0) {
            const ssize_t got = ::read(connection_, into, n);
            if (got <= 0) return false;
            into += got;
            n -= std::size_t(got);
        }
        return true;
    }
    void serve() {
        connection_ = ::accept(listener_, nullptr, nullptr);
        if (connection_ < 0) return;
        for (const LoopbackStep& step : steps_) {
            std::uint8_t request[mb_core::frame::mbap_max_frame];
            // The prefix is read first because it announces the size of the frame. Reading exactly
            // that much leaves the next request at the start of a frame.
            if (!read_exactly(request, mb_core::frame::mbap_size_prefix)) return;
            const std::size_t size = mb_core::frame::mbap_announced_size(std::span(request, mb_core::frame::mbap_size_prefix));
            if (!read_exactly(request + mb_core::frame::mbap_size_prefix, size - mb_core::frame::mbap_size_prefix)) return;
            if (step.close) {
                std::this_thread::sleep_for(pause);  // while the reply is awaited
                ::close(std::exchange(connection_, -1));
                return;
            }
            // The request has been read but gets no reply, and the thread goes on to wait for the
            // next step's request.
            if (step.answer.empty()) continue;
            const Bytes reply = mbap_of(transaction_of(request), step.answer);
            const std::span<const std::uint8_t> bytes(reply);
            if (step.first_write == 0) {
                write_all(bytes);
                continue;
            }
            write_all(bytes.first(step.first_write));
            // The pause keeps the two parts apart. Written back to back, they could reach the
            // client in a single read and the cut would not be tested.
            std::this_thread::sleep_for(pause);
            write_all(bytes.subspan(step.first_write));
        }
    }

    static constexpr auto pause = 20ms;

    const std::vector<LoopbackStep>& steps_;
    // Declared before port_, which is read from this socket: members are initialised in the order
    // of their declaration.
    int listener_ = hvx_test::listen_on_loopback(1);
    int connection_ = -1;
    std::uint16_t port_ = hvx_test::local_port(listener_);
    std::thread thread_;
};

// `count` holding-register values whose two bytes differ, and the reply of unit 1 that carries them.
std::vector<std::uint16_t> counting(std::uint16_t count) {
    std::vector<std::uint16_t> values(count);
    for (std::uint16_t i = 0; i < count; ++i) values[i] = std::uint16_t(0x0100 + i);
    return values;
}
Bytes holding_reply(const std::vector<std::uint16_t>& values) {
    // The byte count has to fit in one byte; the 125 registers used at most give 250.
    Bytes body{1, 3, std::uint8_t(values.size() * 2)};
    for (std::uint16_t v : values) {
        body.push_back(std::uint8_t(v >> 8));
        body.push_back(std::uint8_t(v));
    }
    return body;
}

// A read answered with `values`, written in one piece or cut after `first_write` bytes. Its time-out
// is out of reach, so that only the whole reply ends it: a read that waits on bytes already in the
// buffer shows as a time-out.
LoopbackStep answered(const Request& request, const std::vector<std::uint16_t>& values, std::size_t first_write = 0) {
    // Fields not named here keep their defaults, which is where the far deadline and the absence
    // of an earlier reply come from.
    return {.request = request, .answer = holding_reply(values), .first_write = first_write, .outcome = "ok", .values = values};
}

LoopbackStep after_reply_of(std::size_t earlier, LoopbackStep step) {
    step.reply_of = earlier;
    return step;
}

TEST(MbapOverLoopback, EveryReplyIsReadWholeAsTheSocketDeliversIt) {
    const Request read125{Request::ReadHoldingRegisters{0, 125}};
    const auto three = counting(3), many = counting(125);
    const LoopbackStep unanswered{.request = read3, .timeout = 30ms, .outcome = "timeout"};
    const LoopbackStep peer_closes{.request = read3, .close = true, .outcome = "lost"};
    struct Case {
        const char* name;
        std::vector<LoopbackStep> steps;
        std::size_t stray;
    };
    // A cut at 5 falls inside the length field, one at 8 after the function code, and one at 257
    // leaves two bytes of the 259 for later. The 15 stray bytes are one whole reply with three
    // registers. In the late reply case it carries the id of step 0, two requests before the one
    // it precedes.
    const std::vector<Case> cases{
        {"one piece, then again", {answered(read3, three), answered(read3, three)}, 0},
        {"header and body apart", {answered(read3, three, 5)}, 0},
        {"cut after the function code", {answered(read3, three, 8)}, 0},
        // 259 bytes: the first read takes 256 and the rest is already there.
        {"longer than one read, then a short one", {answered(read125, many), answered(read3, three)}, 0},
        {"longer than one read, in two pieces", {answered(read125, many, 257)}, 0},
        // Bytes that arrive after the last read of an exchange, while no read waits.
        {"a repeated reply in the buffer before the next request",
         {answered(read3, three), after_reply_of(0, answered(read3, three))}, 15},
        {"late reply of a timed-out request in the buffer",
         {unanswered, answered(read3, three), after_reply_of(0, answered(read3, three))}, 15},
        {"peer closes while the reply is awaited", {answered(read3, three), peer_closes}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer(c.steps);
        // Declared after the peer and so destroyed before it, which ends the client's side before
        // the peer joins its thread.
        Rig rig;
        rig.run([&]() -> asio::awaitable<void> {
            auto opened = co_await mb_engine::transport::open_tcp("127.0.0.1", peer.port(), 3000ms);
            // A failure is recorded with ADD_FAILURE because the ASSERT macros use a plain return,
            // which a coroutine does not allow. The check after the run then stops the test.
            if (opened) rig.conn.link.emplace(rig.conn.params, std::move(*opened), Clock::now());
            else ADD_FAILURE() << opened.error().message;
        });
        ASSERT_TRUE(rig.conn.link);
        std::vector<std::uint16_t> ids;  // of the steps' requests
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            SCOPED_TRACE(k);
            const LoopbackStep& step = c.steps[k];
            if (step.reply_of) {
                // Written before the request, and the runtime has seen it arrive with no read waiting.
                peer.send(mbap_of(ids.at(*step.reply_of), holding_reply(three)));
                rig.run([&]() -> asio::awaitable<void> {
                    asio::steady_timer t(co_await asio::this_coro::executor, 20ms);
                    co_await t.async_wait(hvx_core::async::nothrow);
                });
            }
            const auto ex = rig.exchange(step.request, 1, step.timeout);
            if (step.outcome == "lost") {
                EXPECT_FALSE(ex);
                EXPECT_FALSE(rig.conn.link);
                const auto model = rig.model();
                const auto* failed = std::get_if<mb_engine::conn::ConnState::Failed>(&model.state.value);
                ASSERT_TRUE(failed);
                EXPECT_EQ(failed->message, "connection lost: connection closed by the other side");
                continue;
            }
            ASSERT_TRUE(ex);
            // Time-outs are added too, so the index in ids is the index of the step, which
            // reply_of relies on. A lost step adds nothing and therefore has to be the last one.
            ids.push_back(transaction_of(ex->request));
            EXPECT_EQ(outcome_name(ex->outcome), step.outcome);
            if (step.values) {
                EXPECT_EQ(ex->reply, (mb_core::pdu::Response{mb_core::pdu::Response::Registers{*step.values}}));
                EXPECT_EQ(ex->response, mbap_of(transaction_of(ex->request), step.answer)) << "the whole frame";
            }
        }
        // The case in which the peer closes has no link left to look at. In the others the buffer
        // must be empty: a byte left over would be read as the start of the next reply.
        if (rig.conn.link) {
            EXPECT_EQ(rig.conn.link->stray_bytes, c.stray);
            EXPECT_TRUE(rig.conn.link->rx.empty()) << "bytes left behind";
        }
    }
}

}  // namespace
