// The write side of the register inspector and the session write list.
#include <mb_ui/writes/inspector_write.hpp>
#include <mb_ui/writes/live_plant.hpp>
#include <mb_ui/writes/session_writes.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_engine::engine::Command;
using mb_engine::model::WriteEntry;
using mb_engine::model::WriteResult;
namespace writes = mb_ui::writes;
using S = writes::BitWriteSection;

// The kind is set here and also passed on its own to the section test. Address 6 is the one the
// logged write in the inspector test refers to.
Register bit(RegisterKind kind, bool writable) {
    Register r;
    r.name = "pump_main";
    r.kind = kind;
    r.type = mb_core::ValueType::Bool;
    r.writable = writable;
    r.address = 6;
    return r;
}

// Connections differ only in transport and the read-only flag, so each expectation shows which
// condition is looked at first.
TEST(BitWriteSection, TheFirstMatchingRowDecides) {
    mb_engine::ConnectionProfile tcp;
    tcp.transport.value = mb_engine::TcpTransport{};
    auto read_only = tcp;
    read_only.read_only = true;
    mb_engine::ConnectionProfile sim;
    sim.transport.value = mb_engine::SimulatorTransport{};
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Coil, true), RegisterKind::Coil, tcp), S::Write);
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Coil, false), RegisterKind::Coil, tcp), S::ReadOnlyRegister);
    // A register that cannot be written shows nothing on a read-only connection or a simulator;
    // the reason is given only where the connection itself would allow a write.
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Coil, false), RegisterKind::Coil, read_only), S::None);
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Coil, false), RegisterKind::Coil, sim), S::None);
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Coil, true), RegisterKind::Coil, read_only), S::ReadOnlyConnection);
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Coil, true), RegisterKind::Coil, sim), S::Simulator);
    // Discrete inputs get no section even when the register is marked writable.
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Discrete, true), RegisterKind::Discrete, tcp), S::None);
    EXPECT_EQ(writes::bit_write_section(bit(RegisterKind::Discrete, false), RegisterKind::Discrete, tcp), S::None);
}

TEST(AddressRows, RangesHeldAt65535) {
    // For address 99 and two registers: 99 to 100 counted from zero, 100 to 101 counted from one,
    // 40001 + 99 = 40100 to 40101, and 99 = 0x63 for the first register alone.
    EXPECT_EQ(writes::address_rows(99, RegisterKind::Holding, 2),
              (std::array<std::string, 4>{"99\u2013100", "100\u2013101", "40100\u201340101", "0x0063"}));
    // The second register would be 65536, past the 16-bit range, so the end is held at 65535.
    EXPECT_EQ(writes::address_rows(65535, RegisterKind::Holding, 2)[0], "65535\u201365535");
    // A single address is shown without a range, and a coil's number takes a leading 0 where a
    // holding register has the 4.
    EXPECT_EQ(writes::address_rows(5, RegisterKind::Coil, 1), (std::array<std::string, 4>{"5", "6", "00006", "0x0005"}));
}

TEST(AddressSection, ItsCaptionCountsTheFourRowsBelowIt) {
    tessel_ui::testing::Harness h({.display = {420, 300}});
    h.frame([](tessel_ui::Ui& ui) { writes::address_section(ui, 99, RegisterKind::Holding, 1, mb_core::Notation::ZeroBased); });
    EXPECT_EQ(h.text_in(h.rect("Address")), "Addresssameregister,fournotations");
    const tessel_ui::Rect header = h.rect("Address");
    // The shares add up to 3.3, so the label column is 420 / 3.3 * 1.3, about 165 wide.
    const float label_right = 420 / 3.3f * 1.3f;  // the first of three columns in 1.3 : 1 : 1
    for (const auto& [row, label] : {std::pair{0, "Protocol(0-based)"}, {1, "1-based"}, {2, "4xxxx"}, {3, "Hex(wire)"}}) {
        // Rows are 22 high and follow the header directly, so row 2 starts 44 below it.
        const float top = header.max.y + 22.0f * float(row);
        EXPECT_EQ(h.text_in(tessel_ui::Rect({0, top}, {label_right, top + 22})), label) << "row " << row;
    }
}

TEST(CoilWrite, ALivePlantAsksForTheNameFirst) {
    mb_engine::ConnectionProfile p;
    p.id = "plant";
    std::uint64_t seq = 3;
    auto direct = writes::route_coil_write(p, 1, 4, true, seq);
    const auto& write = std::get<Command::Write>(std::get<Command>(direct).value);
    // The counter is raised before use: 3 becomes 4, and 4 is the id sent.
    EXPECT_EQ(write.request_id, 4u);
    EXPECT_EQ(write.values, std::vector<std::uint16_t>{1});
    // The same call now returns a confirmation to show instead of a command to send.
    p.live_plant = true;
    auto guarded = writes::route_coil_write(p, 1, 4, false, seq);
    ASSERT_TRUE(std::holds_alternative<writes::WriteConfirm>(guarded));
    EXPECT_EQ(std::get<writes::WriteConfirm>(guarded).value_text, "0");
    EXPECT_EQ(seq, 4u) << "no id is taken before the dialog sends";
}

