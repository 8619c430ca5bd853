// The connection form's rows around the fields: the Site list built from the project's sites and the
// connections' site values, the protocol row that hands a new connection to another plug-in, the
// copyable command of a notice, the simulator's endpoints notice, the texts of the pages, the dot
// of a port's "in use by" pill, and the transfer dialog's button row on a short window.
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/widgets.hpp>
#include <mb_ui/transfer/dialog.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <imgui.h>

using mb_ui_test::PluginProbe;

namespace {

using Strings = std::vector<std::string>;

// A TCP connection whose name equals its id. The name is taken from p.id because the parameter has
// already been moved from.
mb_engine::ConnectionProfile at_site(std::string id, std::string site) {
    mb_engine::ConnectionProfile p;
    p.id = std::move(id);
    p.name = p.id;
    p.site = std::move(site);
    p.transport.value = mb_engine::TcpTransport{"10.0.0.7", 502, std::nullopt};
    return p;
}

// Pairs of id and shown name. The ids are what connections store, and the names are what the list
// offers.
const std::vector<std::pair<std::string, std::string>> two_sites = {{"bench", "Bench"}, {"cold", "Cold storage plant"}};

// The list begins with the project's site names in project order. The connections' own site values
// follow, sorted and without duplicates, after empty values and known site ids are dropped.
TEST(SiteChoices, ProjectSitesFirstThenOtherValuesSortedOnce) {
    struct Case {
        std::string what;
        Strings values;
        Strings expected;
    };
    // In the first case "bench" is a project id and drops out, as does the empty value, and the
    // two "zeta" become one. In the second, "Bench" is a name rather than an id, so it is not
    // recognised and shows twice.
    const std::vector<Case> cases = {
        {"site ids and empty values drop, the rest sorted once", {"bench", "zeta", "alpha", "zeta", ""},
         {"Bench", "Cold storage plant", "alpha", "zeta"}},
        {"a value holding a site's name is listed again", {"Bench"}, {"Bench", "Cold storage plant", "Bench"}},
        {"sorted by bytes: capitals first", {"b", "B", "a"}, {"Bench", "Cold storage plant", "B", "a", "b"}},
        {"no connections", {}, {"Bench", "Cold storage plant"}},
    };
    for (const auto& c : cases) EXPECT_EQ(mb_ui::connection_dialog::site_choices(two_sites, c.values), c.expected) << c.what;
    // Without project sites the connections' values make up the whole list: the blank goes and the
    // double "x" stays once.
    EXPECT_EQ(mb_ui::connection_dialog::site_choices({}, {"x", "", "x"}), Strings{"x"});
}

// Holds a plugin without an engine and a headless window that draws its dialogs. The draw callback
// reads the plugin and context through this fixture, so a test may change the dialog's state
// between two frames and see the effect in the next.
struct DialogFixture : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;
    std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };

    void open(mb_ui::connection_dialog::ConnectionForm form) {
        // The form is put into the dialog directly, so a test can start from values that no saved
        // connection has. The assertion below leaves only this helper when it fails; the calling
        // test runs on.
        PluginProbe::dialogs(*plugin).connection = mb_ui::connection_dialog::NewConnDialog::open(std::move(form));
        harness.frame(draw);
        harness.frame(draw);
        ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
    }
    std::vector<halvex::ProtocolKind> new_connection_requests() const {
        std::vector<halvex::ProtocolKind> kinds;
        for (const auto& r : f.requests)
            if (const auto* n = std::get_if<halvex::request::NewConnection>(&r)) kinds.push_back(n->kind.value_or(halvex::ProtocolKind::Modbus));
        return kinds;
    }
};

TEST_F(DialogFixture, TheSiteListOffersTheProjectsSitesAndFillsTheField) {
    std::vector<halvex::project::ProjectSite> project_sites;
    for (const auto& [id, name] : two_sites) project_sites.push_back({id, name});
    mb_ui_test::PluginProbe::host(*plugin).follow_sites(project_sites);
    // Of the three site values only "Annex" adds a row: "bench" is the id of a project site and
    // the empty one is dropped.
    PluginProbe::store(*plugin).connections = {at_site("a", "bench"), at_site("b", "Annex"), at_site("c", "")};
    mb_ui::connection_dialog::ConnectionForm form;
    // A text that matches no site, to show that picking a row replaces what was typed.
    form.site = "typed by hand";
    open(form);
    EXPECT_FALSE(harness.item("Cold storage plant")) << "the list opens only on the chevron";
    harness.click(harness.rect("nc-site-chevron").centre(), draw);
    // The popup measures itself in its first frame and shows from the next.
    harness.frame(draw);
    harness.frame(draw);
    for (const char* row : {"Bench", "Cold storage plant", "Annex"}) EXPECT_TRUE(harness.item(row)) << row;
    // The vertical positions on screen are compared, since finding the rows says nothing about
    // their order.
    const auto rows = {harness.rect("Bench").min.y, harness.rect("Cold storage plant").min.y, harness.rect("Annex").min.y};
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "project sites come first, in the project's order";
    harness.click(harness.rect("Cold storage plant").centre(), draw);
    harness.frame(draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.site, "Cold storage plant");
    EXPECT_FALSE(harness.item("Annex")) << "choosing a row closes the list";
}

