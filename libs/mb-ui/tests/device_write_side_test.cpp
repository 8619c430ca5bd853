// The device page's part of a write: the tracked coil write's outcome, status line and toast, and
// the text a register's value is offered in for editing.
#include <mb_ui/device/coil_write.hpp>
#include <mb_ui/device/inspector.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <bit>

namespace {

using mb_engine::model::WriteEntry;
using mb_engine::model::WriteResult;
using mb_ui::device::CoilWriteOutcome;

// Runs the two steps the page runs, outcome from the log and then status from the outcome, for
// unit 3. Both flags are put in front of the text, so one string comparison covers all three: a
// failed write reads "finished failed ...", one still under way has no prefix.
std::string status_of(std::optional<std::uint64_t> id, const std::deque<WriteEntry>& log) {
    const auto s = mb_ui::device::coil_write_status(mb_ui::device::coil_write_outcome(id, log), 3);
    return (s.finished ? "finished " : "") + std::string(s.failed ? "failed " : "") + s.text;
}

TEST(CoilWrite, TheLogEntryOfTheTrackedIdDecides) {
    std::deque<WriteEntry> log;
    // The third field is the write's id, 4 to 8 here, which the cases below look up. The number in
    // `Written` and the second one in `ReadBack` are durations in microseconds: 1500 is shown as 2
    // ms, 3000 as 3 ms, and 1 as 1 ms and not 0.
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Written{1500}}, 4, 0, 6, 0, 3});
    log.push_back(WriteEntry{{0}, WriteResult{WriteResult::ReadBack{{0}, 3000}}, 5, 0, 6, 0, 3});
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::ReadBack{{1}, 1}}, 6, 0, 6, 0, 3});
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Error{"exception 2: illegal data address"}}, 7, 0, 6, 0, 3});
    log.push_back(WriteEntry{{1}, WriteResult{WriteResult::Pending{}}, 8, 0, 6, 0, 3});
    // With no tracked id the outcome is None even though the log has entries, so writes made
    // elsewhere do not show up as this page's.
    EXPECT_TRUE(std::holds_alternative<CoilWriteOutcome::None>(mb_ui::device::coil_write_outcome(std::nullopt, log).value));
    // A pending entry and an id the log does not hold yet give the same text, so the status line
    // does not flicker between sending a write and its entry appearing.
    const std::pair<std::optional<std::uint64_t>, std::string> cases[] = {
        {4, "finished Unit 3 echoed the request · 2 ms"},
        {5, "finished Unit 3 echoed the request · 3 ms · read back OFF"},
        {6, "finished Unit 3 echoed the request · 1 ms · read back ON"},
        {7, "finished failed Write failed: exception 2: illegal data address"},
        {8, "Sending FC05 to unit 3…"},
        {99, "Sending FC05 to unit 3…"},  // not in the log yet
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(status_of(id, log), text) << *id;

    // The second argument is the state asked for and the third whether the write failed, so a
    // failed switch to OFF is named by the state that was not reached.
    const auto done = mb_ui::device::coil_toast("pump", true, false, 3);
    EXPECT_EQ(done.title, "pump → ON");
    EXPECT_EQ(done.body, "FC05 to unit 3");
    EXPECT_EQ(done.icon, tessel_ui::icons::check_circle_2);
    const auto failed = mb_ui::device::coil_toast("pump", false, true, 3);
    EXPECT_EQ(failed.title, "pump not switched OFF");
    EXPECT_EQ(failed.icon, tessel_ui::icons::x_circle);
}

mb_core::Register plain_holding(mb_core::ValueType type, mb_core::Scale scale = mb_core::Scale::mul(1)) {
    mb_core::Register r;
    r.name = "r";
    r.type = type;
    r.scale = scale;
    return r;
}

TEST(RegisterEditText, NumbersWithTheRegistersDecimalsAndCodesAsTheyAre) {
    using mb_core::ValueType;
    // Splits a float into two registers, high word first: 1.0f is 0x3F800000 and becomes 0x3F80,
    // 0x0000.
    const auto float_words = [](float f) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        return std::vector<std::uint16_t>{std::uint16_t(bits >> 16), std::uint16_t(bits)};
    };
    // The value has a label, yet the edit text is expected to be the code "3", not "door open".
    auto alarm = plain_holding(ValueType::Enum);
    alarm.enum_labels = {{0, "none"}, {3, "door open"}};
    // Signed values are stored as their 16-bit pattern: -1234 goes in as 64302 and must come out
    // as -1234 times 0.01, which is "-12.34". Bits are offered in decimal, so 0x0041 is "65", and
    // a time of day keeps its raw number. A register with no words read gives an empty text, not a
    // zero.
    const std::tuple<mb_core::Register, std::vector<std::uint16_t>, std::string> cases[] = {
        {plain_holding(ValueType::F32), float_words(21.46f), "21.5"},
        {plain_holding(ValueType::F32, mb_core::Scale::mul(0.1)), float_words(-0.4f), "0.0"},  // -0.04: no negative zero
        {plain_holding(ValueType::I16, mb_core::Scale::mul(0.01)), {std::uint16_t(-1234)}, "-12.34"},
        {plain_holding(ValueType::I16, mb_core::Scale::mul(0.01)), {std::uint16_t(-4)}, "-0.04"},
        {plain_holding(ValueType::I16), {std::uint16_t(-7)}, "-7"},
        {plain_holding(ValueType::TimeOfDay), {605}, "605"},
        {alarm, {3}, "3"},
        {plain_holding(ValueType::Bits), {0x0041}, "65"},
        {plain_holding(ValueType::U16), {}, ""},
    };
    for (const auto& [reg, words, text] : cases) EXPECT_EQ(mb_ui::device::register_edit_text(reg, words), text) << text;
}

}  // namespace
