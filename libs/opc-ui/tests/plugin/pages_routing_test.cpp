// The plug-in's tab as the window draws it: each OPC UA view key through the real plug-in's
// show_tab on the bench simulator reaches its page, what is missing shows its placeholder, and the
// server page reads the bench's Server nodes and reads them again when they are 5 s old.
#include "plugin_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/server/page.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::state::ViewKey;
using namespace std::chrono_literals;

// Draws single tabs of a real plug-in and compares the text on the screen. Tab owns the run; its
// draw() ticks the plug-in and shows the tab within one frame, and draws_until() repeats that
// until a text appears, since pages fill as the bench answers. Expected texts are written without
// spaces, the way the harness gives them. The tests build their keys with tab_key, so show_tab has
// to read back what that function encodes.
struct Tab {
    opc_ui_test::PluginRun run;

    Tab() { run.build(run.options()); }
    // Done here so that a test left early by a failed ASSERT also shuts the plug-in down, while
    // run is still alive.
    ~Tab() { run.plugin->shutdown(); }
    opc_ui::plugin::OpcPlugin& plugin() { return *run.plugin; }
    void draw(const halvex::TabKey& tab) {
        run.harness.frame([&](tessel_ui::Ui& ui) {
            // The tick comes first, so the page is drawn from what this frame has just taken in.
            plugin().tick(run.host.ctx, ui.ctx());
            plugin().show_tab(run.host.ctx, tab, ui);
        });
    }
    // Line by line: the strip's cells and the page's blocks stay apart.
    std::string text() const { return opc_ui_test::screen_text(run.harness); }
    // Across the lines too: a paragraph wraps where the window's width puts it.
    bool reads(std::string_view squeezed) const {
        std::string all = text();
        // Spaces are gone from the text already; removing the line feeds lets a wrapped paragraph
        // match as one string.
        std::erase(all, '\n');
        return all.find(squeezed) != std::string::npos;
    }
    // Frames of the tab until it reads `squeezed` (opc_ui_test::frames_until).
    bool draws_until(const halvex::TabKey& tab, std::string_view squeezed) {
        return opc_ui_test::frames_until(plugin(), [&] { draw(tab); }, [&] { return reads(squeezed); });
    }
};

TEST(PagesRouting, EveryViewKeyOfTheBenchReachesItsPage) {
    Tab t;
    ASSERT_TRUE(t.run.bench_connected());
    const auto& entry = *opc_ui_test::PluginProbe::live(t.plugin()).entry("uasim");
    // Both ids go into the keys below, and event_subscription is dereferenced, so the test waits
    // until the live entry has them.
    ASSERT_TRUE(t.run.frames_until([&] { return entry.subscriptions.size() >= 2 && entry.event_subscription; }));
    // A separate wait, because the row is looked up by name and may come later than the live
    // entry's subscriptions.
    ASSERT_TRUE(t.run.frames_until([&] { return t.run.subscription_named("uasim", "Intake overview") != nullptr; }));
    const auto* intake = t.run.subscription_named("uasim", "Intake overview");
    // Copied out of the row, so the cases do not rely on the pointer while further frames are
    // drawn.
    const opc_engine::SubId data_sub = intake->sub_id;
    const opc_engine::SubId event_sub = *entry.event_subscription;

    struct Case {
        ViewKey key;
        std::string_view reads;  // squeezed, as the harness reads it
    };
    // The event subscription, the watch list and the recording are expected to show a notice
    // instead of data: the key is understood, but there is nothing to list for it.
    const Case cases[] = {
        {ViewKey::Items{"uasim", data_sub}, "Publishing"},
        {ViewKey::Items{"uasim", event_sub}, "Livevaluesforthissubscriptionarrivewiththeengine."},
        {ViewKey::Node{"uasim", "i=2253"}, "Attributes"},
        {ViewKey::Trace{"uasim"}, "PublishRequest"},
        {ViewKey::Server{"uasim"}, "ServiceLevel"},
        {ViewKey::Alarms{"uasim"}, "Eventlog"},
        {ViewKey::History{"uasim"}, "HistoryRead"},
        {ViewKey::Simulator{"uasim"}, "nofaults"},
        {ViewKey::Certificates{}, "Certificatesandtrusthavenopageinthisbuildyet."},
        {ViewKey::Watch{"/nowhere/lines.yaml"}, "Thiswatchlistisnotloaded"},
        {ViewKey::Recording{"no-such-recording"}, "Thisrecordingdidnotopen"},
    };
    for (const Case& c : cases) {
        const halvex::TabKey tab = opc_ui::proto::tab_key(c.key);
        EXPECT_TRUE(t.draws_until(tab, c.reads)) << tab.kind << " reads: " << t.text();
    }
}

TEST(PagesRouting, APlaceholderNamesTheViewAndTheConnection) {
    Tab t;
    ASSERT_TRUE(t.run.bench_connected());
    // An id the bench does not have. One frame is enough, since the placeholder waits for no
    // answer.
    t.draw(opc_ui::proto::tab_key(ViewKey::Items{"uasim", opc_engine::SubId{999}}));
    const auto* row = opc_ui_test::PluginProbe::snapshot(t.plugin()).connection("uasim");
    ASSERT_NE(row, nullptr);
    // The row's name is squeezed like the screen text; otherwise its spaces would keep it from
    // matching.
    EXPECT_TRUE(t.reads(opc_ui_test::squeezed(" · " + row->name))) << t.text();
    EXPECT_TRUE(t.reads("Livevaluesforthissubscriptionarrivewiththeengine.")) << t.text();
}

