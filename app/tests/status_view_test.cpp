// The status bar: its texts, the segments it builds from the registry's state, the order in which
// they give way on a narrow bar, and clicks on a bar drawn in the headless harness.
#include "frame/bars/status_view.hpp"
#include "frame/bars/status_segments.hpp"
#include "bar_frames.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex_test;
using frame::Segment;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
namespace sb = tessel_ui::chrome::statusbar;

// Flattens a model to one string per segment, in bar order. A spacer prints as "|", so one
// comparison checks the texts, their order and the side of the gap each one falls on.
std::vector<std::string> labels(const frame::StatusBarModel& model) {
    std::vector<std::string> out;
    for (const Segment& s : model.segments) out.push_back(std::holds_alternative<sb::Spacer>(s.kind) ? "|" : s.text);
    return out;
}

// Builds an item as a plug-in would hand it over. The defaults give a toneless item without a
// command, so a test spells out just what it is about.
StatusSegment item(std::string text, StatusPlace place, Tone tone = Tone::None,
                   std::optional<std::string> command = std::nullopt) {
    StatusSegment s;
    s.text = std::move(text);
    s.place = place;
    s.tone = tone;
    s.command = std::move(command);
    return s;
}

TEST(StatusTexts, CountsWithThePluralRule) {
    // The protocol count is the second argument and is not derived from the list. The single
    // Modbus connection below, passed with 3, reads "3 protocols", and an empty list with 1 still
    // reads "1 protocol".
    std::vector<ConnectionSummary> none;
    EXPECT_EQ(frame::summary_text(none, 1), "0 connections · 0 sites · 1 protocol");
    EXPECT_EQ(frame::connected_text(none), "0 of 0 connected");
    std::vector<ConnectionSummary> one{summary("a", ProtocolKind::Modbus, LinkState::Serving, "bench")};
    EXPECT_EQ(frame::summary_text(one, 3), "1 connection · 1 site · 3 protocols");
    EXPECT_EQ(frame::connected_text(one), "1 of 1 connected");
    // Of Connected, Failed and Connecting, just the first counts as connected, giving 1 of 3; the
    // case before shows that Serving counts too. The site ids "", "" and "plant" make two distinct
    // sites.
    std::vector<ConnectionSummary> three{summary("a", ProtocolKind::Modbus, LinkState::Connected, ""),
                                         summary("b", ProtocolKind::Mqtt, LinkState::Failed, ""),
                                         summary("c", ProtocolKind::OpcUa, LinkState::Connecting, "plant")};
    EXPECT_EQ(frame::summary_text(three, 2), "3 connections · 2 sites · 2 protocols") << "an empty site id is one site";
    EXPECT_EQ(frame::connected_text(three), "1 of 3 connected");
    EXPECT_EQ(frame::problems_text(0), "0 problems");
    EXPECT_EQ(frame::problems_text(1), "1 problem");

    NotationChoice notation{{{"0", "Protocol (0-based)"}, {"1", "PLC (1-based)"}}, "1", "Address notation"};
    // The label comes with its index in the options, because the bar needs both the text to draw
    // and the option to mark as current. Id "1" is found at index 1.
    EXPECT_EQ(frame::notation_label(notation), std::make_pair(std::string("PLC (1-based)"), std::size_t(1)));
    // An id that matches no option falls back to the first one, at index 0. With no options the
    // index is also 0 but the text is empty, so 0 must not be used to index the list unless the
    // text or the list has been checked.
    notation.current = "x";
    EXPECT_EQ(frame::notation_label(notation), std::make_pair(std::string("Protocol (0-based)"), std::size_t(0)));
    notation.options.clear();
    EXPECT_EQ(frame::notation_label(notation), std::make_pair(std::string(), std::size_t(0)));
}

