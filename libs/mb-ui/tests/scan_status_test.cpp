// What the unit scan's page says about a scan: the status line through a scan's life, the present
// count, the worst-case note, the connection's description, the toolbar's rows, and which findings
// become rows, what their reply column says and whether they count as present.
#include <mb_ui/scan/rows.hpp>
#include <mb_ui/scan/status.hpp>
#include <mb_ui/scan/unit_table.hpp>

#include <gtest/gtest.h>

namespace {

using mb_engine::model::ScanState;
using mb_engine::scanner::UnitFinding;
using mb_engine::scanner::UnitScan;
using namespace mb_ui::scan;

// Builds a scan state without findings; a test that needs some fills units itself. The total comes
// from the settings, so units 10 to 20 give 11, and a progress below it with running off stands
// for a stopped scan.
ScanState report(UnitScan scan, std::uint32_t progress, bool running) {
    ScanState s;
    s.owner = "line";
    s.settings = {scan};
    s.total = mb_engine::scanner::ScanSettings{scan}.total();
    s.progress = progress;
    s.running = running;
    // A start at five seconds leaves room for a clock reading before it.
    s.started_us = 5'000'000;
    return s;
}

TEST(ScanStatus, StatusLineFollowsTheScan) {
    EXPECT_EQ(status_text(nullptr, 0), "Not run yet");
    // Both ends are probed, which makes 11 units.
    const UnitScan range{10, 20, true, 50};
    const auto text = [&](std::uint32_t progress, bool running) {
        const auto s = report(range, progress, running);
        return status_text(&s, 0);
    };
    // The unit shown is the first one plus the progress: 10 + 4 gives 14. At progress 11 the sum
    // would be 21, past the range, so the line stays at 20.
    EXPECT_EQ(text(0, true), "Probing unit 10 of 10\u201320");
    EXPECT_EQ(text(4, true), "Probing unit 14 of 10\u201320");
    EXPECT_EQ(text(11, true), "Probing unit 20 of 10\u201320") << "held at the last";
    EXPECT_EQ(text(4, false), "Stopped after 4 of 11");
    // The same stopped state reads "Finished" instead of "Stopped" because its progress equals the
    // total.
    const auto done = report(range, 11, false);
    // The age counts from started_us and is rounded down: 59.9 s still reads 59 s, and 60 s
    // becomes 1 min. With unsigned times, a clock before the start would wrap to a huge age if it
    // were simply subtracted.
    const struct {
        std::uint64_t now_us;
        const char* text;
    } ages[] = {{0, "Finished 0 s ago"},  // a clock before the start counts as no time
                {5'000'000 + 59'900'000, "Finished 59 s ago"},
                {5'000'000 + 60'000'000, "Finished 1 min ago"},
                {5'000'000 + 3'600'000'000, "Finished 1 h ago"}};
    for (const auto& a : ages) EXPECT_EQ(status_text(&done, a.now_us), a.text) << a.now_us;
}

TEST(ScanStatus, PresentCountKeepsTheFlagTheScanStartedWith) {
    auto s = report({1, 9, false, 50}, 9, false);
    // With the flag off the values count: units 1, 4 and 9, where neither a missing value nor the
    // value 0 makes a unit absent.
    s.units = {UnitFinding{1, 900, UnitFinding::Value{7}},         UnitFinding{2, 900, UnitFinding::Exception{2}},
               UnitFinding{3, 900, UnitFinding::Exception{0x0B}},  UnitFinding{4, 900, UnitFinding::Value{std::nullopt}},
               UnitFinding{5, 50'000, UnitFinding::NoReply{}},     UnitFinding{6, 50'000, UnitFinding::NoReply{}},
               UnitFinding{7, 900, UnitFinding::Exception{0x0A}},  UnitFinding{8, 50'000, UnitFinding::NoReply{}},
               UnitFinding{9, 900, UnitFinding::Value{0}}};
    EXPECT_EQ(present_count(s), 3u);
    // The flag is read from the scan's own settings. Turning it on adds unit 2 with its exception
    // 02 and gives four; units 3 and 7 stay out, since 0B and 0A come from a gateway.
    std::get<UnitScan>(s.settings.value).exception_counts = true;
    EXPECT_EQ(present_count(s), 4u) << "a gateway's 0A or 0B says the unit is not there, and silence never counts";
}

TEST(ScanStatus, WorstCaseNoteTakesTheEstimatesSeconds) {
    // The note takes what follows the first "≈", up to a second one if there is one. Without the
    // sign the whole text is kept, as with the dash, and the last case shows that a trailing blank
    // is not trimmed.
    EXPECT_EQ(worst_case_note("247 \u00d7 50 ms \u2248 12.4 s"), "worst case 12.4 s");
    EXPECT_EQ(worst_case_note("\u2014"), "worst case \u2014");
    EXPECT_EQ(worst_case_note("a \u2248 b \u2248 c"), "worst case b ");
}

TEST(ScanStatus, DescriptionNamesTheLine) {
    mb_engine::ConnectionProfile p;
    mb_engine::RtuTransport rtu;
    rtu.path = "/dev/ttyUSB0";
    rtu.line = {9600, 8, mb_core::Parity::None, 1};
    p.transport = {rtu};
    // For a serial line the adapter's product text stands first and the device path does not
    // appear; the transports below are described without an adapter.
    EXPECT_EQ(connection_description(p, mb_ui::views::SerialAdapter{"ttyUSB0", std::string("FTDI FT232R")}),
              "FTDI FT232R \u00b7 9600 8N1");
    EXPECT_EQ(connection_description(p, mb_ui::views::SerialAdapter{"ttyUSB0", std::nullopt}), " \u00b7 9600 8N1");
    // The answer turns on whether a serial line is behind the connection: no for RTU and for RTU
    // over TCP, yes for plain TCP.
    EXPECT_FALSE(per_socket_probes(p));
    p.transport = {mb_engine::TcpTransport{"plc.local", 502, std::nullopt}};
    EXPECT_EQ(connection_description(p, std::nullopt), "plc.local:502");
    EXPECT_TRUE(per_socket_probes(p));
    p.transport = {mb_engine::RtuOverTcpTransport{"gw", 4001, std::nullopt, {19200, 8, mb_core::Parity::Even, 1}}};
    EXPECT_EQ(connection_description(p, std::nullopt), "gw:4001 \u00b7 19200 8E1");
    EXPECT_FALSE(per_socket_probes(p));
    // An IPv6 host is put in brackets, or its last group could not be told from the port.
    p.transport = {mb_engine::RtuOverTcpTransport{"fe80::2", 4001, std::nullopt, {19200, 8, mb_core::Parity::Even, 1}}};
    EXPECT_EQ(connection_description(p, std::nullopt), "[fe80::2]:4001 \u00b7 19200 8E1");
    p.transport = {mb_engine::TcpTransport{"::1", 5020, std::nullopt}};
    EXPECT_EQ(connection_description(p, std::nullopt), "[::1]:5020");
    mb_engine::SimulatorTransport sim;
    // The simulator's bind text already holds host and port and is shown as it is; a line, once
    // set, is appended and turns the per-socket answer to no.
    sim.tcp_bind = "127.0.0.1:5020";
    p.transport = {sim};
    EXPECT_EQ(connection_description(p, std::nullopt), "127.0.0.1:5020");
    EXPECT_TRUE(per_socket_probes(p)) << "a simulator without a serial line";
    sim.line = mb_core::LineSettings{57600, 8, mb_core::Parity::None, 1};
    p.transport = {sim};
    EXPECT_EQ(connection_description(p, std::nullopt), "127.0.0.1:5020 \u00b7 57600 8N1");
    EXPECT_FALSE(per_socket_probes(p));
}

TEST(ScanStatus, ToolbarWrapsItsItemsInOrder) {
    const std::array<float, toolbar_items> widths{92, 92, 104, 214, 256, 170, 76};
    // The expected slots follow from a content width 24 below the given one and gaps of 8. The
    // seven widths add up to 1004, and six gaps make 1052, which fits 1256 in one row.
    const auto wide = toolbar_layout(widths, 1280);
    // A single row is 46 high, while the wrapped rows below are 40.
    EXPECT_EQ(wide.row_heights, std::vector<float>{46});
    EXPECT_EQ(wide.slots[1].x, 100);
    EXPECT_EQ(wide.slots[6].x, 92 + 92 + 104 + 214 + 256 + 170 + 6 * 8);

    // 600 wide: from, to, timeout and probe end at 526 of 576; the switch would pass it.
    const auto medium = toolbar_layout(widths, 600);
    std::vector<std::size_t> rows;
    for (const auto& s : medium.slots) rows.push_back(s.row);
    // The second row holds 256 + 8 + 170 + 8 + 76 = 518 of 576, so two rows are enough.
    EXPECT_EQ(rows, (std::vector<std::size_t>{0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(medium.row_heights, (std::vector<float>{40, 40}));
    // Each new row starts again at the left edge.
    EXPECT_EQ(medium.slots[4].x, 0);

    // Under 256 of content every wide item is cut to it and the switch's row grows for its label.
    const auto narrow = toolbar_layout(widths, 220);
    EXPECT_EQ(narrow.slots[4].width, 196);
    // With 196 of content, from and to share a row (92 + 8 + 92 = 192). The timeout, the probe cut
    // from 214, the switch cut from 256, and the last two items (170 + 8 + 76 = 254) each need
    // their own, which makes six.
    EXPECT_EQ(narrow.row_heights.size(), 6u);
    EXPECT_EQ(narrow.row_heights[narrow.slots[4].row], 54);
    EXPECT_EQ(narrow.row_heights[0], 40);
    // Rows may only grow from item to item, so wrapping never moves a later item ahead of an
    // earlier one.
    for (std::size_t i = 1; i < toolbar_items; ++i) EXPECT_GE(narrow.slots[i].row, narrow.slots[i - 1].row);
}

// One finding of unit 5, configured or not, with the switch off or on: whether it becomes a row, what
// the reply column says, whether it offers "Add as device" and whether it counts as present.
TEST(ScanStatus, RowsAndPresenceFollowTheReplyKindAndTheSwitch) {
    using Answer = decltype(UnitFinding::answer);
    // Code 02 is an answer from the unit itself, while 0B is a gateway saying that nobody
    // answered; the table expects the latter to be treated like silence throughout.
    const Answer ok = UnitFinding::Value{0x00E6}, ex02 = UnitFinding::Exception{2}, gateway = UnitFinding::Exception{0x0B},
                 silent = UnitFinding::NoReply{};
    // Being configured decides whether a unit without an answer keeps a row; the switch decides
    // only whether an exception counts. "Add as device" needs both an unconfigured unit and a
    // reply that counts.
    const struct Case {
        Answer answer;
        bool configured;
        bool counts;
        std::optional<std::string> reply;  // none: no row
        bool add;
        bool present;
    } cases[] = {
        {ok, false, false, "ok", true, true},
        {ok, false, true, "ok", true, true},
        {ok, true, false, "ok", false, true},
        {ex02, false, false, "exception 02 \u00b7 not counted", false, false},
        {ex02, false, true, "exception 02 \u2192 present", true, true},
        {ex02, true, false, "exception 02 \u00b7 not counted", false, false},
        {ex02, true, true, "exception 02 \u2192 present", false, true},
        {gateway, false, true, std::nullopt, false, false},
        {gateway, true, true, "timeout", false, false},
        {silent, false, false, std::nullopt, false, false},
        {silent, false, true, std::nullopt, false, false},
        {silent, true, false, "timeout", false, false},
        {silent, true, true, "timeout", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.answer.index() << (c.configured ? " configured" : "")
                                          << (c.counts ? " counting" : ""));
        auto s = report({1, 9, c.counts, 50}, 9, false);
        s.units = {UnitFinding{5, 1'200, c.answer}};
        // The device list is the only thing that differs between a configured and an unconfigured
        // case, and without maps no guess can come in.
        const std::vector<KnownDevice> devices = c.configured ? std::vector<KnownDevice>{{5, "pump"}} : std::vector<KnownDevice>{};
        // The rows are built without the switch. It reaches the count through the scan's settings,
        // and the reply text and the add offer as an argument.
        const auto rows = build_rows(s.units, devices, {});
        // Row and presence are checked apart, because a configured silent unit has a row and is
        // still not present.
        ASSERT_EQ(rows.size(), c.reply ? 1u : 0u);
        EXPECT_EQ(present_count(s), c.present ? 1u : 0u);
        // There is no rows[0] to look at when no row is expected.
        if (!c.reply) continue;
        EXPECT_EQ(reply_text(rows[0], c.counts), *c.reply);
        EXPECT_EQ(offers_add(rows[0], c.counts), c.add);
        EXPECT_EQ(rows[0].device, c.configured ? std::optional<std::string>("pump") : std::nullopt);
    }
}

TEST(ScanStatus, ConfiguredUnitsThatStayedSilentKeepTheirRowsInProbingOrder) {
    // Listed out of order, so the rows can only come out as 2, 3, 7 by following the findings.
    const std::vector<KnownDevice> devices{{7, "pump"}, {2, ""}, {40, "later"}, {1, "below"}};
    std::vector<UnitFinding> findings;  // units 2..11 probed
    // The finding at index i belongs to unit i + 2, which the overrides below rely on.
    for (std::uint8_t unit = 2; unit <= 11; ++unit) findings.push_back({unit, 50'000, UnitFinding::NoReply{}});
    findings[1].answer = UnitFinding::Value{1};           // unit 3
    findings[3].answer = UnitFinding::Exception{0x0B};    // unit 5
    findings[5].answer = UnitFinding::Value{2};           // unit 7
    // Unit 2 stays because it is configured, 3 because it answered, and 7 for both reasons; the
    // other silent units have neither and drop out.
    const auto rows = build_rows(findings, devices, {});
    std::vector<std::pair<int, bool>> shown;
    for (const auto& r : rows) shown.emplace_back(r.finding.unit, r.answered);
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{2, false}, {3, true}, {7, true}}))
        << "unit 5's gateway miss is no row; unit 1 and 40 lie outside the probed units";
    // The empty name is a name that is set, which is what marks unit 2 as configured.
    EXPECT_EQ(rows[0].device, std::optional<std::string>(""));
    EXPECT_EQ(rows[2].device, std::optional<std::string>("pump"));
}

}  // namespace
