// The watch-list flow from the plug-in's actions against the bench simulator with the real engine:
// a real file in a temporary folder is opened, resolved (some items found, some not), subscribed,
// exported as CSV and saved back through the shell's file chooser; files that cannot be used and
// a plug-in without a session are told as notices.
#include "plugin_run.hpp"

#include <opc_ui/frame/view_focus.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/subscriptions/csv.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_core/watchlist/yaml.hpp>

#include <hvx_test/held_threads.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using opc_ui::state::ViewKey;
using opc_ui_test::PluginRun;

// Two items the bench serves, one in a namespace it does not have, one under an alias the file
// never declares; made on another server, with only a lifetime count.
constexpr const char* flow_tanks_file =
    "version: 1\n"
    "server:\n"
    "  applicationUri: urn:other:server\n"
    "namespaces:\n"
    "  plant: urn:halvex:sim:water-plant\n"
    "subscription:\n"
    "  name: Tanks\n"
    "  publishingInterval: 250ms\n"
    "  lifetimeCount: 30\n"
    "items:\n"
    "  - node: plant:s=Intake.P101.Speed\n"
    "    label: Pump speed\n"
    "  - node: plant:s=Intake.P101.MotorCurrent\n"
    "    sampling: 100ms\n"
    "    queue: 5\n"
    "  - node: nsu=urn:elsewhere;s=Far.Away\n"
    "    label: Far\n"
    "  - node: ghost:i=7\n";

// A notice as the tests compare it: the title and the body of a ShowToast request, copied out.
struct Toast {
    std::string title;
    std::string detail;
};

// A plug-in run whose file chooser answers at once with the path in chosen, so a test sets chosen
// before it queues a save or an export. The chooser captures this and the host keeps a pointer to
// it, so the object has to stay where it was built.
struct WatchBench {
    PluginRun run;
    fs::path chosen;  // what the shell's chooser answers
    halvex::FileChooser chooser = [this](const halvex::FileRequest&) -> halvex::FileAnswer {
        return std::optional<fs::path>(chosen);
    };

    WatchBench() {
        // The environment and the chooser are in place before build, so the plug-in is made with
        // both.
        run.env["DISPLAY"] = ":99";  // a desktop that can show dialogs; the chooser is the test's
        run.host.ctx.file_chooser = &chooser;
        run.build(run.options());
    }
    // Reads the notices out of all the requests the host has received so far, oldest first. The
    // requests are not cleared between steps, so a notice once shown is found again later: a test
    // that waits for a new one needs a title that has not appeared before.
    std::vector<Toast> toasts() const {
        std::vector<Toast> out;
        for (const auto& r : run.host.requests)
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back({t->title, t->body});
        return out;
    }
    // Gives the first notice with the title, or null. The pointer leads into a list that the next
    // call on the same thread replaces, so it is for use at once and not for keeping.
    const Toast* toast(std::string_view title) const {
        static thread_local std::vector<Toast> kept;
        kept = toasts();
        for (const auto& t : kept)
            if (t.title == title) return &t;
        return nullptr;
    }
    // Compares by tab key, the form in which the host is asked to open a view, so the ViewKey is
    // translated first.
    bool opened_tab(const ViewKey& key) const {
        const halvex::TabKey tab = opc_ui::proto::tab_key(key);
        for (const auto& r : run.host.requests)
            if (const auto* open = std::get_if<halvex::OpenTab>(&r); open && open->key == tab) return true;
        return false;
    }
    // All the notices on one line, for the message of a failed wait: it shows what the plug-in
    // said instead.
    std::string titles() const {
        std::string out;
        for (const auto& t : toasts()) out += "[" + t.title + " | " + t.detail + "] ";
        return out;
    }
};