// The flag passed to to_segment picks the theme: true reads colours from DARK, false from LIGHT. A
// command normally makes a button and its absence a label.
TEST(StatusItemSegment, ToneAndCommandChooseKindAndColours) {
    const auto& dark = tessel_ui::theme::DARK;
    // The Lit tone is decided before the command: although this item carries "stop", it becomes a
    // live, unpulsed status and not a button.
    const Segment lit = frame::to_segment(item("Polling", StatusPlace::Left, Tone::Lit, "stop"), true);
    EXPECT_TRUE((std::holds_alternative<sb::Status>(lit.kind) && std::get<sb::Status>(lit.kind).live &&
                 !std::get<sb::Status>(lit.kind).pulse));
    // Tones differ in how far they reach. Good tints the icon and leaves the text colour unset,
    // while Bad below tints both icon and text.
    const Segment button = frame::to_segment(item("Decimal", StatusPlace::Left, Tone::Good, "fmt"), true);
    EXPECT_TRUE(std::holds_alternative<sb::Button>(button.kind));
    // Each item button gets this same bare id here. Telling several of them apart is left to the
    // step that assembles the bar, where the third segment, for example, answers to "protocol-2".
    EXPECT_EQ(button.id, "protocol");
    EXPECT_EQ(button.icon_colour, dark.good);
    EXPECT_FALSE(button.text_colour);
    const Segment bad = frame::to_segment(item("Refused", StatusPlace::Left, Tone::Bad), false);
    EXPECT_TRUE(std::holds_alternative<sb::Label>(bad.kind));
    EXPECT_EQ(bad.icon_colour, tessel_ui::theme::LIGHT.bad);
    EXPECT_EQ(bad.text_colour, tessel_ui::theme::LIGHT.bad);
    EXPECT_EQ(frame::to_segment(item("m", StatusPlace::Left, Tone::Muted), true).text_colour, dark.text_muted);
    EXPECT_EQ(frame::to_segment(item("w", StatusPlace::Left, Tone::Warning), true).icon_colour, dark.warn);
    const Segment plain = frame::to_segment(item("n", StatusPlace::Left, Tone::None), true);
    EXPECT_FALSE(plain.icon_colour);
    EXPECT_FALSE(plain.text_colour);
}

// Builds models from a real Registry over mock plug-ins. The registry owns the mocks; mb and mq
// merely borrow them, so they stay valid as long as the registry keeps its entries.
class StatusModel : public ::testing::Test {
protected:
    // A Modbus plug-in listing "pump" (connected) and "press" (not connected) and an MQTT plug-in with
    // no connections.
    void SetUp() override {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(
            ProtocolKind::Modbus,
            std::vector<ConnectionSummary>{summary("pump"), summary("press", ProtocolKind::Modbus,
                                                                    LinkState::NotConnected, "line-2")});
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Mqtt);
        // The raw pointers have to be taken before the unique_ptrs are moved into the entries
        // below; afterwards modbus and mqtt are null.
        mb = modbus.get();
        mq = mqtt.get();
        // Two rows, of levels 0 and 2, yet the tests expect "1 problem": the level decides whether
        // a row counts, so the bar's number is not simply the number of rows.
        ON_CALL(*mb, problem_rows()).WillByDefault(Return(std::vector<ProblemRow>{problem(0), problem(2)}));
        ON_CALL(*mb, notation_options())
            .WillByDefault(Return(NotationChoice{{{"0", "Protocol (0-based)"}, {"1", "PLC"}}, "1", "Address notation"}));
        std::vector<PluginEntry> entries;
        // Entry order fixes the plug-in indices the tests expect: Modbus is 0 and MQTT is 1.
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));
    }
    static ProblemRow problem(std::uint8_t level) {
        ProblemRow p;
        p.title = "Timeout";
        p.level = ProblemLevel(level);
        return p;
    }
    frame::StatusBarModel model(std::optional<halvex::TabKey> key) {
        // The strip is emptied first, so a test can call this several times without the tab of an
        // earlier call still being open. Without a key no tab is open at all.
        tabs = {};
        if (key) tabs.open_tab(*key, true);
        return frame::status_bar_model(registry, tabs, "plant-floor.hvx.yaml", true);
    }

    Registry registry;
    model::TabStrip tabs;
    NiceMock<MockProtocol>* mb = nullptr;
    NiceMock<MockProtocol>* mq = nullptr;
};

