// The server page's figures and its refresh: the status strip's texts and tones for the edge values
// a server sends, and the re-read asked once the facts are 5 s old, on an injected clock.
#include "screen_lines.hpp"

#include <opc_ui/server/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
namespace nodes = opc_ui::nodes;

// Positions in the array that status_cells returns, in the strip's order; the tests below also use
// 0 for the state, 1 for the up time and 5 for the channel. A cell added or moved in the strip
// shifts all of these.
constexpr std::size_t service_level = 2, clock_figure = 3, round_trip_cell = 4;

// The optional fields (service level, clock offset, start time) stay unset here, so a test that
// does not set one gets the cell's "-" text.
opc_ui::server::ServerNodesFacts facts() {
    opc_ui::server::ServerNodesFacts f;
    f.state_name = "Running";
    f.running = true;
    f.round_trip_ms = 3.25;
    return f;
}

// Takes the whole read outcome, not just the facts, so the same connection serves for a server not
// read yet, being read, failed or read. The outcome travels in live_share, where the page looks it
// up.
opc_ui::live::ConnSnapshot conn_with(opc_ui::server::ServerNodesRead read) {
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plant";
    conn.name = "Plant";
    conn.policy = "Basic256Sha256";
    conn.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    conn.is_connected = true;
    auto info = std::make_shared<nodes::ServerInfo>();
    info->server_nodes = std::move(read);
    conn.live_share = info;
    return conn;
}

TEST(ServerPageCells, ServiceLevelClockAndRoundTripTexts) {
    struct Case {
        std::optional<std::uint8_t> level;
        std::optional<std::int64_t> offset;
        double trip;
        std::string level_value, level_note, clock_value, trip_value;
        opc_ui::server::CellTone clock_tone;
    };
    // The offset is in milliseconds and its tone goes by the exact value: 1000 is still Plain and
    // 1001 is Warn, though both print "+1.00 s". The round trip likewise picks its format before
    // rounding: 9.96 is below 10, keeps one decimal and prints "10.0 ms", while 10.0 prints "10
    // ms". Without a level the note is left with the node id alone.
    const Case cases[] = {
        {255, 0, 9.96, "255", "healthy, full data · i=2267", "+0.00 s", "10.0 ms", opc_ui::server::CellTone::Plain},
        {254, 1000, 10.0, "254", "degraded · i=2267", "+1.00 s", "10 ms", opc_ui::server::CellTone::Plain},
        {0, 1001, 123.4, "0", "degraded · i=2267", "+1.00 s", "123 ms", opc_ui::server::CellTone::Warn},
        {std::nullopt, -1500, 0.5, "-", "i=2267", "-1.50 s", "0.5 ms", opc_ui::server::CellTone::Warn},
        {std::nullopt, std::nullopt, 2, "-", "i=2267", "-", "2.0 ms", opc_ui::server::CellTone::Plain},
    };
    for (const Case& c : cases) {
        auto f = facts();
        f.service_level = c.level;
        f.clock_offset = c.offset;
        f.round_trip_ms = c.trip;
        const auto cells = opc_ui::server::status_cells(conn_with(f), f, 0);
        SCOPED_TRACE(c.clock_value + " " + c.trip_value);
        EXPECT_EQ(cells[service_level].value, c.level_value);
        EXPECT_EQ(cells[service_level].note, c.level_note);
        EXPECT_EQ(cells[clock_figure].value, c.clock_value);
        EXPECT_EQ(cells[clock_figure].tone, c.clock_tone);
        EXPECT_EQ(cells[round_trip_cell].value, c.trip_value);
    }
}

