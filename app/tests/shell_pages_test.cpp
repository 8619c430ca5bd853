// The pure parts of the shell's pages: the decoder page's parsing, detection and texts, the home
// page's rows, the tab descriptions, the side panel's width rules and the crash notice.
#include "frame/crash_notice.hpp"
#include "frame/pages/decoder_page.hpp"
#include "frame/pages/home_page.hpp"
#include "frame/side/side_frame.hpp"
#include "frame/pages/tab_strip.hpp"
#include "fmt/display.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/hex_text.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace halvex_test {
namespace {

using namespace halvex::frame;
using ::testing::_;
using ::testing::Return;

// Hex digits pair up only within one run. A digit left over at the end of a run is dropped and is
// not carried into the next: "123" gives 12, and "1 23" gives 23 rather than 12. Spaces, commas,
// colons, hyphens and line breaks separate runs, and a 0x or 0X prefix adds no digits. Text that
// is not hex is skipped without an error, so "zz 1g 0X7f" still yields 7F.
TEST(DecoderPage, PastedHexGivesTheseBytesAndThisStatusLine) {
    struct Case {
        const char* text;
        const char* bytes;
        const char* status;
    };
    const Case cases[] = {
        {"", "", "0 bytes"},
        {"0x", "", "0 bytes"},
        {"0x0", "", "0 bytes"},           // a lone nibble
        {"0A", "0A", "1 byte"},           // never "1 bytes"
        {"0A 0B", "0A 0B", "2 bytes"},    // bytes, not characters
        {"00 FF", "00 FF", "2 bytes"},
        {"00ff", "00 FF", "2 bytes"},
        {"0x01,0x0A", "01 0A", "2 bytes"},
        {"01 0a", "01 0A", "2 bytes"},
        {"123", "12", "1 byte"},
        {"1 23", "23", "1 byte"},
        {"ABC", "AB", "1 byte"},
        {"de:ad\nbe-ef", "DE AD BE EF", "4 bytes"},
        {"zz 1g 0X7f", "7F", "1 byte"},
    };
    for (const Case& c : cases) {
        const auto bytes = hvx_core::hex::parse_pasted(c.text);
        EXPECT_EQ(halvex::display::hex_with_spaces(bytes), c.bytes) << c.text;
        EXPECT_EQ(decoder_status(bytes.size(), false, std::nullopt), c.status) << c.text;
    }
    // The flag says whether detection was asked for. With it, an empty result is spelled out as
    // "detected nothing"; without it, as in the loop above, the line ends after the byte count.
    EXPECT_EQ(decoder_status(1, true, std::nullopt), "1 byte \u00b7 detected nothing");
    EXPECT_EQ(decoder_status(8, true, "Modbus RTU"), "8 bytes \u00b7 detected Modbus RTU");
}

// The three mocks differ on purpose: Modbus offers a decoder but recognises nothing, OPC UA
// recognises every frame but offers no decoder, and MQTT does both.
TEST(DecoderPage, ModesDetectionAndTheNamesOfTheProtocols) {
    ShellFixture shell{{{ProtocolKind::Modbus, {}}, {ProtocolKind::OpcUa, {}}, {ProtocolKind::Mqtt, {}}}};
    auto& mb = *shell.mocks[0];
    auto& ua = *shell.mocks[1];
    auto& mq = *shell.mocks[2];
    ON_CALL(mb, decoders()).WillByDefault(Return(std::vector<DecoderInfo>{{"mb-rtu", "Modbus RTU"}}));
    ON_CALL(mq, decoders()).WillByDefault(Return(std::vector<DecoderInfo>{{"mqtt", "MQTT packet"}}));
    ON_CALL(ua, detect_frame(_)).WillByDefault(Return(std::optional<std::string>("ua-chunk")));
    ON_CALL(mq, detect_frame(_)).WillByDefault(Return(std::optional<std::string>("mqtt")));
    ON_CALL(mq, decoder_samples()).WillByDefault(Return(std::vector<DecoderSample>{{"c", "CONNECT", {0x10, 0}}}));
    const Registry& registry = shell.app->registry();

    const auto modes = decoder_choices(registry.plugins());
    // Auto-detect plus the Modbus and MQTT decoders. OPC UA adds no choice, yet its detection
    // still counts below.
    ASSERT_EQ(modes.size(), 3u);

    const std::vector<std::uint8_t> bytes{0x10, 0x00};
    // Auto asks the plug-ins in registry order and takes the first answer. MQTT would claim these
    // bytes as well, but OPC UA at index 1 comes before it. The id it returns need not be among
    // the modes.
    EXPECT_EQ(detect_decoder(registry, modes, "auto", bytes), (std::pair<std::size_t, std::string>{1, "ua-chunk"}));
    // Without bytes nothing is detected, even though two mocks would answer for any input.
    EXPECT_EQ(detect_decoder(registry, modes, "auto", {}), std::nullopt);
    // A named mode goes to its plug-in whether or not that plug-in recognises the bytes.
    EXPECT_EQ(detect_decoder(registry, modes, "mb-rtu", bytes), (std::pair<std::size_t, std::string>{0, "mb-rtu"}));
    // An id that no choice has, such as one from a plug-in that is gone, gives no decoder and does
    // not fall back to auto.
    EXPECT_EQ(detect_decoder(registry, modes, "gone", bytes), std::nullopt);

    const auto samples = all_decoder_samples(registry);
    ASSERT_EQ(samples.size(), 1u);
    // The label gets the protocol's name in front, so samples of several plug-ins can share one
    // list.
    EXPECT_EQ(samples[0].label, "MQTT: CONNECT");

    EXPECT_EQ(protocol_names_or(registry), "Modbus, OPC UA or MQTT");
    EXPECT_EQ(protocol_names_or(Registry()), "the protocols of this build");
}

// The number in a choice is the plug-in's place in the registry, not its place among the plug-ins
// that offer decoders, because detect_decoder hands the same number back to find the plug-in.
TEST(DecoderPage, ChoicesStartWithAutoThenEachPluginsDecodersInRegistryOrder) {
    struct Offer {
        ProtocolKind kind;
        std::vector<DecoderInfo> decoders;
        bool demo = false;
    };
    struct Case {
        const char* name;
        std::vector<Offer> plugins;  // in the order offered to the registry, which sorts them by kind
        std::vector<DecoderChoice> choices;
    };
    // Has no plug-in index, since it belongs to none, and comes first even when it is the only
    // choice.
    const DecoderChoice automatic{std::nullopt, "auto", "Auto-detect"};
    // In the third case MQTT is offered first, but sorting puts Modbus at 0 and MQTT at 1, while
    // each plug-in's own decoders keep their order: mqtt5 stays ahead of mqtt311. In the last case
    // Modbus offers nothing and still takes index 0, so OPC UA is 1 and MQTT 2. The demo flag does
    // not change the place.
    const Case cases[] = {
        {"no_plugins", {}, {automatic}},
        {"no_plugin_offers_a_decoder", {{ProtocolKind::Modbus, {}}, {ProtocolKind::Mqtt, {}}}, {automatic}},
        {"registry_order_then_each_plugins_own_order",
         {{ProtocolKind::Mqtt, {{"mqtt5", "MQTT 5"}, {"mqtt311", "MQTT 3.1.1"}}},
          {ProtocolKind::Modbus, {{"mb-tcp", "Modbus TCP"}, {"mb-rtu", "Modbus RTU"}}}},
         {automatic, {0, "mb-tcp", "Modbus TCP"}, {0, "mb-rtu", "Modbus RTU"}, {1, "mqtt5", "MQTT 5"},
          {1, "mqtt311", "MQTT 3.1.1"}}},
        {"a_demo_stand_in_in_its_registry_place",
         {{ProtocolKind::Mqtt, {{"mqtt5", "MQTT 5"}}}, {ProtocolKind::OpcUa, {{"ua", "OPC UA TCP"}}, true},
          {ProtocolKind::Modbus, {}}},
         {automatic, {1, "ua", "OPC UA TCP"}, {2, "mqtt5", "MQTT 5"}}},
    };
    for (const Case& c : cases) {
        std::vector<PluginEntry> entries;
        for (const Offer& offer : c.plugins) {
            auto plugin = std::make_unique<NiceMock<ShellMock>>(offer.kind);
            ON_CALL(*plugin, decoders()).WillByDefault(Return(offer.decoders));
            entries.push_back(PluginEntry{std::move(plugin), offer.demo});
        }
        // The registry must outlive the decoder_choices call, which reads the plug-ins it holds.
        const Registry registry = Registry::from_entries(std::move(entries));
        EXPECT_EQ(decoder_choices(registry.plugins()), c.choices) << c.name;
    }
}

// The first frame puts the sample's bytes into the input as spaced hex: 0x10, 0x0c becomes "10
// 0C".
TEST(DecoderPage, TheFirstDrawLoadsTheFirstSampleOnceAndEditingSwitchesToPasted) {
    ShellFixture shell{{{ProtocolKind::Mqtt, {}}}};
    ON_CALL(*shell.mocks[0], decoder_samples())
        .WillByDefault(Return(std::vector<DecoderSample>{{"c", "CONNECT", {0x10, 0x0c}}}));
    App& app = *shell.app;
    app.open_tab(TabKey::make("decoder"));
    shell.frame();
    EXPECT_EQ(AppProbe::decoder(app).input, "10 0C");
    EXPECT_EQ(AppProbe::decoder(app).sample, "MQTT: CONNECT");

    // Clears the input between two frames. Were an empty input the sign for loading the sample,
    // the next frame would fill it again, so the page has to remember that it has already done so.
    AppProbe::decoder(app).input = "";
    shell.frame();
    EXPECT_EQ(AppProbe::decoder(app).input, "");  // an emptied box stays empty
}

// The rows are compared as a whole because their order matters too: "Search everything" has to
// stay last.
TEST(HomePage, StartRowsEndWithSearchWithoutSimulators) {
    ShellFixture shell{{{ProtocolKind::Modbus, {}}}};
    const auto rows = start_rows(shell.app->registry());
    std::vector<std::string> labels;
    for (const auto& r : rows) labels.push_back(r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"New connection", "Open a project", "Watch tags live",
                                                "Decode a frame, chunk or packet", "Search everything"}));
    EXPECT_EQ(rows[0].shortcut, "Ctrl N");
}

