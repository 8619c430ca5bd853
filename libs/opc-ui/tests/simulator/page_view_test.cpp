// The bench simulator panel drawn from a made-up snapshot through the headless harness: its
// header and foot texts, the seven switches and what a flip queues, where the faults dock, the
// variable grid's cells, and the login line that names the user but never holds the password.
#include "screen_lines.hpp"

#include <opc_ui/views/rows.hpp>
#include <opc_ui/simulator/sim_grid.hpp>
#include <opc_ui/simulator/page.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using opc_ui::live::BenchSignal;
using opc_ui::live::BenchSnapshot;
namespace bench_view = opc_ui::simulator;

// Draws the simulator panel from a snapshot made by hand, so a test sets fault bits, a restart or
// an error directly and reads the outcome back as screen text, rectangles and painted colours.
// Clicks end in an action list that the test inspects; no plug-in carries the actions out, so the
// snapshot changes only when a test changes it. These three signals give one Bad, one Uncertain
// and one Good row. The summary, foot and status styles are also checked as plain functions,
// without drawing.
std::vector<BenchSignal> sample_signals() {
    return {
        {"", "Filtration", "ns=2;s=Filtration.F201.Turbidity", "Double", "NTU", "0.12", "sine", 0x8000'0000u, false, "Turbidity"},
        {"", "Storage", "ns=2;s=Storage.T301.Level", "Double", "m", "3.40", "sine", 0x4000'0000u, true, "Level"},
        {"", "", "ns=2;s=Setpoint", "Double", "", "2.00", "static", 0, true, "Setpoint"},
    };
}

// The body captures this object's address, so a screen must stay where it was built: the body of a
// copy would still draw from the first one's snapshot and queue into its actions.
struct BenchPanelScreen {
    tessel_ui::testing::Harness harness;
    opc_ui::live::Snapshot snapshot;
    std::vector<opc_ui::action::UiAction> actions;
    std::string user = "bench-op";

    explicit BenchPanelScreen(ImVec2 display = {1280, 800}) : harness({.display = display}) {
        BenchSnapshot b;
        b.endpoint_url = "opc.tcp://127.0.0.1:4841/halvex";
        // The list is shared and const, so a test that wants other rows replaces the whole list.
        b.signals = std::make_shared<const std::vector<BenchSignal>>(sample_signals());
        snapshot.bench = b;
    }
    // The panel gets pointers to the snapshot and the action list on each frame, so what a test
    // changes between two draws shows in the next one.
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        bench_view::simulator_panel(ui, {&snapshot, &actions, user}, "uasim");
    };
    // Two frames run, so checks look at a layout that has already been through one.
    void draw() {
        harness.frame(body);
        harness.frame(body);
    }
    std::string screen() const { return opc_ui_test::screen_text(harness); }
    // The wanted text is squeezed before the search to match the form of the screen text, so
    // callers can write it with its normal spaces.
    bool reads(std::string_view text) const { return screen().find(opc_ui_test::squeezed(std::string(text))) != std::string::npos; }
};

TEST(BenchPanelTexts, SummaryAndFootFollowTheRecord) {
    struct Case {
        std::uint16_t faults;
        bool restarting;
        std::string summary;
    };
    // The summary counts the set bits among the lowest seven: 0b1010100 has bits 2, 4 and 6, so
    // three faults. 0xff has eight bits set but still reads seven. A restart hides the count, even
    // when it is zero.
    const Case cases[] = {
        {0, false, "no faults"},
        {0b1, false, "1 fault on"},
        {0b1010100, false, "3 faults on"},
        {0x7f | 0x80, false, "7 faults on"},  // a bit above the seven is no fault
        {0b11, true, "restarting the server"},
        {0, true, "restarting the server"},
    };
    for (const Case& c : cases) {
        BenchSnapshot b;
        b.faults = c.faults;
        b.restarting = c.restarting;
        EXPECT_EQ(bench_view::fault_summary(b), c.summary) << c.faults << " " << c.restarting;
    }
    EXPECT_EQ(bench_view::restart_foot(0), "Values and messages change at once; the rest restart the server");
    EXPECT_EQ(bench_view::restart_foot(1), "The server restarted 1 time for a switch");
    EXPECT_EQ(bench_view::restart_foot(2), "The server restarted 2 times for a switch");
}

TEST(BenchPanelDraw, NothingWithoutABenchRecord) {
    BenchPanelScreen s;
    s.snapshot.bench.reset();
    s.draw();
    EXPECT_EQ(s.screen(), "");
}

TEST(BenchPanelDraw, HeaderNamesTheUrlTheUserAndTheSummary) {
    BenchPanelScreen s;
    // Bits 0 and 2 make the two faults of the header, and the server_starts of 2 gives the number
    // in the foot line.
    s.snapshot.bench->faults = 0b101;
    s.snapshot.bench->server_starts = 2;
    s.draw();
    EXPECT_TRUE(s.reads("Serving opc.tcp://127.0.0.1:4841/halvex")) << s.screen();
    EXPECT_TRUE(s.reads("Anonymous and bench-op")) << s.screen();
    EXPECT_TRUE(s.reads("2 faults on")) << s.screen();
    EXPECT_TRUE(s.reads("The server restarted 2 times for a switch")) << s.screen();
    EXPECT_FALSE(s.reads("Restarting the server for a fault switch.")) << s.screen();
}

TEST(BenchPanelDraw, RestartErrorWinsOverRestarting) {
    BenchPanelScreen s;
    s.snapshot.bench->restarting = true;
    s.draw();
    EXPECT_TRUE(s.reads("Restarting the server for a fault switch.")) << s.screen();
    // The restarting flag is still set from the first half, so both states hold at once and the
    // error has to replace the restart notice.
    s.snapshot.bench->restart_error = "port 4841 is taken";
    s.draw();
    EXPECT_TRUE(s.reads("The server did not come back after a restart.")) << s.screen();
    EXPECT_TRUE(s.reads("port 4841 is taken")) << s.screen();
    EXPECT_FALSE(s.reads("Restarting the server for a fault switch.")) << s.screen();
}

TEST(BenchPanelDraw, EverySwitchQueuesItsKindAndTheFlippedState) {
    BenchPanelScreen s;
    s.snapshot.bench->faults = 0b0100100;  // revise-sampling and expired-certificate on
    // One index serves three purposes: the row in fault_rows, the bit in the faults mask and the
    // number in the queued action.
    for (std::size_t kind = 0; kind < bench_view::fault_rows.size(); ++kind) {
        s.draw();
        // Cleared after the draw, so the single action expected below can only come from the
        // click.
        s.actions.clear();
        const tessel_ui::Rect r = s.harness.rect(bench_view::fault_rows[kind].title);
        // An empty rectangle has no meaningful centre to click, so it ends the test here.
        ASSERT_GT(r.width(), 0) << kind;
        s.harness.click(r.centre(), s.body);
        ASSERT_EQ(s.actions.size(), 1u) << kind;
        const auto* set = std::get_if<opc_ui::action::SetSimFault>(&s.actions[0]);
        ASSERT_NE(set, nullptr) << kind;
        EXPECT_EQ(set->fault, kind);
        // Bits 2 and 5 of 0b0100100 are set, so clicking those two asks for off and the other five
        // ask for on.
        EXPECT_EQ(set->on, kind != 2 && kind != 5) << kind;
    }
    EXPECT_EQ(s.snapshot.bench->faults, 0b0100100) << "the panel shows the record, never its own guess";
}

TEST(BenchPanelDraw, FaultsDockAtTheBottomUpTo960AndAtTheRightAbove) {
    // The two widths sit on both sides of the limit: 960 is the last that docks at the bottom, 961
    // the first that docks at the right. There the titles must start beyond x = 561, within the
    // last 400 pixels.
    for (const float width : {960.0f, 961.0f}) {
        BenchPanelScreen s({width, 800});
        s.draw();
        const tessel_ui::Rect first = s.harness.rect(bench_view::fault_rows[0].title);
        ASSERT_GT(first.width(), 0) << width;
        if (width <= 960)
            EXPECT_LT(first.min.x, 200) << "docked at the bottom, the rows start at the left";
        else
            EXPECT_GT(first.min.x, width - 400) << "docked at the right";
    }
}

TEST(BenchPanelDraw, TheLoginLineNeverHoldsThePassword) {
    BenchPanelScreen s;
    s.draw();
    ASSERT_TRUE(s.reads("Anonymous and bench-op"));
    EXPECT_TRUE(s.actions.empty()) << "drawing asks for nothing";
    // The panel is handed a user name but no password, so all that a press can do is queue a
    // request for the plug-in to do the copying.
    s.harness.click(s.harness.rect("Copy password").centre(), s.body);
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<opc_ui::action::CopyBenchPassword>(s.actions[0]))
        << "only the click asks for the password, and it asks the plug-in";
}