TEST_F(StatusModel, WithoutATabTheWorkspaceAndTheSummaryShow) {
    const frame::StatusBarModel m = model(std::nullopt);
    // Both protocols are counted although MQTT lists no connection, so the protocol number follows
    // the plug-ins. "pump" is connected and "press" is not, hence 1 of 2.
    EXPECT_EQ(labels(m), (std::vector<std::string>{"Workspace", "1 of 2 connected", "1 problem", "|",
                                                   "2 connections · 2 sites · 2 protocols"}));
    // std::get throws when the segment holds another kind, so this line also checks that the
    // workspace is drawn as a metric.
    const auto& workspace = std::get<sb::Metric>(m.segments[0].kind);
    EXPECT_EQ(workspace.label, "plant-floor.hvx.yaml");
    EXPECT_FALSE(workspace.keep_value) << "the workspace's detail does not yield";
    EXPECT_FALSE(m.segments[0].shrink);
    EXPECT_EQ(m.segments[2].icon_colour, tessel_ui::theme::DARK.bad) << "one problem: the red icon";
    EXPECT_EQ(m.segments[4].min_window_width, 960.0f);
    // Actions run parallel to segments: the action at an index belongs to the segment at the same
    // index. Here 1 is the connection count and 2 the problem count.
    EXPECT_EQ(m.actions[1], frame::StatusAction(frame::status_action::SwitchMenu{}));
    EXPECT_EQ(m.actions[2], frame::StatusAction(frame::status_action::ShowProblems{}));
    EXPECT_FALSE(m.notation);
}

TEST_F(StatusModel, AConnectionTabShowsItsIdentityItemsBadgeAndNotation) {
    // The flag is changed in the mock's own list, so the registry has to merge again before a
    // model is built from it.
    mb->listed[0].live_plant = true;
    registry.merge_connections();
    // One item for three of the places. The Text item becomes the label inside the identity
    // segment and gets no segment of its own, the Left one goes between the connection count and
    // the problems, and the Right ones follow the spacer in the order given.
    EXPECT_CALL(*mb, status_bar(_, _))
        .WillOnce(Return(std::vector<StatusSegment>{item("Polling 250 ms", StatusPlace::Text),
                                                    item("Unit 1", StatusPlace::Left, Tone::None, "unit"),
                                                    item("12 req/s", StatusPlace::Right, Tone::Good),
                                                    item("0.4% errors", StatusPlace::Right, Tone::Warning, "stats")}));
    const frame::StatusBarModel m = model(halvex::TabKey::with_target("device", "pump"));
    EXPECT_EQ(labels(m), (std::vector<std::string>{"Name of pump", "1 of 2 connected", "Unit 1", "1 problem",
                                                   "Live plant: writes ask for the name", "|", "12 req/s",
                                                   "0.4% errors", "PLC"}));
    const auto& identity = std::get<sb::Metric>(m.segments[0].kind);
    EXPECT_EQ(identity.swatch, tessel_ui::Colour::rgb(0x1e9aa6));
    EXPECT_EQ(identity.label, "Polling 250 ms");
    EXPECT_TRUE(identity.keep_value && identity.clickable);
    // The identity may shrink to nothing but has priority 1, while the right-hand items below have
    // priority 0 and stop at 64. Lower priorities give way first, so the name is squeezed last.
    EXPECT_EQ(m.segments[0].shrink->min_width, 0);
    EXPECT_EQ(m.segments[0].shrink->priority, 1);
    EXPECT_EQ(m.actions[0], frame::StatusAction(frame::status_action::ConnectionMenu{}));
    // The command travels with the index of the plug-in that supplied the item, 0 for Modbus, so
    // that a click can be sent back to the right plug-in.
    EXPECT_EQ(m.actions[2], frame::StatusAction(frame::status_action::Command{"unit", 0}));
    // The live-plant badge: red at 0.11 behind, red mixed with the strong text.
    EXPECT_EQ(m.segments[4].text_colour, tessel_ui::Colour::argb(0xffe38c87));
    EXPECT_EQ(m.segments[4].fill, (tessel_ui::Colour{0xe5, 0x67, 0x5f, 0xff}.multiply(0.11f)));
    // Multiplying scales the opaque alpha as well: 255 × 0.11 = 28.05, which is stored as 28.
    EXPECT_EQ(m.segments[4].fill->a, 28);
    EXPECT_EQ(m.segments[4].extra, 2);
    for (std::size_t i : {6u, 7u}) {
        EXPECT_EQ(m.segments[i].shrink->min_width, 64);
        EXPECT_EQ(m.segments[i].shrink->priority, 0);
    }
    // An item without a command still takes up a place with a None action. Leaving it out would
    // shift the actions after it against their segments.
    EXPECT_EQ(m.actions[6], frame::StatusAction(frame::status_action::None{}));
    EXPECT_EQ(m.actions[7], frame::StatusAction(frame::status_action::Command{"stats", 0}));
    EXPECT_NE(m.segments[2].id, m.segments[7].id) << "two protocol buttons keep apart";
    EXPECT_EQ(m.notation_current, 1u);
    EXPECT_EQ(m.segments[8].id, "notation");
}