// The open list lies over the dialog's own controls. If the click fell through to them, the
// interval would stay at 1000 instead of becoming 5000.
TEST_F(DialogFixture, ADropDownOverTheDialogTakesTheClick) {
    mb_ui::connection_dialog::ConnectionForm form;
    form.interval_ms = 1000;
    open(form);
    // The page is switched in the state instead of by a click, so the test does not depend on the
    // navigation.
    PluginProbe::dialogs(*plugin).connection->section = mb_ui::connection_dialog::Section::Advanced;
    harness.frame(draw);
    // The first drop-down of the page is the polling interval.
    harness.click(harness.rect("select").centre(), draw);
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("5 s"));
    harness.click(harness.rect("5 s").centre(), draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.interval_ms, 5000u);
}

TEST_F(DialogFixture, ANewConnectionSwitchesToAnotherProtocolsDialog) {
    open(mb_ui::connection_dialog::ConnectionForm{});
    EXPECT_FALSE(harness.item("protocol-fixed"));
    // The last of the three segments is MQTT.
    const auto row = harness.rect("protocol-row");
    // Twelve pixels in from the right edge lands inside the last segment, whatever the width of
    // the row.
    harness.click({row.max.x - 12, row.centre().y}, draw);
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).connection) << "the Modbus dialog closes in the frame of the switch";
    EXPECT_EQ(new_connection_requests(), std::vector{halvex::ProtocolKind::Mqtt});
}

// The id in the form is what marks the connection as saved. The row then draws as fixed, and
// clicks on the places of the last and the middle segment must neither close the dialog nor ask
// for another protocol.
TEST_F(DialogFixture, ASavedConnectionKeepsItsProtocol) {
    mb_ui::connection_dialog::ConnectionForm form;
    form.id = "line-b";
    form.name = "Line B";
    open(form);
    EXPECT_TRUE(harness.item("protocol-fixed"));
    const auto row = harness.rect("protocol-row");
    for (const float x : {row.max.x - 12, row.centre().x}) harness.click({x, row.centre().y}, draw);
    harness.frame(draw);
    EXPECT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
    EXPECT_TRUE(new_connection_requests().empty());
}