// Modbus lists four connections and shows three, MQTT shows its only one, and a closing row counts
// them all: 3 + 1 + 1 = 5 rows.
TEST(HomePage, ThreeConnectionsPerProtocolThenTheCountOfAll) {
    ShellFixture shell{{{ProtocolKind::Modbus,
                         {summary("a"), summary("b"), summary("c"), summary("d", ProtocolKind::Modbus,
                                                                            halvex::LinkState::Connected, "nowhere")}},
                        {ProtocolKind::Mqtt, {summary("m", ProtocolKind::Mqtt)}}}};
    // Gives the site id "bench" a name. The subtitles look the site up by id and show "Bench" when
    // they find it.
    AppProbe::project(*shell.app).sites = {{"bench", "Bench"}};
    const auto rows = connect_rows(shell.app->registry(), shell.app->project());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].subtitle, "MB \u00b7 Bench");
    EXPECT_EQ(rows[3].connection, "m");
    EXPECT_EQ(rows[3].subtitle, "MQ \u00b7 Bench");
    // The last row stands for no single connection, so it carries none. Its count of 5 includes
    // "d", which has no row.
    EXPECT_FALSE(rows[4].connection);
    EXPECT_EQ(rows[4].title, "All 5 connections");

    // A shell of its own is needed here, because "d" is the fourth Modbus connection above and
    // never gets a row there.
    ShellFixture lone{{{ProtocolKind::Modbus, {summary("d", ProtocolKind::Modbus, LinkState::Connected, "nowhere")}}}};
    const auto one = connect_rows(lone.app->registry(), lone.app->project());
    EXPECT_EQ(one[0].subtitle, "MB \u00b7 nowhere");  // a site no project site has shows its id
    EXPECT_TRUE(connect_rows(Registry(), lone.app->project()).empty());
}