TEST_F(StatusModel, ReadOnlyWinsOverLivePlantAndALiveLabelCompletesTheBadge) {
    mb->listed[0].live_plant = true;
    mb->listed[0].read_only = true;
    mb->listed[1].live_plant = true;
    registry.merge_connections();
    // Index 3 is the badge: with no items from the plug-in, it follows the identity, the
    // connection count and the problem count. "pump" has both flags set and shows one badge, not
    // two.
    EXPECT_EQ(labels(model(halvex::TabKey::with_target("device", "pump")))[3], "Read-only");
    // A LiveLabel item makes no segment of its own; its text replaces the default wording after
    // "Live plant: ".
    ON_CALL(*mb, status_bar(_, _))
        .WillByDefault(Return(std::vector<StatusSegment>{item("type the name", StatusPlace::LiveLabel)}));
    EXPECT_EQ(labels(model(halvex::TabKey::with_target("device", "press")))[3], "Live plant: type the name");
}

TEST_F(StatusModel, AProtocolTabWithoutConnectionShowsTheWorkspaceAndThatProtocolsNotation) {
    // Without a listed connection there is nothing to ask a plug-in about, so status_bar must not
    // be called for either key in this test.
    EXPECT_CALL(*mb, status_bar(_, _)).Times(0);
    halvex::TabKey key = halvex::TabKey::make("bus");
    key.protocol = ProtocolKind::Modbus;
    const frame::StatusBarModel m = model(key);
    EXPECT_EQ(m.segments[0].text, "Workspace");
    EXPECT_EQ(m.segments.back().text, "PLC");
    // The plug-in index is kept although no connection is active, because choosing a notation has
    // to name the plug-in it is for.
    EXPECT_EQ(m.plugin, 0u);

    // A connection nobody lists: the workspace, no items and no notation.
    const frame::StatusBarModel gone = model(halvex::TabKey::with_target("device", "gone"));
    EXPECT_EQ(gone.segments[0].text, "Workspace");
    EXPECT_FALSE(gone.notation);
    EXPECT_FALSE(gone.plugin);
}