TEST(PagesRouting, AKeyThatIsNotOursDrawsAndAppliesNothing) {
    Tab t;
    t.draw(opc_ui::proto::tab_key(ViewKey::Certificates{}));  // a first frame: the queue starts empty
    t.run.host.requests.clear();
    // Left waiting on purpose: whether this action is applied shows whether show_tab took the key
    // as its own.
    opc_ui_test::PluginProbe::queue(t.plugin(), opc_ui::action::OpenView{ViewKey::Certificates{}});
    halvex::TabKey foreign;
    foreign.kind = "server";
    foreign.target = "not-listed";
    // Calls show_tab without a tick, unlike draw(), so a request could only come from show_tab
    // itself.
    t.run.harness.frame([&](tessel_ui::Ui& ui) { t.plugin().show_tab(t.run.host.ctx, foreign, ui); });
    EXPECT_EQ(t.text(), "");
    EXPECT_TRUE(t.run.host.ctx.requests.empty()) << "nothing flushed";

    t.run.harness.frame([&](tessel_ui::Ui& ui) {
        t.plugin().show_tab(t.run.host.ctx, opc_ui::proto::tab_key(ViewKey::Certificates{}), ui);
    });
    EXPECT_FALSE(t.run.host.ctx.requests.empty()) << "an own key applies the queue and flushes its tab request";
}

TEST(PagesRouting, WithoutASessionTheServerAndHistoryKeysShowTheConnectionPage) {
    Tab t;
    ASSERT_TRUE(t.run.bench_connected());
    opc_ui_test::PluginProbe::disconnect(t.plugin(), "uasim");
    // The disconnect takes effect over some frames; the pages are drawn only once the snapshot
    // shows it.
    ASSERT_TRUE(t.run.frames_until([&] {
        const auto* row = opc_ui_test::PluginProbe::snapshot(t.plugin()).connection("uasim");
        return row && !row->is_connected;
    }));
    // The title comes from the page's own function, so the test follows its wording.
    const std::string title =
        opc_ui_test::squeezed(opc_ui::server::connection_page(*opc_ui_test::PluginProbe::snapshot(t.plugin()).connection("uasim")).title);
    for (const ViewKey& key : {ViewKey{ViewKey::Server{"uasim"}}, ViewKey{ViewKey::History{"uasim"}}}) {
        t.draw(opc_ui::proto::tab_key(key));
        EXPECT_TRUE(t.reads(title)) << title << " in " << t.text();
        // The title alone would not show that the server page's values are gone.
        EXPECT_FALSE(t.reads("ServiceLevel"));
    }
}

// The road: the bench's server page drawn by show_tab reads its Server nodes, shows them, and asks
// again once they are 5 s old by the plug-in's clock.
TEST(PagesRoad, TheBenchServerPageReadsAndRefreshes) {
    Tab t;
    ASSERT_TRUE(t.run.bench_connected());
    const halvex::TabKey tab = opc_ui::proto::tab_key(ViewKey::Server{"uasim"});
    ASSERT_TRUE(t.draws_until(tab, "ServiceLevel")) << t.text();
    EXPECT_TRUE(t.reads("Running")) << t.text();
    EXPECT_TRUE(t.reads("None")) << "the bench's channel is unsecured: " << t.text();

    const auto& info = opc_ui_test::PluginProbe::live(t.plugin()).entry("uasim")->info;
    // std::get needs the facts to be there, which the ServiceLevel seen above ensures. The time is
    // copied because a refresh replaces it.
    const auto read_at = std::get<opc_ui::server::ServerNodesFacts>(info.server_nodes).read_at;
    auto& clock = opc_ui_test::PluginProbe::live(t.plugin()).clock;
    // Fixing the clock relative to the read makes the age exact: 4 s asks for nothing, and 5 s,
    // the limit itself, already asks again.
    clock.steady_now = [read_at] { return read_at + 4s; };
    t.draw(tab);
    EXPECT_FALSE(info.server_nodes_request.has_value()) << "fresh facts are not read again";

    clock.steady_now = [read_at] { return read_at + 5s; };
    t.draw(tab);
    EXPECT_TRUE(info.server_nodes_request.has_value()) << "5 s old: read again in the same frame";
    t.draw(tab);
    EXPECT_TRUE(t.reads("ServiceLevel")) << "a refresh keeps the last values shown: " << t.text();
    ASSERT_TRUE(t.run.frames_until([&] {
        // Uses get_if because the variant need not hold facts in each frame of the wait; a
        // different read_at is the sign of the newer read.
        const auto* facts = std::get_if<opc_ui::server::ServerNodesFacts>(&info.server_nodes);
        return facts && facts->read_at != read_at;
    })) << "the newer read arrives";
}

}  // namespace