// Each description joins three sources: the plug-in's title, the connection's summary and, for a
// tab without a connection, the project.
TEST(TabStrip, DescriptionsCarryTheConnectionOrWorkspaceAndTheUnsavedDot) {
    auto grey = summary("grey");
    // A three-digit colour is not taken as one, so this tab must come out in the fallback
    // 0xff6e7380 and not in white.
    grey.color = "#fff";
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("bench"), grey}}}};
    // Only bench reports unsaved changes, so the dots show that the flag is read per tab.
    ON_CALL(*shell.mocks[0], tab_title(_)).WillByDefault([](const TabKey& k) {
        return std::optional<TabTitle>(TabTitle{"x", "View", k.target == "bench"});
    });
    App& app = *shell.app;
    app.open_tab(view_of("bench"));
    app.open_tab(view_of("grey"));
    app.open_tab(TabKey::make("tags"));
    AppProbe::project(app).dirty = true;
    const auto d = tab_descriptions(app);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].subtitle, "Name of bench");
    EXPECT_EQ(d[0].colour, tessel_ui::Colour::argb(0xff1e9aa6));
    EXPECT_EQ(d[0].dot, tessel_ui::chrome::tabs::TabDot::Secondary);
    EXPECT_EQ(d[1].colour, tessel_ui::Colour::argb(0xff6e7380));
    EXPECT_EQ(d[1].dot, tessel_ui::chrome::tabs::TabDot::None);
    EXPECT_EQ(d[2].subtitle, "Workspace");
    EXPECT_EQ(d[2].dot, tessel_ui::chrome::tabs::TabDot::Secondary);  // the tags tab follows the project
    // Descriptions carry the strip's own ids, which queue_strip_actions relies on to name a tab
    // after it has moved.
    EXPECT_EQ(d[2].id, app.strip().tabs[2].id);
}

