// The watch-list page from real watch-list files: a file that does not parse, one never opened on
// a server, a long one, the rows' texts and colours against a server row, and the page through the
// real plug-in on the bench simulator (resolved, missing and unresolved items, live values, the
// namespaces' mapping) with its buttons opening the items and subscribing again.
#include "plugin_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/items/grid.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/watch_list/sections.hpp>
#include <opc_ui/watch_list/page.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_core/watchlist/yaml.hpp>

#include <hvx_test/support.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace page = opc_ui::watch_list;
using opc_ui::state::ViewKey;
using opc_ui::watch_list::WatchDoc;
using opc_ui_test::squeezed;

// Tests count on this content: three items, of which two use the alias plant and i=2258 needs no
// namespace of the file, only the second item without a label, and the alias spare declared but
// used by no item.
constexpr const char* boiler_file =
    "version: 1\n"
    "server:\n"
    "  applicationUri: urn:boiler:server\n"
    "namespaces:\n"
    "  plant: urn:boiler:plant\n"
    "  spare: urn:boiler:spare\n"
    "subscription:\n"
    "  name: Boiler\n"
    "  publishingInterval: 500ms\n"
    "items:\n"
    "  - node: plant:s=Flow.T1\n"
    "    label: Flow temperature\n"
    "  - node: plant:s=Return.T2\n"
    "  - node: i=2258\n"
    "    label: Server time\n";

// A watch-list file written to its own temporary directory and read back through the real parser.
// dir has to stay declared before path, because members are initialised in that order and path is
// built from dir.
struct LoadedFile {
    hvx_test::TempDir dir;
    fs::path path;
    opc_core::watchlist::yaml::LoadedWatchList loaded;
    explicit LoadedFile(const std::string& text, std::string_view name = "boiler.uawatch.yaml") : path(dir / std::string(name)) {
        hvx_test::write_text(path, text);
        auto read = opc_core::watchlist::yaml::parse_watch_list(path);
        // A constructor cannot use ASSERT, which returns from the function, so a failed parse is
        // reported here and loaded stays default-made. The error is only evaluated when the check
        // fails, that is, when there is one.
        EXPECT_TRUE(read) << read.error();
        if (read) loaded = std::move(*read);
    }
    // The result points to loaded.list and to the caller's summary, so this object and the summary
    // must both outlive it. A null summary stands for a list not yet resolved on any server.
    WatchDoc doc(const opc_ui::watch_list::Resolution* summary = nullptr) const {
        return {path.native(), loaded.text, &loaded.list, {}, summary};
    }
};

// The body as tall as `height`: rows below it are not drawn.
std::string body_text(const WatchDoc& doc, const opc_ui::live::Snapshot& snapshot = {},
                      const opc_ui::watch_list::WatchLinks& links = {}, float height = 1400) {
    tessel_ui::testing::Harness h{{.display = {900, height}}};
    h.frame([&](tessel_ui::Ui& ui) { page::open_dialog(ui, doc, snapshot, links, doc.path); });
    std::string out;
    // Each drawn line loses its blanks and gets a closing newline. Tests can therefore pin where a
    // row starts or ends by putting "\n" into the text they search for, as in "\ns=Return.T2\n".
    for (const auto& line : h.text_lines_in({{0, 0}, {900, height}})) out += squeezed(line) + "\n";
    return out;
}

TEST(WatchListPage, AFileThatDoesNotParseShowsWhyAndItsTextOnly) {
    hvx_test::TempDir dir;
    const fs::path path = dir / "broken.uawatch.yaml";
    const std::string text = "version: 1\nitems: [\n";
    hvx_test::write_text(path, text);
    const auto read = opc_core::watchlist::yaml::parse_watch_list(path);
    ASSERT_FALSE(read);
    // Built by hand because LoadedFile expects its text to parse. The null list together with the
    // error text is what makes this a document that could not be read.
    const WatchDoc doc{path.native(), text, nullptr, read.error(), nullptr};

    const std::string shown = body_text(doc);
    EXPECT_NE(shown.find("Thefileisnotavalidwatchlist."), std::string::npos) << shown;
    // Only the first 30 characters are looked for: a longer piece could run across a drawn line's
    // end, where body_text puts a newline.
    EXPECT_NE(shown.find(squeezed(read.error()).substr(0, 30)), std::string::npos) << "the reader's own words\n" << shown;
    EXPECT_NE(shown.find("broken.uawatch.yamlthefileondisk"), std::string::npos) << shown;
    EXPECT_NE(shown.find("items:["), std::string::npos) << shown;
    EXPECT_EQ(shown.find("YAMLvalid"), std::string::npos) << shown;
    // The search is case-sensitive, so the "items:[" found above, from the file's own text, does
    // not count as the section's heading.
    EXPECT_EQ(shown.find("Items"), std::string::npos) << shown;
}

