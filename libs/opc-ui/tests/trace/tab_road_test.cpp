// The Trace tab of an items workspace on the real plug-in against the bench simulator: the tab
// makes the connection's trace copy in the plug-in and lists that subscription's Publish traffic
// as the session goes on.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/items/workspace.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace trace = opc_ui::trace;

TEST(ServerPageTraceRoad, AnItemsWorkspacesTraceTabListsItsPublishTraffic) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    // Held by reference on purpose: the wait below sees subscriptions that arrive during later
    // frames, which a copy taken here would never show.
    const auto& entry = *opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
    ASSERT_TRUE(run.frames_until([&] { return !entry.subscriptions.empty(); }));
    // Built only after the wait, because `front()` needs at least one subscription.
    opc_ui::state::ViewKey::Items key{"uasim", entry.subscriptions.front().sub};
    std::vector<opc_ui::action::UiAction> queue;
    // Puts the page context together anew for each frame, so the workspace is drawn from the
    // plug-in's present snapshot, links and pause state.
    const auto body = [&](tessel_ui::Ui& ui) {
        auto& subs = opc_ui_test::PluginProbe::subscriptions(*run.plugin);
        const opc_ui::items::ItemsPageContext page{&opc_ui_test::PluginProbe::snapshot(*run.plugin), &queue, &opc_ui_test::PluginProbe::operations(*run.plugin),
                                                          &opc_ui_test::PluginProbe::live(*run.plugin).watch_links, opc_ui_test::PluginProbe::pages(*run.plugin).notation,
                                                          subs.state().pause.live, &opc_ui_test::PluginProbe::live(*run.plugin),
                                                          opc_ui_test::PluginProbe::trace_page(*run.plugin).states};
        opc_ui::items::show(ui, page, key, subs.items());
    };
    // The tab has to be on screen before its rectangle can be asked for in the click below.
    ASSERT_TRUE(run.frames_until([&] {
        run.harness.frame(body);
        return run.harness.item("items-tab-3").has_value();
    }));
    run.harness.click(run.harness.rect("items-tab-3").centre(), body);
    ASSERT_TRUE(opc_ui_test::PluginProbe::pages(*run.plugin).traces.contains("uasim")) << "the tab made the connection's copy";

    // Uses the tab's own view state for this subscription as the key, so the test lists by the
    // tab's filter. `at` needs the copy that the click made. The list is returned by value and
    // stays whole while later frames change the store.
    const auto listed = [&] {
        trace::TraceStore& store = opc_ui_test::PluginProbe::trace_page(*run.plugin).states->at("uasim").store;
        return *trace::filtered_list(store, trace::list_key(trace::view_state(store, key.subscription), key.subscription));
    };
    ASSERT_TRUE(run.frames_until([&] {
        run.harness.frame(body);
        return listed().size() >= 2;
    })) << "Publish requests and responses of the subscription";
    const auto& store = opc_ui_test::PluginProbe::pages(*run.plugin).traces.at("uasim").store;
    // No frame runs between listing and lookup, so each listed number still has its message and
    // the dereference holds.
    for (const std::uint64_t seq : listed()) {
        const auto name = trace::service_name(*trace::message_of(store, seq));
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->starts_with("Publish")) << *name;
    }
    // `squeezed` takes the spaces out of each line and the lines are joined, so the search does
    // not depend on how the row's text is split up.
    std::string screen;
    for (const auto& line : run.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) screen += opc_ui_test::squeezed(line);
    EXPECT_NE(screen.find("PublishResponse"), std::string::npos) << screen;
    run.plugin->shutdown();
}

}  // namespace