TEST(SessionWrites, NewestFourOfTheRegisterWithTheirOutcome) {
    std::deque<WriteEntry> log;
    // The third value is the request id, the fifth the address and the last the unit, so this logs
    // ids 0 to 5 for address 10 of unit 1.
    for (std::uint16_t i = 0; i < 6; ++i) log.push_back(WriteEntry{{i}, WriteResult{WriteResult::Pending{}}, i, 0, 10, 0, 1});
    log.push_back(WriteEntry{{9}, WriteResult{WriteResult::Pending{}}, 9, 0, 10, 0, 2});
    const auto unit1 = writes::register_writes(log, 1, 10);
    ASSERT_EQ(unit1.size(), 4u);
    // The log is oldest first and the result newest first, so ids 5, 4, 3, 2 remain and 0 and 1
    // fall off.
    EXPECT_EQ(unit1.front()->request_id, 5u);
    EXPECT_EQ(unit1.back()->request_id, 2u);
    EXPECT_EQ(writes::register_writes(log, 2, 10).size(), 1u);
    EXPECT_TRUE(writes::register_writes(log, 1, 11).empty());

    // Written 100, 101 is 0x0064, 0x0065; read back 100, 102 is 0x0064, 0x0066, so the second word
    // differs.
    const WriteEntry diverged{{100, 101}, WriteResult{WriteResult::ReadBack{{100, 102}, 1}}, 1, 0, 10, 0, 1};
    auto line = writes::session_line(diverged);
    EXPECT_EQ(line.words, "0x00640065");
    EXPECT_EQ(line.outcome, " · read back 0x00640066");
    EXPECT_EQ(line.matches, false);
    EXPECT_EQ(writes::session_line(WriteEntry{{100, 101}, WriteResult{WriteResult::ReadBack{{100, 101}, 1}}, 1, 0, 10, 0, 1}).matches, true);
    // A shorter read-back counts as a mismatch even though the word it has is equal.
    EXPECT_EQ(writes::session_line(WriteEntry{{100, 101}, WriteResult{WriteResult::ReadBack{{100}, 1}}, 1, 0, 10, 0, 1}).matches, false);
    const auto failed = writes::session_line(WriteEntry{{1}, WriteResult{WriteResult::Error{"timed out"}}, 1, 0, 10, 0, 1});
    EXPECT_EQ(failed.outcome, " · failed: timed out");
    EXPECT_EQ(failed.tone, writes::SessionLine::Tone::Error);
    EXPECT_EQ(writes::session_line(WriteEntry{{1}, WriteResult{WriteResult::Written{5}}, 1, 0, 10, 0, 1}).outcome, " · written");
    EXPECT_EQ(writes::session_line(WriteEntry{{1}, WriteResult{WriteResult::Pending{}}, 1, 0, 10, 0, 1}).outcome, " · pending");
}

TEST(SessionWrites, TheClockGoesBackByTheEntrysAge) {
    const std::int64_t noon = 12 * 3600;
    // Times are in microseconds and the wall clock in seconds of the day: the entry is 100 - 70 =
    // 30 s old, so 30 s before noon.
    EXPECT_EQ(writes::write_clock(70'000'000, 100'000'000, noon), "11:59:30");
    EXPECT_EQ(writes::write_clock(200'000'000, 100'000'000, noon), "12:00:00") << "a time ahead of now reads as now";
    // 5 s after midnight less an age of 10 s is -5, which wraps to 86400 - 5 seconds.
    EXPECT_EQ(writes::write_clock(0, 10'000'000, 5), "23:59:55") << "before midnight wraps";
}

TEST(AvatarColour, LeadingHashesAndPairs) {
    using tessel_ui::Colour;
    EXPECT_EQ(writes::avatar_colour("#00ff00"), Colour::rgb(0x00ff00));
    EXPECT_EQ(writes::avatar_colour("##00ff00"), Colour::rgb(0x00ff00));
    // Three digits do not make three pairs, so the whole default colour 6e7380 is used.
    EXPECT_EQ(writes::avatar_colour("#0f0"), Colour::rgb(0x6e7380));
    // Only the unreadable pair falls back, to the default's byte in the same place: zz becomes 6e
    // while 00 and ff are kept.
    EXPECT_EQ(writes::avatar_colour("#zz00ff"), Colour::rgb(0x6e00ff));
}

TEST(BitInspector, AFrameOfAWritableCoilRequestsTheOtherState) {
    mb_engine::model::ConnectionModel c;
    c.profile.name = "Irrigation";
    c.profile.transport.value = mb_engine::TcpTransport{};
    // Unit 3 and address 6 match the input below, so this entry belongs to the coil shown.
    c.writes.push_back(WriteEntry{{1}, WriteResult{WriteResult::Written{900}}, 1, 0, 6, 0, 3});
    const Register coil = bit(RegisterKind::Coil, true);
    writes::BitInspectorInput in;
    // The input only points at the register, profile and writes, so these locals must live as long
    // as the frames drawn from it.
    in.reg = &coil;
    in.profile = &c.profile;
    in.writes = &c.writes;
    in.unit = 3;
    in.map_name = "irrigation-plc.mbmap.json";
    writes::BitInspectorOutput out;
    tessel_ui::testing::Harness h;
    auto frame = [&](tessel_ui::Ui& ui) { writes::bit_inspector_body(ui, in, out); };
    // The chooser has no rectangle until it has been drawn once, so a frame comes before the
    // click.
    h.frame(frame);
    ASSERT_TRUE(h.item("coil-value-chooser"));
    const auto track = h.rect("coil-value-chooser");
    const ImVec2 on_chip{track.max.x - 12, track.centre().y};  // ON is the right-hand chip
    h.click(on_chip, frame);
    EXPECT_EQ(out.requested, true);
    // Cleared so that the request from the first click cannot be taken for one from the second.
    out = {};
    in.write_in_flight = true;
    h.click(on_chip, frame);
    EXPECT_FALSE(out.requested) << "nothing while a write is in flight";
}

}  // namespace