TEST(WatchListBench, OpenResolveSubscribeExportAndSaveBack) {
    WatchBench bench;
    PluginRun& run = bench.run;
    const fs::path file = run.dir / "tanks.uawatch.yaml";
    hvx_test::write_text(file, flow_tanks_file);
    // The file is opened on a connected bench; without a session it would end in the notice the
    // third test looks for.
    ASSERT_TRUE(run.bench_connected());
    const std::string bench_name = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->name;

    // Actions are queued and take effect in later frames, so every step below queues one and then
    // runs frames until its notice is there.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenWatchListPath{file.string()}});
    ASSERT_TRUE(run.frames_until([&] { return bench.toast("2 of 4 items did not resolve") != nullptr; })) << bench.titles();
    EXPECT_EQ(bench.toast("2 of 4 items did not resolve")->detail,
              "tanks.uawatch.yaml on " + bench_name + ": 2 subscribed, see the Watch list tab");

    // The resolution summary the watch-list page draws.
    const auto& summaries = opc_ui_test::PluginProbe::watch_lists(*run.plugin).summaries();
    ASSERT_TRUE(summaries.contains(file.string()));
    const opc_ui::watch_list::Resolution& summary = summaries.at(file.string());
    EXPECT_EQ(summary.connection, "uasim");
    EXPECT_EQ(summary.item_count, 4u);
    EXPECT_EQ(summary.resolved_count, 2u);
    EXPECT_EQ(summary.server_mismatch, std::optional<std::string>("urn:other:server"));
    // The rows carry the item's position in the file, counted from zero: the third and the fourth
    // item. An item with a label is listed by it, the other by its node text without the alias.
    const std::vector<opc_ui::watch_list::UnresolvedRow> unresolved{
        {"Far", 2, "namespace urn:elsewhere is not in this server's NamespaceArray"},
        {"i=7", 3, "the alias `ghost` is not declared"},
    };
    EXPECT_EQ(summary.unresolved, unresolved);

    // The subscription, tied to its file; both the watch-list page and the items page open.
    const auto& links = opc_ui_test::PluginProbe::live(*run.plugin).watch_links;
    ASSERT_EQ(links.size(), 1u);
    const auto [conn, sub] = links.begin()->first;
    EXPECT_EQ(conn, "uasim");
    EXPECT_EQ(links.begin()->second, file.string());
    EXPECT_TRUE(bench.opened_tab(ViewKey{ViewKey::Watch{file.string()}}));
    EXPECT_TRUE(bench.opened_tab(ViewKey{ViewKey::Items{"uasim", sub}}));
    // A subscription can be listed before it has items or values. The wait ends when both items
    // are there and the first has a value.
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        const auto* listed = row ? opc_ui::live::subscription(*row, sub) : nullptr;
        return listed && listed->items.size() == 2 && !listed->items[0]->value.is_null();
    }));
    EXPECT_EQ(opc_ui::frame::watch_sub_ids(links, opc_ui_test::PluginProbe::snapshot(*run.plugin).connections, file.string()), std::vector{sub})
        << "the page finds its subscription by the file link";
    // The engine's own state is looked at inside the read callback. An ASSERT in a lambda returns
    // from the lambda alone, so the test would go on after it.
    opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const auto& s) {
        const auto* state = s.connection(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn)->subs.subscription(sub);
        ASSERT_NE(state, nullptr);
        // The file gives a lifetime of 30 and no keep-alive count. Ten fits, since OPC UA wants
        // the lifetime to be at least three times the keep-alive count.
        EXPECT_EQ(state->requested_keep_alive_count, std::optional<std::uint32_t>(10)) << "only a lifetime in the file";
        EXPECT_EQ(state->requested_lifetime_count, std::optional<std::uint32_t>(30));
        ASSERT_EQ(state->items.size(), 2u);
        EXPECT_EQ(state->items[0].label, "Pump speed");
        EXPECT_EQ(state->items[0].sampling_ms, -1) << "no sampling: the publishing interval";
        EXPECT_EQ(state->items[0].queue_size, 2u) << "no queue: 2";
        EXPECT_EQ(state->items[1].sampling_ms, 100);
        EXPECT_EQ(state->items[1].queue_size, 5u);
    });

    // Its values as CSV: the chosen name without an extension gets ".csv".
    bench.chosen = run.dir / "values";
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::ExportSubscriptionCsv{sub, "uasim", {}}});
    ASSERT_TRUE(run.frames_until([&] { return bench.toast("Exported values.csv") != nullptr; })) << bench.titles();
    const std::string csv = hvx_test::read_text(run.dir / "values.csv");
    EXPECT_TRUE(csv.starts_with(opc_ui::subscriptions::subscription_header)) << csv;
    // Three line ends: the header and one line for each of the two items.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
    // The line end in front makes sure that the label begins its line.
    EXPECT_NE(csv.find("\nPump speed,ns="), std::string::npos) << csv;

    // Saved back under a name without an extension: ".uawatch.yaml" is added and the link follows.
    bench.chosen = run.dir / "saved";
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::SaveSubscriptionAsWatchList{sub, "uasim"}});
    ASSERT_TRUE(run.frames_until([&] { return bench.toast("Saved saved.uawatch.yaml") != nullptr; })) << bench.titles();
    EXPECT_EQ(bench.toast("Saved saved.uawatch.yaml")->detail, "2 items");
    const fs::path saved = run.dir / "saved.uawatch.yaml";
    // links is a reference to the plug-in's own map, so it shows the new path without being
    // fetched again.
    EXPECT_EQ(links.at({"uasim", sub}), saved.string());
    auto reread = opc_core::watchlist::yaml::parse_watch_list(saved);
    ASSERT_TRUE(reread) << reread.error();
    const auto& list = reread->list;
    EXPECT_EQ(list.subscription_name, "Tanks");
    // The saved file names the server the items were subscribed on, not the urn:other:server of
    // the file that was opened.
    EXPECT_EQ(list.application_uri, "urn:halvex:simulator");
    // The two items that did not resolve are not in the subscription, so they are not in the saved
    // file either.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].label, std::optional<std::string>("Pump speed"));
    EXPECT_EQ(opc_core::watchlist::node_ref_text(list.items[0].node).find("s=Intake.P101.Speed") != std::string::npos, true)
        << opc_core::watchlist::node_ref_text(list.items[0].node);
    EXPECT_EQ(list.items[1].queue_size, std::optional<std::uint32_t>(5));
    EXPECT_EQ(list.items[1].sampling_interval_ms, std::optional<double>(100));
    ASSERT_EQ(list.namespaces.size(), 1u);
    EXPECT_EQ(list.namespaces[0].uri, "urn:halvex:sim:water-plant") << "by URI, never by index";
    EXPECT_TRUE(opc_ui_test::PluginProbe::watch_lists(*run.plugin).summaries().contains(saved.string()));
}

