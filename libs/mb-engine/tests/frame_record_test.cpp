// Outcome texts, exception names, lost-link texts and the printed form of a reply.
#include <mb_engine/frame_record.hpp>

#include <gtest/gtest.h>

namespace {

using mb_engine::FrameOutcome;
using mb_engine::port::LinkError;
using mb_core::pdu::ExceptionCode;
using mb_core::pdu::Response;

// The 250 passed along with every outcome shows up only in the timeout text. Exception codes print
// as two hex digits, so 0x0B gives "0B", and code 7 falls back to the general name. A malformed
// frame's text comes through unchanged.
TEST(FrameRecord, OutcomeTexts) {
    const struct {
        FrameOutcome outcome;
        const char* text;
    } cases[] = {
        {{FrameOutcome::Ok{}}, "ok"},
        {{FrameOutcome::Exception{2}}, "exception 02 (Illegal data address)"},
        {{FrameOutcome::Exception{0x0B}}, "exception 0B (Gateway target failed to respond)"},
        {{FrameOutcome::Exception{7}}, "exception 07 (Non-standard exception)"},
        {{FrameOutcome::Timeout{}}, "no reply in 250 ms"},
        {{FrameOutcome::CrcMismatch{0x1A2B, 0x00FF}}, "CRC mismatch (computed 1A2B, received 00FF)"},
        {{FrameOutcome::Malformed{"frame too short"}}, "frame too short"},
    };
    for (const auto& c : cases) EXPECT_EQ(mb_engine::conn::outcome_text(c.outcome, 250), c.text);
}

// The codes 7 and 9 lie between named ones, 12 follows the last one named above, and 0, 128 and
// 255 cover the ends of the byte range.
TEST(FrameRecord, CodesWithoutANameAreNonStandard) {
    // The loop variable is unsigned because a std::uint8_t streamed on failure would print as a
    // character, not a number.
    for (unsigned code : {0u, 7u, 9u, 12u, 128u, 255u})
        EXPECT_EQ(mb_engine::exception_display_name(std::uint8_t(code)), "Non-standard exception") << code;
    EXPECT_EQ(mb_engine::exception_display_name(6), "Server device busy");
    EXPECT_EQ(mb_engine::exception_display_name(10), "Gateway path unavailable");
}

TEST(FrameRecord, LinkErrorTexts) {
    EXPECT_EQ(LinkError{LinkError::Closed{}}.text(), "connection closed by the other side");
    EXPECT_EQ(LinkError{LinkError::Text{"MBAP length 5 is impossible, the stream is out of step"}}.text(),
              "MBAP length 5 is impossible, the stream is out of step");
    // The expected text is asked of the same error code, since the wording depends on the
    // platform's standard library.
    EXPECT_EQ(LinkError{LinkError::Io{std::make_error_code(std::errc::connection_reset)}}.text(),
              std::make_error_code(std::errc::connection_reset).message());
}

// An absent reply prints None and a present one is wrapped in Some. Register values are decimal,
// an empty list keeps its brackets, and an exception code without a name prints as Other with its
// number, as 7 does here.
TEST(FrameRecord, PrintedReplies) {
    const struct {
        std::optional<Response> reply;
        const char* text;
    } cases[] = {
        {std::nullopt, "None"},
        {Response{Response::Bits{{true, false, true}}}, "Some(Bits([true, false, true]))"},
        {Response{Response::Registers{{1, 65535}}}, "Some(Registers([1, 65535]))"},
        {Response{Response::Registers{}}, "Some(Registers([]))"},
        {Response{Response::WriteSingleCoil{3, true}}, "Some(WriteSingleCoil { addr: 3, on: true })"},
        {Response{Response::WriteSingleRegister{7, 300}}, "Some(WriteSingleRegister { addr: 7, value: 300 })"},
        {Response{Response::WriteMultiple{1, 3}}, "Some(WriteMultiple { addr: 1, qty: 3 })"},
        {Response{Response::Exception{3, ExceptionCode::IllegalDataAddress}},
         "Some(Exception { function: 3, code: IllegalDataAddress })"},
        {Response{Response::Exception{4, static_cast<ExceptionCode>(7)}}, "Some(Exception { function: 4, code: Other(7) })"},
    };
    for (const auto& c : cases) EXPECT_EQ(mb_engine::reply_debug_text(c.reply), c.text);
}

}  // namespace