TEST(BenchGrid, StatusGivesStripeAndValueStyle) {
    const auto& c = tessel_ui::theme::DARK;
    struct Case {
        std::uint32_t status;
        bench_view::ValueTone tone;
        std::optional<tessel_ui::Colour> stripe;
        tessel_ui::Colour text;
        bool italic;
        bool struck;
    };
    // The two highest bits of an OPC UA status hold its severity: 00 Good, 01 Uncertain, 10 Bad.
    // The pattern 11 is shown as Bad too. Lower bits do not matter, so 0x00000100 is still Good.
    const Case cases[] = {
        {0, bench_view::ValueTone::Good, std::nullopt, c.code_number, false, false},
        {0x0000'0100u, bench_view::ValueTone::Good, std::nullopt, c.code_number, false, false},
        {0x4000'0000u, bench_view::ValueTone::Uncertain, c.warn, c.warn, true, false},
        {0x8000'0000u, bench_view::ValueTone::Bad, c.bad, c.bad, false, true},
        {0xC000'0000u, bench_view::ValueTone::Bad, c.bad, c.bad, false, true},
    };
    for (const Case& k : cases) {
        const auto tone = bench_view::value_tone(k.status);
        EXPECT_EQ(tone, k.tone) << k.status;
        EXPECT_EQ(bench_view::stripe_colour(tone, c), k.stripe) << k.status;
        const auto f = bench_view::value_format(tone, c);
        EXPECT_EQ(f.colour, k.text) << k.status;
        EXPECT_EQ(f.italics, k.italic) << k.status;
        EXPECT_EQ(f.strikethrough.visible(), k.struck) << k.status;
    }
    const auto bad = bench_view::value_format(bench_view::ValueTone::Bad, c);
    // The strike line is the text colour with its channels scaled by 0.6 and rounded to nearest,
    // alpha included; a channel of 255 becomes 153.
    EXPECT_EQ(bad.strikethrough.colour.r, std::uint8_t(std::lround(c.bad.r * 0.6f)));
    EXPECT_EQ(bad.strikethrough.colour.a, std::uint8_t(std::lround(c.bad.a * 0.6f)));
}

TEST(BenchGrid, RowsReadAsATableWithStripesOnlyOnFaultedValues) {
    BenchPanelScreen s;
    s.draw();
    // Cells of a row follow each other without spaces in the squeezed text. The Turbidity row is
    // checked in pieces because its NodeId is cut short, while the other two ids fit and their
    // rows read on through to the behaviour.
    for (const char* line : {"TurbidityFiltration", "0.12NTU", "LevelStoragens=2;s=Storage.T301.LevelDouble3.40msine",
                             "Setpointns=2;s=SetpointDouble2.00static"})
        EXPECT_TRUE(s.reads(line)) << line << "\n" << s.screen();
    EXPECT_TRUE(s.reads("ns=2;s=Filtration.F201.Turbi\u2026")) << "a NodeId wider than its column is cut\n" << s.screen();
    const auto& c = s.harness.ctx().colours();
    // The stripe is 2 px at the node cell's left edge, the page's left edge here.
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.harness, c.bad, {{0, 0}, {3, 800}})) << "Turbidity is Bad";
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.harness, c.warn, {{0, 0}, {3, 800}})) << "Level is Uncertain";
    // Only Setpoint stays, whose status is 0. The searched strip runs down the page's whole left
    // edge, so finding neither colour there means that no row has a stripe.
    s.snapshot.bench->signals = std::make_shared<const std::vector<BenchSignal>>(std::vector<BenchSignal>{sample_signals()[2]});
    s.draw();
    EXPECT_FALSE(tessel_ui::testing::painted_in(s.harness, c.bad, {{0, 0}, {3, 800}})) << "a Good value has no stripe";
    EXPECT_FALSE(tessel_ui::testing::painted_in(s.harness, c.warn, {{0, 0}, {3, 800}}));
}

TEST(PaintedText, AnEmptyTextTakesNoWidth) {
    tessel_ui::testing::Harness h;
    // Starting at -1 makes a measured 0 differ from a frame callback that never ran.
    float empty_width = -1, text_width = -1;
    h.frame([&](tessel_ui::Ui& ui) {
        empty_width = opc_ui::views::painted_text(ui, "", tessel_ui::FontId::proportional(12), ui.colours().text).rect.width();
        text_width = opc_ui::views::painted_text(ui, "Serving", tessel_ui::FontId::proportional(12), ui.colours().text).rect.width();
    });
    EXPECT_EQ(empty_width, 0);
    EXPECT_GT(text_width, 20);
}

}  // namespace