// Measured widths stand in for the text widths: identity 200, count 100, problems 90, spacer, two
// right items 150 and 100, notation 80; 2 points between segments and 8 at either end.
TEST(StatusLayout, SegmentsGiveWayRightItemsFirstThenTheConnectionName) {
    frame::StatusInputs in;
    ConnectionSummary pump = summary("pump");
    in.active = &pump;
    in.plugin = 0;
    in.info.right = {item("12 req/s", StatusPlace::Right), item("0 errors", StatusPlace::Right)};
    NotationChoice notation{{{"0", "Decimal"}}, "0", "Address notation"};
    in.notation = &notation;
    const frame::StatusBarModel m = frame::status_segments(in);
    // The measured widths are matched to segments by position, so the count is asserted before
    // they are used. This pump is neither live nor read-only, so no badge takes a place.
    ASSERT_EQ(m.segments.size(), 7u);
    const std::vector<float> measured{200, 100, 90, 0, 150, 100, 80};

    struct Case {
        float bar;
        std::vector<float> widths;  // -1: not drawn
    };
    // At 700 the bar is 48 short. The two items have 150 − 64 = 86 and 100 − 64 = 36 to give, 122
    // together, so they lose about 33.84 and 14.16 and end near 116.16 and 85.84.
    const float r1 = 150 - 48.0f * 86 / 122, r2 = 100 - 48.0f * 36 / 122;
    // The widths add up to 720, the six gaps to 12 and the ends to 16, hence 748. At 600 the
    // shortage is 148: the right items give 122 and the name the last 26, leaving 174. At 300 even
    // an empty name is not enough: the second right item starts at 272 and is still placed, but
    // the notation would start at 338.
    const Case cases[] = {
        {748, {200, 100, 90, 0, 150, 100, 80}},    // exactly fits
        {900, {200, 100, 90, 152, 150, 100, 80}},  // the spacer takes the rest
        {700, {200, 100, 90, 0, r1, r2, 80}},      // rank 0 in proportion to the room above 64
        {600, {174, 100, 90, 0, 64, 64, 80}},      // rank 0 spent, then the name
        {300, {0, 100, 90, 0, 64, 64, -1}},        // not resolvable: the notation begins past the edge
    };
    for (const Case& c : cases) {
        const auto placed = sb::arrange(m.segments, measured, 0, c.bar, 1280);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (c.widths[i] < 0) {
                EXPECT_FALSE(placed[i]) << "bar " << c.bar << " segment " << i;
                continue;
            }
            ASSERT_TRUE(placed[i]) << "bar " << c.bar << " segment " << i;
            EXPECT_NEAR(placed[i]->width, c.widths[i], 0.01) << "bar " << c.bar << " segment " << i;
        }
        // The guard also keeps the last segment from being read at 300, where it has no placement.
        if (c.bar >= 748) {
            EXPECT_NEAR(placed.back()->x + placed.back()->width, c.bar - 8, 0.02) << "flush right, bar " << c.bar;
        }
    }
}

TEST(StatusLayout, ExactlyNineHundredSixtyPointsIsWide) {
    frame::StatusInputs in;
    ConnectionSummary pump = summary("pump");
    pump.live_plant = true;
    in.active = &pump;
    const frame::StatusBarModel with_badge = frame::status_segments(in);
    const frame::StatusBarModel workspace = frame::status_segments(frame::StatusInputs{});
    // Eight equal widths are enough for both models. The bar is 2000 wide so that nothing is
    // squeezed, which leaves the window width as the one thing that can hide the badge or the
    // summary.
    const std::vector<float> widths(8, 50);
    // 959.96875 is 960 − 1/32, which a float holds exactly, so the case just below the limit
    // cannot round up to it.
    for (const auto& [window, shown] : {std::pair{959.96875f, false}, {960.0f, true}, {1400.0f, true}}) {
        EXPECT_EQ(bool(sb::arrange(with_badge.segments, widths, 0, 2000, window)[3]), shown) << window;
        EXPECT_EQ(bool(sb::arrange(workspace.segments, widths, 0, 2000, window)[4]), shown) << window;
    }
}