// The chooser asked about the name typed, not about the one with the extension added: a file of
// that name is kept, and the save or export goes to the first free name of the series.
TEST(WatchListBench, ANameCompletedWithItsExtensionNeverReplacesAFile) {
    WatchBench bench;
    PluginRun& run = bench.run;
    const fs::path file = run.dir / "tanks.uawatch.yaml";
    hvx_test::write_text(file, flow_tanks_file);
    ASSERT_TRUE(run.bench_connected());
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenWatchListPath{file.string()}});
    // The link appears when the subscription exists, and its key is where the test gets the id
    // from.
    ASSERT_TRUE(run.frames_until([&] { return !opc_ui_test::PluginProbe::live(*run.plugin).watch_links.empty(); })) << bench.titles();
    const opc_engine::SubId sub = opc_ui_test::PluginProbe::live(*run.plugin).watch_links.begin()->first.second;
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        const auto* listed = row ? opc_ui::live::subscription(*row, sub) : nullptr;
        return listed && listed->items.size() == 2;
    }));

    // One save or export: the name typed, the files already there, and the name that has to be
    // written instead.
    struct Case {
        const char* typed;
        std::vector<const char*> there;  // files that exist, each with its own text
        opc_ui::action::UiAction action;
        const char* written;
        const char* toast;
    };
    // A taken name continues with -2, and with -3 when that is taken too. The number goes before
    // the whole extension: saved-2.uawatch.yaml. The notices all differ, so none of the waits can
    // be ended by an earlier case.
    const Case cases[] = {
        {"saved", {"saved.uawatch.yaml"}, opc_ui::action::SaveSubscriptionAsWatchList{sub, "uasim"},
         "saved-2.uawatch.yaml", "Saved saved-2.uawatch.yaml"},
        {"list", {"list.uawatch.yaml", "list-2.uawatch.yaml"}, opc_ui::action::SaveSubscriptionAsWatchList{sub, "uasim"},
         "list-3.uawatch.yaml", "Saved list-3.uawatch.yaml"},
        {"values", {"values.csv"}, opc_ui::action::ExportSubscriptionCsv{sub, "uasim", {}}, "values-2.csv",
         "Exported values-2.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each file holds its own name, so one that was overwritten or mixed up with another shows
        // in the comparison below.
        for (const char* name : c.there) hvx_test::write_text(run.dir / name, std::string("kept ") + name + "\n");
        bench.chosen = run.dir / c.typed;
        opc_ui_test::PluginProbe::queue(*run.plugin, c.action);
        ASSERT_TRUE(run.frames_until([&] { return bench.toast(c.toast) != nullptr; })) << bench.titles();
        for (const char* name : c.there)
            EXPECT_EQ(hvx_test::read_text(run.dir / name), std::string("kept ") + name + "\n") << name << " is kept";
        EXPECT_TRUE(fs::exists(run.dir / c.written));
    }
    // The second case was the last to save a watch list. The export after it leaves the link
    // alone.
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).watch_links.at({"uasim", sub}), (run.dir / "list-3.uawatch.yaml").string())
        << "the subscription is tied to the file written";
}