TEST(ServerPageCells, StateUpAndChannel) {
    auto f = facts();
    f.start_time = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC
    const auto conn = conn_with(f);
    // The third argument is the wall clock in Unix milliseconds. 90'000 ms after the start is a
    // minute and a half, and the cell shows the whole minutes only.
    auto cells = opc_ui::server::status_cells(conn, f, *f.start_time + 90'000);
    EXPECT_EQ(cells[0].value, "Running");
    EXPECT_EQ(cells[0].tone, opc_ui::server::CellTone::Good);
    EXPECT_EQ(cells[1].value, "1 min");
    EXPECT_EQ(cells[1].note, "since 2023-11-14 22:13:20");
    EXPECT_EQ(cells[5].value, "Encrypted");
    EXPECT_EQ(cells[5].note, "Basic256Sha256");

    f.running = false;
    f.state_name = "Suspended";
    f.start_time.reset();
    // `conn` still holds the facts as they were before these edits, so the Bad tone shows that the
    // cells are built from the facts passed beside it.
    cells = opc_ui::server::status_cells(conn, f, 0);
    EXPECT_EQ(cells[0].tone, opc_ui::server::CellTone::Bad);
    EXPECT_EQ(cells[1].value, "-");
    EXPECT_EQ(cells[1].note, "");
}

// Draws the page in a headless frame and keeps the actions that frame asked for, so a test can
// look at both the text and the requests.
struct PageScreen {
    tessel_ui::testing::Harness harness;
    std::vector<opc_ui::action::UiAction> queue;

    void draw(const opc_ui::live::ConnSnapshot& conn, opc_ui::server::PageClock clock) {
        // Without this the requests of earlier frames would add up, and the counts of exactly one
        // read per frame would fail.
        queue.clear();
        harness.frame([&](tessel_ui::Ui& ui) { opc_ui::server::server_page(ui, conn, queue, clock); });
    }
    // Line by line: the strip's cells and the page's blocks stay apart.
    std::string text() const { return opc_ui_test::screen_text(harness); }
    std::vector<opc_ui::action::ReadServerInfo> reads() const {
        std::vector<opc_ui::action::ReadServerInfo> out;
        for (const auto& a : queue)
            if (const auto* read = std::get_if<opc_ui::action::ReadServerInfo>(&a)) out.push_back(*read);
        return out;
    }
};

TEST(ServerPageRefresh, ReadsAgainOnceTheFactsAreFiveSecondsOld) {
    auto f = facts();
    const auto read_at = std::chrono::steady_clock::time_point{} + 100s;
    f.read_at = read_at;
    const auto conn = conn_with(f);
    PageScreen s;

    // The clock is a steady time, which gives the age of the facts, and a wall time in
    // milliseconds. At 4999 ms the facts are one millisecond short of due.
    s.draw(conn, {read_at + 4999ms, 0});
    EXPECT_TRUE(s.reads().empty()) << "still fresh";
    // The expected texts have no spaces because the text read back from the screen has none
    // between its words.
    EXPECT_NE(s.text().find("lastRead·refreshedevery5s"), std::string::npos) << s.text();
    // The delay is the time left until the refresh, capped at a second: at an age of 4.5 s that is
    // 500 ms, at an age of 0 the 5 s left become 1 s.
    EXPECT_EQ(opc_ui::server::repaint_delay(f, read_at + 4500ms), 500ms) << "drawn again when the refresh is due";
    EXPECT_EQ(opc_ui::server::repaint_delay(f, read_at), 1s) << "and at least once a second for the age";

    // An age of exactly 5 s is already due. The page does not remember having asked, so whatever
    // handles the action has to cope with the same request on each frame.
    for (const auto late : {5s, 9s}) {
        s.draw(conn, {read_at + late, 0});
        ASSERT_EQ(s.reads().size(), 1u) << "asked on every frame until a newer read arrives";
        EXPECT_EQ(s.reads()[0].conn, "plant");
        EXPECT_TRUE(s.reads()[0].refresh);
    }
}

TEST(ServerPageStates, WaitingFailedAndTheSkewNote) {
    PageScreen s;
    s.draw(conn_with(opc_ui::server::ServerNodesNotRead{}), {});
    ASSERT_EQ(s.reads().size(), 1u);
    EXPECT_FALSE(s.reads()[0].refresh) << "the first read";
    EXPECT_NE(s.text().find("Readingtheserver"), std::string::npos);

    s.draw(conn_with(opc_ui::server::ServerNodesReading{}), {});
    EXPECT_TRUE(s.reads().empty()) << "one read at a time";
    EXPECT_NE(s.text().find("Readingtheserver"), std::string::npos);

    s.draw(conn_with(opc_ui::server::ServerNodesFailed{"BadTimeout"}), {});
    EXPECT_TRUE(s.reads().empty()) << "a failed read is not retried by the page";
    EXPECT_NE(s.text().find("BadTimeout"), std::string::npos);
    EXPECT_NE(s.text().find("ThestandardServernodescouldnotberead."), std::string::npos);

    auto f = facts();
    f.clock_offset = -1500;
    // The clock stands at the facts' own read time, so their age is zero and no refresh comes into
    // play. An offset of -1500 ms gives the note; 1000 ms, the largest that the strip shows as
    // Plain, gives none.
    s.draw(conn_with(f), {f.read_at, 0});
    EXPECT_NE(s.text().find("Theserverclockis1.5sbehindthiscomputer."), std::string::npos) << s.text();
    f.clock_offset = 1000;
    s.draw(conn_with(f), {f.read_at, 0});
    EXPECT_EQ(s.text().find("Theserverclockis"), std::string::npos) << "a second is noise";
}

}  // namespace