// The bar drawn along the bottom of a harness window.
class StatusBarFrames : public ::testing::Test {
protected:
    // Draws one frame, with a click if a point is given, and returns the actions of that frame.
    // The method shares its name with the namespace, but a name before "::" is looked up among
    // namespaces and types, so frame:: still reaches the namespace.
    std::vector<AppAction> frame(tessel_ui::testing::Harness& h, const frame::StatusBarModel& m,
                                 std::optional<ImVec2> click = std::nullopt) {
        return bar_frame<AppAction>(
            h, tessel_ui::Rect({0, 800 - 26}, {1280, 800}),
            [&](tessel_ui::Ui& bar) {
                std::vector<AppAction> actions;
                frame::show_status_bar(bar, m, menus, actions);
                return actions;
            },
            click);
    }
    // The callbacks stand in for the real menus and record which one was asked for. They write to
    // the member declared after them, which is fine because they first run while a bar is drawn.
    frame::BarMenus menus{
        [this](tessel_ui::Ui&, std::string_view id, std::string_view name) { menu = std::string(id) + "/" + std::string(name); },
        [this](tessel_ui::Ui&) { menu = "switch"; }};
    std::string menu;
};

TEST_F(StatusBarFrames, ClicksBecomeActionsAndOpenTheirPopups) {
    tessel_ui::testing::Harness h;
    frame::StatusInputs in;
    ConnectionSummary pump = summary("pump");
    in.active = &pump;
    in.plugin = 1;
    in.info.left = {item("Poll now", StatusPlace::Left, Tone::None, "poll")};
    NotationChoice notation{{{"0", "Decimal"}, {"x", "Hex"}}, "0", "Address notation"};
    in.notation = &notation;
    const frame::StatusBarModel m = frame::status_segments(in);
    // A first frame without a click has to be drawn, since the harness finds a segment's rectangle
    // by its id.
    frame(h, m);

    auto got = frame(h, m, h.rect("problems").centre());
    ASSERT_EQ(got.size(), 1u);
    const auto& side = std::get<frame::act::ShowSide>(got[0].value);
    // With toggle unset, a click on the problem count shows the panel even if it is showing
    // problems already, unlike the stripe's buttons.
    EXPECT_FALSE(side.toggle);
    EXPECT_EQ(side.section, SideSection::Problems);
    got = frame(h, m, h.rect("protocol-2").centre());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<frame::act::RunCommand>(got[0].value).command, "poll");
    EXPECT_EQ(std::get<frame::act::RunCommand>(got[0].value).plugin, 1u);

    // The notation chooser: choosing the option in force still reports it.
    frame(h, m, h.rect("notation").centre());
    // The popup needs some frames after the click before its items can be found and clicked; the
    // two frames further down let it disappear again.
    for (int i = 0; i < 3; ++i) frame(h, m);
    ASSERT_TRUE(h.item("Address notation"));
    ASSERT_TRUE(h.item("Decimal"));
    got = frame(h, m, h.rect("Decimal").centre());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<frame::act::SetNotation>(got[0].value).notation, "0");
    EXPECT_EQ(std::get<frame::act::SetNotation>(got[0].value).plugin, 1u);
    for (int i = 0; i < 2; ++i) frame(h, m);
    EXPECT_FALSE(h.item("Address notation")) << "closed by the choice";

    frame(h, m, h.rect("count").centre());
    frame(h, m);
    EXPECT_EQ(menu, "switch") << "the switch-connection menu is open";
    // A click outside the window dismisses the open menu, so the next click reaches the bar. The
    // record is cleared as well, or the earlier "switch" could be mistaken for a new call.
    frame(h, m, ImVec2{-50, -50});
    frame(h, m);
    menu.clear();
    frame(h, m, h.rect("status-0").centre());
    frame(h, m);
    EXPECT_EQ(menu, "pump/Name of pump") << "the identity opens the connection's menu";
}

}  // namespace