TEST(WatchListPage, AListNeverOpenedOnAServerShowsItsItemsByLabelAndIdentifierOnly) {
    const LoadedFile file(boiler_file);
    const std::string shown = body_text(file.doc());
    EXPECT_NE(shown.find("YAMLvalid3items,notopenedonaserveryet"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Items·3notsubscribed:Subscribeshowstheirvalues"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Flowtemperatures=Flow.T1\n"), std::string::npos) << "label, then identifier\n" << shown;
    EXPECT_NE(shown.find("\ns=Return.T2\n"), std::string::npos) << "no label: the identifier once\n" << shown;
    // With no summary and an empty snapshot there is no server to resolve on, so the button's text
    // must be absent as well. The lower-case "notresolved" needs its own check below.
    EXPECT_EQ(shown.find("Resolve"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("notresolved"), std::string::npos) << "no server: nothing is judged\n" << shown;
    EXPECT_NE(shown.find("-node:plant:s=Flow.T1"), std::string::npos) << "the file below\n" << shown;
}

TEST(WatchListPage, AListWithoutItemsHasNoItemsSectionButItsResolve) {
    const LoadedFile file("version: 1\nserver:\n  applicationUri: urn:boiler:server\n"
                          "namespaces:\n  plant: urn:boiler:plant\n"
                          "subscription:\n  name: Empty\n  publishingInterval: 1s\nitems: []\n");
    opc_ui::live::Snapshot snapshot;
    // The connection gets an id and a name but no namespaces, so the file's plant alias cannot be
    // found on it. With no items to resolve the count is 0 of 0.
    snapshot.connections.push_back({});
    snapshot.connections[0].id = "boiler";
    snapshot.connections[0].name = "Boiler house";
    const opc_ui::watch_list::Resolution summary = opc_ui::watch_list::resolution_for(file.loaded.list, snapshot.connections[0]);
    const std::string shown = body_text(file.doc(&summary), snapshot);
    EXPECT_NE(shown.find("YAMLvalid0of0nodesresolveonBoilerhouse"), std::string::npos) << shown;
    // The namespace row's "0items" is in lower case and does not trip this check.
    EXPECT_EQ(shown.find("Items"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ResolveonBoilerhouse"), std::string::npos) << shown;
    EXPECT_NE(shown.find("planturn:boiler:plantnotintheNamespaceArray·0items"), std::string::npos)
        << "a namespace the server lacks, used by no item\n" << shown;
}

TEST(WatchListPage, ALongListShowsTwoHundredRowsAndSaysHowManyMore) {
    std::string text =
        "version: 1\nserver:\n  applicationUri: urn:x\nsubscription:\n  name: Long\n  publishingInterval: 1s\nitems:\n";
    // The identifiers run from i=1000 to i=1249. The 200 rows end at 1000 + 199 = 1199, and 250 -
    // 200 leaves the 50 that the closing line reports.
    for (int i = 0; i < 250; ++i) text += fmt::format("  - node: i={}\n", 1000 + i);
    const LoadedFile file(text);
    const auto lines = page::item_lines(file.loaded.list, {}, tessel_ui::theme::DARK);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back().label, "i=1199");
    // At the default height of 1400 the rows further down would not be drawn and their text would
    // be missing, so the body is made 6000 high.
    const std::string shown = body_text(file.doc(), {}, {}, 6000);
    // The leading newline ties the match to an item row, since the same identifier in the file's
    // text follows "-node:" on its line.
    EXPECT_NE(shown.find("\ni=1199\n50moreinthefilebelow\n"), std::string::npos) << shown;
}

// A server that serves the plant namespace at index 3, and a subscription made from the file
// whose first item has a Good double value with a unit and whose second is Uncertain.
struct ServedFile {
    LoadedFile file{boiler_file};
    opc_ui::live::Snapshot snapshot;
    opc_ui::watch_list::WatchLinks links;
    const tessel_ui::theme::Colours& colours = tessel_ui::theme::DARK;

    ServedFile() {
        opc_ui::live::ConnSnapshot conn;
        conn.id = "boiler";
        conn.name = "Boiler house";
        conn.is_connected = true;
        // A namespace's index is its position in this vector, so urn:boiler:plant is 3, the index
        // that item() puts into its nodes. The file's urn:boiler:spare is left out on purpose for
        // the checks on a missing namespace.
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:boiler:server", "urn:other", "urn:boiler:plant"});
        opc_ui::items::SubscriptionRow sub;
        sub.name = "Boiler";
        sub.sub_id = opc_engine::SubId{7};
        sub.items.push_back({item("Flow.T1", 71.25, 0, "°C")});
        // The top two bits of a status code give its severity: 00 is Good, as in the row above,
        // and 01, here 0x40000000, is Uncertain.
        sub.items.push_back({item("Return.T2", 40.0, 0x40000000u, "")});
        conn.subscriptions.push_back(std::move(sub));
        snapshot.connections.push_back(std::move(conn));
        // The link is what ties the subscription to the file. Its key must repeat the connection's
        // id and the subscription's id set above, and its value must be the same path string that
        // is later looked up.
        links[{"boiler", opc_engine::SubId{7}}] = file.path.native();
    }
    // Makes one subscribed row the way the snapshot holds it. The node must equal what the file's
    // plant alias resolves to, namespace 3 plus the string identifier, or the list's item would
    // not find its value.
    static opc_ui::items::SharedItemRow item(const std::string& name, double value, std::uint32_t status, std::string unit) {
        auto row = std::make_shared<opc_ui::items::ItemRow>();
        row->node = opc_core::NodeId{3, opc_core::Identifier{name}};
        row->value = opc_core::Value{opc_core::Variant{value}};
        row->status = status;
        row->units = std::move(unit);
        return row;
    }
};

TEST(WatchListPage, RowsShowLiveValuesInTheirColoursAndWhatDidNotResolve) {
    ServedFile s;
    const auto linked = opc_ui::watch_list::linked_subscription(s.snapshot, s.links, s.file.path.native());
    ASSERT_TRUE(linked);
    // The connection lets the items be judged and the subscription supplies their values. Either
    // may be there without the other's help, as the case without a subscription further down
    // shows.
    const page::ItemsContext context{linked->conn, linked->sub};
    EXPECT_EQ(page::items_note(context), "live from Boiler · Boiler house");
    const auto lines = page::item_lines(s.file.loaded.list, context, s.colours);
    ASSERT_EQ(lines.size(), 3u);
    // The expected text comes from the grid's own value_cell, so the page has to show a number as
    // the grid does. What this test adds is the blank and the unit after it.
    const auto flow = opc_ui::items::value_cell(*s.snapshot.connections[0].subscriptions[0].items[0], s.colours);
    ASSERT_TRUE(lines[0].end);
    EXPECT_EQ(lines[0].end->text, flow.text + " °C");
    EXPECT_EQ(lines[0].end->colour, s.colours.code_number) << "a Good number";
    ASSERT_TRUE(lines[1].end);
    EXPECT_EQ(lines[1].end->colour, s.colours.warn) << "Uncertain, whatever the value";
    EXPECT_EQ(lines[1].identifier, "") << "no label: the identifier is the label";
    EXPECT_FALSE(lines[2].end) << "resolves in namespace 0 but is not subscribed: nothing at the right";

    // The subscription gone: the server the file was resolved on still judges the items.
    opc_ui::live::Snapshot without = s.snapshot;
    // Only the copy's subscriptions are cleared and s.links still names the file. A link whose
    // subscription is not in the snapshot must therefore give no result.
    without.connections[0].subscriptions.clear();
    EXPECT_FALSE(opc_ui::watch_list::linked_subscription(without, s.links, s.file.path.native()));
    EXPECT_EQ(page::items_note({&without.connections[0], nullptr}), "not subscribed: Subscribe shows their values");

    // The lines come in the file's order, plant before spare. Two of the three items use plant,
    // found at index 3, and i=2258 counts for neither.
    const auto spaces = page::namespace_lines(s.file.loaded.list, &s.snapshot.connections[0]);
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_EQ(page::namespace_status(spaces[0]), "ns=3 today · 2 items");
    EXPECT_EQ(page::namespace_status(spaces[1]), "not in the NamespaceArray · 0 items");
}

TEST(WatchListPage, ChipsTellHowTheListResolvedAndWhereItWasMade) {
    ServedFile s;
    // All three resolve: Flow.T1 and Return.T2 through plant at index 3, and i=2258 in namespace
    // 0, which needs no alias.
    const opc_ui::watch_list::Resolution summary = opc_ui::watch_list::resolution_for(s.file.loaded.list, s.snapshot.connections[0]);
    auto chips = page::chips_of(s.file.loaded.list, &summary, s.colours);
    // The connection carries its server's URI only in the namespace array, where it equals the
    // file's applicationUri, so the chip about another server is left out.
    ASSERT_EQ(chips.size(), 2u) << "made on this server";
    EXPECT_EQ(chips[1].text, "3 of 3 nodes resolve on Boiler house");
    EXPECT_EQ(chips[1].colour, s.colours.good);

    // 17 is the length of "urn:boiler:server". Its first occurrence is the applicationUri, so only
    // the server the file was made on changes, while the items and namespaces stay the same.
    const LoadedFile elsewhere(std::string(boiler_file).replace(std::string(boiler_file).find("urn:boiler:server"), 17,
                                                                "urn:plant:b"));
    // The vector behind namespaces is shared and const, so the copied connection gets a new one
    // and s.snapshot keeps its four entries. Without urn:boiler:plant both plant items fail and
    // only i=2258 resolves, which gives 1 of 3.
    opc_ui::live::ConnSnapshot bare = s.snapshot.connections[0];
    bare.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:boiler:server"});
    const opc_ui::watch_list::Resolution missing = opc_ui::watch_list::resolution_for(elsewhere.loaded.list, bare);
    chips = page::chips_of(elsewhere.loaded.list, &missing, s.colours);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[1].text, "1 of 3 nodes resolve on Boiler house");
    EXPECT_EQ(chips[1].colour, s.colours.warn);
    EXPECT_EQ(chips[2].text, "made on another server: urn:plant:b");
}

// The page through the plug-in, as the window draws its tab, on the bench simulator.
struct WatchTab {
    opc_ui_test::PluginRun run;
    WatchTab() { run.build(run.options()); }
    // A destructor's body runs before the members are destroyed, so the plug-in is shut down while
    // the host and harness in run still exist.
    ~WatchTab() { run.plugin->shutdown(); }
    void draw(const halvex::TabKey& tab) {
        // One frame in the order the tests depend on: tick comes first, so the tab shows the state
        // as it is after this frame's tick.
        run.harness.frame([&](tessel_ui::Ui& ui) {
            run.plugin->tick(run.host.ctx, ui.ctx());
            run.plugin->show_tab(run.host.ctx, tab, ui);
        });
    }
    std::string text() const { return opc_ui_test::screen_text(run.harness); }
    // Draws the tab frame after frame until done holds, and gives false if it never did. Callers
    // assert on the result, because the checks that follow need the awaited state.
    bool draws_until(const halvex::TabKey& tab, const std::function<bool()>& done) {
        return opc_ui_test::frames_until(*run.plugin, [&] { draw(tab); }, done);
    }
    void click(const halvex::TabKey& tab, std::string_view id) {
        // The harness gets a way to draw because a click needs frames of its own. A failed ASSERT
        // leaves only this function, not the test that called it, so the test's later checks still
        // run.
        ASSERT_TRUE(run.harness.click_item(id, [&] { draw(tab); })) << id << " is not drawn\n" << text();
    }
    bool requested_tab(const ViewKey& key) const {
        const halvex::TabKey tab = opc_ui::proto::tab_key(key);
        // The host's requests are a list of mixed kinds. get_if gives null for the other kinds,
        // which skips them.
        for (const auto& r : run.host.requests)
            if (const auto* open = std::get_if<halvex::OpenTab>(&r); open && open->key == tab) return true;
        return false;
    }
    // Counts over all the requests collected so far and clears nothing, so a repeated message
    // shows as a higher count.
    std::size_t toasts_titled(std::string_view title) const {
        std::size_t n = 0;
        for (const auto& r : run.host.requests)
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r); t && t->title == title) ++n;
        return n;
    }
};