// A gesture holds indexes into the strip as it was drawn, while the actions hold ids. By the time
// the close runs, the move has already shifted the tabs: "a" goes from 0 to 1, so closing index 0
// would then hit "b". Translating every index through drawn before anything runs keeps both
// actions on "a".
TEST(TabStrip, AGestureBecomesActionsByIdInSelectMoveCloseOrder) {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("a"), summary("b"), summary("c")}}}};
    App& app = *shell.app;
    for (const char* id : {"a", "b", "c"}) app.open_tab(view_of(id));
    const auto drawn = tab_descriptions(app);
    StripGesture g;
    g.clicked = 2;
    g.moved = std::pair<std::size_t, std::size_t>{0, 1};
    g.close = StripGesture::Close::One;
    g.close_index = 0;
    std::vector<halvex::AppAction> out;
    queue_strip_actions(out, drawn, g);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::get<act::SelectTab>(out[0].value).tab, drawn[2].id);
    EXPECT_EQ(std::get<act::MoveTab>(out[1].value).tab, drawn[0].id);
    EXPECT_EQ(std::get<act::CloseTab>(out[2].value).tab, drawn[0].id);
}

// The upper limit depends on the window but stays between 180 and 720. A stored width is held
// between 180 and that limit: 10 becomes 180, and 1000 in a window of 1000 becomes 600. In a
// window of 250 the limit itself is 180, so only one width is left.
TEST(SidePanel, WidthRules) {
    EXPECT_EQ(side_upper(1000), 600);
    EXPECT_EQ(side_upper(1500), 720);
    EXPECT_EQ(side_upper(250), 180);
    EXPECT_EQ(side_width(std::nullopt, 300, 250), 180);
    EXPECT_EQ(side_width(std::nullopt, 1000, 1000), 600);
    EXPECT_EQ(side_width(std::nullopt, 10, 1500), 180);
    // Widths that are not finite give the default of 300 and are not clamped. Infinity would
    // otherwise end up at 720, and NaN compares false with both limits and could slip through.
    EXPECT_EQ(side_width(std::nullopt, std::numeric_limits<float>::infinity(), 1500), 300);
    EXPECT_EQ(side_width(std::nullopt, std::numeric_limits<float>::quiet_NaN(), 1500), 300);
    EXPECT_EQ(side_width(450.4f, 300, 1500), 450);  // a drag in progress wins
    // Rounding half to even, the default of std::nearbyint, would give 300 here.
    EXPECT_EQ(side_clamp(300.5f, 1500), 301);       // half away from zero
}