TEST(WatchListBench, UnusableFilesAndNoSessionAreToldAndTheDocumentKept) {
    WatchBench bench;
    PluginRun& run = bench.run;
    const fs::path file = run.dir / "tanks.uawatch.yaml";
    hvx_test::write_text(file, flow_tanks_file);
    const fs::path broken = run.dir / "broken.uawatch.yaml";
    hvx_test::write_text(broken, "version: 1\nitems: [\n");
    // No connection is made in this test. The three files are queued together, and the notice for
    // the last one, the good file, ends the wait.
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenWatchListPath{(run.dir / "missing.uawatch.yaml").string()}});
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenWatchListPath{broken.string()}});
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenWatchListPath{file.string()}});
    ASSERT_TRUE(run.frames_until([&] { return bench.toast("Not subscribed") != nullptr; })) << bench.titles();

    const auto toasts = bench.toasts();
    std::vector<std::string> cannot;
    for (const auto& t : toasts)
        if (t.title == "Cannot open the watch list") cannot.push_back(t.detail);
    // One notice for the file that does not exist and one for the file that does not parse, in the
    // order they were queued. Each detail starts with the path, so the user can tell which file is
    // meant.
    ASSERT_EQ(cannot.size(), 2u) << bench.titles();
    EXPECT_TRUE(cannot[0].starts_with((run.dir / "missing.uawatch.yaml").string() + ": ")) << cannot[0];
    EXPECT_TRUE(cannot[1].starts_with(broken.string() + ": ")) << cannot[1];
    EXPECT_EQ(bench.toast("Not subscribed")->detail, "No server is connected. Connect to one, then open the file again.");
    // The page opens even without a server; what is missing is the subscription and the summary.
    EXPECT_TRUE(bench.opened_tab(ViewKey{ViewKey::Watch{file.string()}}));
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).watch_links.empty());
    EXPECT_FALSE(opc_ui_test::PluginProbe::watch_lists(*run.plugin).summaries().contains(file.string())) << "no server, no summary";
    // Runs one more frame before the snapshot is looked at.
    run.tick();
    const auto& recent = opc_ui_test::PluginProbe::snapshot(*run.plugin).watch_lists;
    ASSERT_EQ(recent.size(), 1u) << "only the file that parsed is kept";
    EXPECT_EQ(recent[0].path, file.string());
    // All four items of the file are counted, whether they would resolve or not.
    EXPECT_EQ(recent[0].entries, 4u);
}

TEST(WatchListView, OpeningItsViewReadsTheFileOffTheWindowsThreadAndOnlyOnce) {
    // Holds back the threads the plug-in starts until run_all, so the test can look at the state
    // between the request and the read. It is handed over in the options, before build.
    hvx_test::HeldWorkers workers;
    PluginRun run;
    auto options = run.options();
    options.spawn = workers.spawn();
    run.build(std::move(options));
    const fs::path good = run.dir / "tanks.uawatch.yaml";
    hvx_test::write_text(good, flow_tanks_file);
    const fs::path broken = run.dir / "broken.uawatch.yaml";
    hvx_test::write_text(broken, "version: 1\nitems: [\n");
    // Counts the jobs started so far, finished ones included, so a number that stays the same
    // means that no new one was started.
    const auto jobs = [&] { return std::count(workers.names.begin(), workers.names.end(), "opc-job"); };

    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenView{ViewKey{ViewKey::Watch{good.string()}}}});
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenView{ViewKey{ViewKey::Watch{broken.string()}}}});
    run.tick();
    // One job for each of the two files, started but not run yet.
    EXPECT_EQ(jobs(), 2);
    EXPECT_TRUE(opc_ui_test::PluginProbe::snapshot(*run.plugin).watch_lists.empty()) << "nothing is read in the frame";

    workers.run_all();
    run.tick();
    run.tick();
    const auto& recent = opc_ui_test::PluginProbe::snapshot(*run.plugin).watch_lists;
    ASSERT_EQ(recent.size(), 1u) << "the file that does not parse is left to its page";
    EXPECT_EQ(recent[0].path, good.string());
    // Unlike opening a file by its path, opening its view raises no notice, not even for the
    // broken file.
    for (const auto& r : run.host.requests)
        EXPECT_FALSE(std::holds_alternative<halvex::request::ShowToast>(r)) << "a view's read tells nothing";

    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenView{ViewKey{ViewKey::Watch{good.string()}}}});
    run.tick();
    // The total is still the two jobs from before, so the second opening of the good file started
    // none.
    EXPECT_EQ(jobs(), 2) << "a list already kept is not read again";
}

}  // namespace