// Two items resolve and two fail, each in its own way: one names a namespace URI that the
// simulator lacks, the other uses the alias ghost, which the file does not declare. The second and
// fourth have no label, so their rows start with the identifier.
constexpr const char* page_tanks_file =
    "version: 1\n"
    "server:\n"
    "  applicationUri: urn:other:server\n"
    "namespaces:\n"
    "  plant: urn:halvex:sim:water-plant\n"
    "subscription:\n"
    "  name: Tanks\n"
    "  publishingInterval: 250ms\n"
    "items:\n"
    "  - node: plant:s=Intake.P101.Speed\n"
    "    label: Pump speed\n"
    "  - node: plant:s=Intake.P101.MotorCurrent\n"
    "  - node: nsu=urn:elsewhere;s=Far.Away\n"
    "    label: Far\n"
    "  - node: ghost:i=7\n";

TEST(WatchListPageBench, TheOpenedFileShowsItsResolutionAndLiveValuesAndItsButtonsAct) {
    WatchTab t;
    hvx_test::TempDir dir;
    const fs::path file = dir / "tanks.uawatch.yaml";
    hvx_test::write_text(file, page_tanks_file);
    // The simulator must be connected before the next line, which dereferences the connection
    // looked up as "uasim".
    ASSERT_TRUE(t.run.bench_connected());
    const std::string bench = opc_ui_test::PluginProbe::snapshot(*t.run.plugin).connection("uasim")->name;
    // The tab's key, the queued action and the link lookup all use file.native(). They have to be
    // the same string, or the tab drawn would not be that of the opened file.
    const halvex::TabKey tab = opc_ui::proto::tab_key(ViewKey{ViewKey::Watch{file.native()}});

    opc_ui_test::PluginProbe::queue(*t.run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenWatchListPath{file.native()}});
    // Reads the snapshot and the links anew on each call, since they change while frames run. It
    // gives nothing until the file is linked to a subscription whose first item has a value, and
    // the order of the tests keeps items[0] from being read on an empty list.
    const auto pump_value = [&]() -> std::optional<std::string> {
        const auto linked = opc_ui::watch_list::linked_subscription(opc_ui_test::PluginProbe::snapshot(*t.run.plugin), opc_ui_test::PluginProbe::live(*t.run.plugin).watch_links,
                                                               file.native());
        if (!linked || linked->sub->items.empty() || linked->sub->items[0]->value.is_null()) return std::nullopt;
        const auto& item = *linked->sub->items[0];
        return squeezed(opc_ui::items::value_cell(item, tessel_ui::theme::DARK).text + " " + item.units);
    };
    ASSERT_TRUE(t.draws_until(tab, [&] { return pump_value().has_value(); })) << t.text();
    // Taken once, after the value has arrived, so that the checks below all look at the same drawn
    // frame.
    const std::string shown = t.text();
    const std::string sq_bench = squeezed(bench);
    EXPECT_NE(shown.find("YAMLvalid2of4nodesresolveon" + sq_bench + "madeonanotherserver:urn:other:server"),
              std::string::npos) << shown;
    EXPECT_NE(shown.find("Items·4livefromTanks·" + sq_bench), std::string::npos) << shown;
    // No frame is drawn between taking the text and this second read of the value, so the two can
    // be compared. The newline requires the value and unit to end the row.
    EXPECT_NE(shown.find("Pumpspeeds=Intake.P101.Speed" + *pump_value() + "\n"), std::string::npos)
        << "the live value with its unit at the right\n" << shown;
    EXPECT_NE(shown.find("Fars=Far.Awaynotresolved"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\ni=7notresolved"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Resolveon" + sq_bench), std::string::npos) << shown;
    // The text stops at "ns=" because the index is the simulator's to assign and the test does not
    // fix it.
    EXPECT_NE(shown.find("planturn:halvex:sim:water-plantns="), std::string::npos) << shown;
    EXPECT_NE(shown.find("today·2items"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Notresolvedtheseitemswerenotsubscribed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Farnamespaceurn:elsewhereisnotinthisserver'sNamespaceArray"), std::string::npos) << shown;
    EXPECT_NE(shown.find("i=7thealias`ghost`isnotdeclared"), std::string::npos) << shown;
    EXPECT_NE(shown.find("SubscribeonOPCUAsimulator"), std::string::npos) << "the bench is the target\n" << shown;

    // The map cannot be empty here, as pump_value gave a value only through a link. The key's
    // second part is the subscription's id, which the items tab's key needs.
    const auto& [link, path] = *opc_ui_test::PluginProbe::live(*t.run.plugin).watch_links.begin();
    t.click(tab, "Open items");
    EXPECT_TRUE(t.requested_tab(ViewKey{ViewKey::Items{"uasim", link.second}}));

    // The first opening must have raised exactly one such toast. This fixes the starting count, so
    // that reaching 2 below can only come from the second subscribing.
    ASSERT_EQ(t.toasts_titled("2 of 4 items did not resolve"), 1u);
    t.click(tab, "Subscribe on " + bench);
    ASSERT_TRUE(t.draws_until(tab, [&] { return t.toasts_titled("2 of 4 items did not resolve") == 2; }))
        << "subscribing again opens the file again";
}

}  // namespace