// The expected edges follow from fixed bars: the status bar takes the last 26 of 800, so it starts
// at 774. The side panel begins after the stripe of 40, and the centre after both, at 40 + 300 =
// 340.
TEST(SidePanel, DockedOnWideWindowsAndFloatingOverTheCentreOnNarrowOnes) {
    const tessel_ui::Rect screen{{0, 0}, {1200, 800}};
    const Areas docked = layout_areas(screen, true, 300, false);
    EXPECT_EQ(docked.top_bar.height(), 40);
    EXPECT_EQ(docked.status_bar.min.y, 774);
    EXPECT_EQ(docked.stripe.width(), 40);
    EXPECT_EQ(docked.side.min.x, 40);
    EXPECT_EQ(docked.central.min.x, 340);
    const Areas floating = layout_areas(screen, true, 300, true);
    EXPECT_EQ(floating.side.width(), 300);
    EXPECT_EQ(floating.central.min.x, 40);  // laid out as if the panel were hidden
}

// The marker must be one whole number, with white space around it and a single plus allowed.
// Anything else reads as 0, including 2^64, which is one more than 64 bits can hold.
TEST(CrashNotice, TheSeenMarkerAndTheNewestUnseenReport) {
    EXPECT_EQ(parse_seen("+17"), 17u);
    EXPECT_EQ(parse_seen(" 250\n"), 250u);
    EXPECT_EQ(parse_seen("17x"), 0u);
    EXPECT_EQ(parse_seen("-5"), 0u);
    EXPECT_EQ(parse_seen(""), 0u);
    EXPECT_EQ(parse_seen("++1"), 0u);
    EXPECT_EQ(parse_seen("18446744073709551616"), 0u);

    // The report numbers are compared with the marker: 100 is already seen, 250 is not. Taking the
    // report also moves the marker to 250, which is why the second call finds nothing.
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "seen", "100");
    hvx_test::write_text(dir / "crash-100.txt", "old");
    hvx_test::write_text(dir / "crash-250.txt", "new");
    EXPECT_EQ(take_unseen_crash(dir.path()), dir / "crash-250.txt");
    EXPECT_EQ(hvx_test::read_text(dir / "seen"), "250");
    EXPECT_EQ(take_unseen_crash(dir.path()), std::nullopt);  // announced once
}

}  // namespace
}  // namespace halvex_test

namespace halvex_test {
namespace {

// The match is exact and depends on case, so "Recordings" falls back to the explorer. The stored
// text can differ from the enumerator's name, as "certs" does for Certificates.
TEST(SideSections, TheSettingsTextPicksTheSectionAndAnyOtherTextTheExplorer) {
    using halvex::frame::side_section_from_text;
    EXPECT_EQ(side_section_from_text("recordings"), halvex::SideSection::Recordings);
    EXPECT_EQ(side_section_from_text("certs"), halvex::SideSection::Certificates);
    EXPECT_EQ(side_section_from_text("Recordings"), halvex::SideSection::Explorer);
    EXPECT_EQ(side_section_from_text(""), halvex::SideSection::Explorer);
    EXPECT_EQ(halvex::frame::side_section_text(halvex::SideSection::Problems), "problems");

    Settings settings;
    settings.side = "project";
    settings.side_visible = false;
    // Set to the opposite of the start option below, so the check can tell which of the two won.
    settings.dark = true;
    halvex::frame::App app(Registry(), project::Project::sample(), settings, std::nullopt,
                           halvex::frame::StartOptions{std::nullopt, false});
    EXPECT_EQ(app.side().section(), halvex::SideSection::Project);
    EXPECT_FALSE(app.side().visible());
    EXPECT_FALSE(app.dark());  // the start options' theme wins over the settings
    EXPECT_EQ(AppProbe::decoder(app).id, "auto");
}

}  // namespace
}  // namespace halvex_test