// A saved simulator that serves shows where, each side it does not serve with that side's default;
// a stopped simulator or a new connection shows both defaults.
TEST_F(DialogFixture, TheSimulatorNoticeNamesWhereItServes) {
    using mb_engine::conn::ConnState;
    // The id decides whether the form belongs to the live simulator "bench-sim" or to a new
    // connection, and the state is what that simulator reports.
    struct Case {
        std::string what;
        std::optional<std::string> id;
        ConnState state;
        std::string body;
    };
    // Serving takes the serial path first and the TCP address second. The last case has the
    // simulator serving on both sides while the form has no id, so its addresses must not leak
    // into the notice for a new connection.
    const std::vector<Case> cases = {
        {"serving over TCP only", "bench-sim", {ConnState::Serving{std::nullopt, "127.0.0.1:5020"}},
         "RTU on a virtual serial pair and TCP on 127.0.0.1:5020."},
        {"serving both sides", "bench-sim", {ConnState::Serving{"/dev/pts/7", "0.0.0.0:1502"}}, "RTU on /dev/pts/7 and TCP on 0.0.0.0:1502."},
        {"stopped", "bench-sim", {ConnState::Disconnected{}}, "RTU on a virtual serial pair and TCP on localhost."},
        {"a new connection", std::nullopt, {ConnState::Serving{"/dev/pts/7", "0.0.0.0:1502"}}, "RTU on a virtual serial pair and TCP on localhost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With no engine, the live connections are filled in by hand. Clearing them for each case
        // leaves exactly one entry, which the notice must find by its id.
        auto& live = PluginProbe::idle_state(*plugin).connections;
        live.clear();
        live.emplace_back().profile.id = "bench-sim";
        live.back().state = c.state;
        mb_ui::connection_dialog::ConnectionForm form;
        form.id = c.id;
        form.name = "Bench simulator";
        form.transport_choice = mb_ui::connection_dialog::TransportKind::Simulator;
        open(form);
        PluginProbe::dialogs(*plugin).connection->section = mb_ui::connection_dialog::Section::Endpoint;
        harness.frame(draw);
        // The harness returns the painted text in wrapped lines without blanks. Joining the lines
        // and removing blanks from the expected text makes the comparison independent of where the
        // notice wraps.
        std::string shown;
        for (const auto& line : harness.text_lines_in(harness.rect("nc-notice:Simulator endpoints"))) shown += line;
        std::string expected = std::string(tessel_ui::icons::flask_conical) + "Simulator endpoints" + c.body + "Change them in the Simulator tab.";
        std::erase(expected, ' ');
        EXPECT_EQ(shown, expected);
    }
}

// What a user reads on the pages, glyphs of the hints left out: the colour field with its hint, the
// transport choice with its glyphs, the serial page's hints and the retries hint.
TEST_F(DialogFixture, ThePagesReadAsWritten) {
    namespace icons = tessel_ui::icons;
    using mb_ui::connection_dialog::Section;
    // The text painted in `area`, line by line, without spaces and without icon glyphs.
    const auto read = [&](const tessel_ui::Rect& area) {
        std::string text;
        for (const auto& line : harness.text_lines_in(area)) text += line;
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // In UTF-8 the icons take three bytes starting with EE or EF. Skipping two here and
            // one in the loop header drops the whole glyph, and the length check keeps a cut-off
            // sequence from running past the end.
            if ((text[i] == '\xEE' || text[i] == '\xEF') && i + 2 < text.size()) i += 2;  // the icon font's private code points
            else plain += text[i];
        }
        return plain;
    };
    // Brings an expected sentence into the form that the harness reports, where blanks are
    // missing.
    const auto squeezed = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    // Larger than the window on both sides, so it takes in all the painted text.
    const tessel_ui::Rect screen({0, 0}, {4096, 4096});
    mb_ui::connection_dialog::ConnectionForm form;
    form.name = "Bus";
    open(form);
    // A reference into the open dialog, used to switch pages below. It holds as long as the dialog
    // is not closed or replaced.
    auto& d = *PluginProbe::dialogs(*plugin).connection;
    d.scanned = true;  // no port scan behind the serial page
    harness.frame(draw);
    const auto general = harness.text_lines_in(screen);
    EXPECT_NE(std::find(general.begin(), general.end(), "Color"), general.end());
    EXPECT_NE(read(screen).find(squeezed("Tints the toolbar, the tab underline and the status bar, so a live plant never looks like the bench.")),
              std::string::npos);
    // This comparison uses the raw text rather than read(), because the glyph in front of each
    // choice is part of what is checked.
    EXPECT_EQ(harness.text_in(harness.rect("nc-transport")),
              fmt::format("{}SerialRTU{}ModbusTCP{}RTUoverTCP", icons::usb, icons::ethernet_port, icons::ethernet_port));

    d.section = Section::Endpoint;
    harness.frame(draw);
    EXPECT_NE(read(screen).find(squeezed("On macOS only /dev/cu.* is listed (never tty.*, which waits for carrier). "
                                         "On Windows, COM10 and above are opened as \\\\.\\COM10 for you.")),
              std::string::npos);
    // Looked up in the raw text, since read() strips icon glyphs.
    EXPECT_NE(harness.text_in(screen).find(icons::circle_dot), std::string::npos);

    d.section = Section::Advanced;
    harness.frame(draw);
    // The right-hand column, from under its first drop-down (the polling interval) down.
    const auto column = harness.rect("select");
    // The area is limited to the width of the drop-down and begins at its lower edge. Reading the
    // whole screen could mix lines of the left-hand column into the wrapped hint.
    const auto right = read({{column.min.x, column.max.y}, {column.max.x, screen.max.y}});
    EXPECT_NE(right.find(squeezed("Each retry on a silent unit costs another full timeout of bus time.")), std::string::npos);
}

// The title names the connection being edited as it is saved, not the name being typed.
TEST_F(DialogFixture, TheTitleKeepsTheSavedNameWhileTheNameIsTyped) {
    // The helper gives a connection its id as name, so a distinct name is set to tell the title's
    // source apart.
    auto pump = at_site("pump-a", "bench");
    pump.name = "Pump A";
    PluginProbe::store(*plugin).connections = {pump};
    plugin->open_connection(f.ctx, "pump-a");
    harness.frame(draw);
    harness.click(harness.rect("nc-name").centre(), draw);
    // The field already holds "Pump A", and the text is appended, so the form reads "Pump A north"
    // while the title must still say "Pump A".
    harness.type_text(" north");
    harness.frame(draw);
    harness.frame(draw);  // the title of a frame is drawn before its typing lands
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).connection);
    ASSERT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).connection->form.name, "Pump A north");
    EXPECT_EQ(harness.text_in(harness.rect("nc-title")), "EditPumpA");
}

TEST_F(DialogFixture, ACommandInANoticeIsCopiedAsItStands) {
    const std::string command = "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer";
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();
    // Draws the notice alone, without a dialog around it. The view is passed along because the
    // copy reports itself with a toast.
    const auto page = [&](tessel_ui::Ui& ui) {
        mb_ui::connection_dialog::notice(ui, false, tessel_ui::icons::info, "FTDI latency timer is 16 ms on ttyUSB0", "1 ms is safe on FTDI:",
                               {command, "Resets on replug; a udev rule keeps it.", &view});
    };
    harness.frame(page);
    // Both the command text and the button beside it must copy. Clipboard and toast are emptied
    // before each click, otherwise the result of the first would let the second pass.
    for (const char* target : {"nc-command", "Copy"}) {
        ImGui::SetClipboardText("");
        plugin->page_ctx().sink.toast_slot().reset();
        harness.click(harness.rect(target).centre(), page);
        ASSERT_TRUE(ImGui::GetClipboardText()) << target;
        EXPECT_EQ(std::string(ImGui::GetClipboardText()), command) << target;
        ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()) << target;
        EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Copied");
        EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, command);
    }
}

// A colour counts when it is "#" with six hex digits, in either case and with blanks or a line
// break around it. Five digits, a missing "#", a letter beyond F or an empty text all give the
// grey 6E7380.
TEST(PortPill, TheDotTakesTheConnectionsColourText) {
    struct Case {
        std::string text;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"#C9912C", 0xC9912C}, {" #1e9aa6\n", 0x1E9AA6}, {"#12345", 0x6E7380}, {"C9912C", 0x6E7380}, {"#12345G", 0x6E7380}, {"", 0x6E7380},
    };
    for (const auto& c : cases) {
        const auto dot = mb_ui::connection_dialog::connection_dot(c.text);
        EXPECT_EQ(dot.to_imgui(), tessel_ui::Colour::rgb(c.expected).to_imgui()) << c.text;
    }
}

// The dialog must fit a window 720 high. A long list and the extra warning compete for the space,
// and the list is the part that has to shrink and scroll.
TEST(TransferDialog, ButtonRowStaysOnAShortWindowAndTheListScrolls) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    halvex_test::CtxFixture f;
    tessel_ui::testing::HarnessOptions options;
    options.display = {1000, 720};
    tessel_ui::testing::Harness harness(options);
    std::string text = R"({"type":"Pellam Connections","version":1,"connections":[)";
    // Twelve entries, numbered from 0. The comma is put in front of each entry except the first,
    // which keeps the JSON valid, and the doubled braces are how fmt prints a single one.
    for (int i = 0; i < 12; ++i)
        text += fmt::format(R"({}{{"name":"Pump {}","site":"s","color":"c","transport":{{"type":"tcp","host":"p","port":502}}}})", i ? "," : "", i);
    text += "]}";
    auto read = mb_ui::transfer::read_text(text, std::nullopt);
    ASSERT_TRUE(read);
    mb_ui::transfer::TransferDialog d;
    // The preview takes over the parsed entries and compares them with this plugin's store, which
    // has none of the pumps, so the button offers all twelve.
    d.preview = mb_ui::transfer::build_preview("in.json", std::move(read->entries), PluginProbe::store(*plugin));
    d.include_secrets = true;  // the warning line makes the body taller
    PluginProbe::dialogs(*plugin).transfer = std::move(d);
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); };
    // A few frames let the layout settle before positions are read.
    for (int i = 0; i < 4; ++i) harness.frame(draw);
    for (const char* button : {"Import 12 connections", "Close"}) {
        ASSERT_TRUE(harness.item(button)) << button;
        // The lower edge may reach 704 at most, which leaves a margin of 16 below the buttons.
        EXPECT_LE(harness.rect(button).max.y, 720.0f - 16) << button;
    }
    EXPECT_LT(harness.rect("mb-import-list").height(), 288.0f) << "the list gives up height before the buttons do";
}

}  // namespace
