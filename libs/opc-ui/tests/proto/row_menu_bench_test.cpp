// The connected bench's explorer menu drawn by the real plug-in in frames of the headless harness:
// a chosen entry takes effect in the same frame, and the titles of the tabs it opens.
#include "plugin_run.hpp"

#include <opc_ui/proto/tab_key.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_ui::state::ViewKey;
namespace action = opc_ui::action;
namespace icons = tessel_ui::icons;

// Each test starts with a connected bench and an empty request list, so opened() reports only what
// the test itself caused. A fatal failure in SetUp makes GoogleTest skip the test body.
struct BenchRowMenu : ::testing::Test {
    opc_ui_test::PluginRun run;
    void SetUp() override {
        run.build(run.options());
        ASSERT_TRUE(run.bench_connected());
        run.host.requests.clear();
    }
    // Draws the menu in one harness frame, which both records its items for lookup and lets the
    // plug-in act on what is queued.
    void menu(std::string_view id = "uasim") {
        run.harness.frame([&](tessel_ui::Ui& ui) { run.plugin->connection_menu(run.host.ctx, id, ui); });
    }
    // The menu is drawn once beforehand so that the harness knows the label's rectangle, and drawn
    // again by the click so that the entry is there to receive it. The fatal check leaves only
    // this helper, not the calling test.
    void choose(std::string_view label) {
        menu();
        ASSERT_TRUE(run.harness.item(label)) << label;
        run.harness.click(run.harness.rect(label).centre(), [&](tessel_ui::Ui& ui) {
            run.plugin->connection_menu(run.host.ctx, "uasim", ui);
        });
    }
    // Collects the keys of the tabs asked for, in request order, and passes over other kinds of
    // request.
    std::vector<halvex::TabKey> opened() {
        std::vector<halvex::TabKey> out;
        for (const auto& r : run.host.requests)
            if (const auto* o = std::get_if<halvex::OpenTab>(&r)) out.push_back(o->key);
        return out;
    }
    // Joins icon and title so that one comparison covers both; "none" stands for a tab the plug-in
    // gives no title.
    std::string title(const ViewKey& key) {
        const auto t = run.plugin->tab_title(opc_ui::proto::tab_key(key));
        return t ? std::string(t->icon) + t->title : "none";
    }
};

TEST_F(BenchRowMenu, ChosenEntriesTakeEffectAtOnce) {
    menu();
    for (const char* offered : {"Disconnect", "Server", "Trace", "Address space", "History", "Record this server"})
        EXPECT_TRUE(run.harness.item(offered)) << offered;
    for (const char* saved_only : {"Edit connection\u2026", "Duplicate", "Delete connection\u2026"})
        EXPECT_FALSE(run.harness.item(saved_only)) << "the bench is no saved connection: " << saved_only;

    choose("Server");
    EXPECT_EQ(opened(), (std::vector{opc_ui::proto::tab_key(ViewKey::Server{"uasim"})}));
    run.host.requests.clear();

    // This entry opens a dialog inside the plug-in rather than a tab, so the result is read
    // through the probe. The dialog's presence is checked first because the next line dereferences
    // it.
    choose("New subscription\u2026");
    ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_TRUE(std::holds_alternative<opc_ui::subscriptions::SubscriptionForm>(*opc_ui_test::PluginProbe::dialog(*run.plugin)));
    run.plugin->shutdown();
}

TEST_F(BenchRowMenu, AnUnknownConnectionDrawsNothingYetPerformsTheQueue) {
    // The action is queued before the draw and concerns another connection than the one drawn. Its
    // tab request therefore shows that the queue is carried out even when the menu itself has no
    // entries.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{ViewKey(ViewKey::Trace{"uasim"})});
    menu("no-such-connection");
    EXPECT_FALSE(run.harness.item("Server"));
    EXPECT_EQ(opened(), (std::vector{opc_ui::proto::tab_key(ViewKey::Trace{"uasim"})}));
    run.plugin->shutdown();
}

TEST_F(BenchRowMenu, TabTitlesFollowTheirViews) {
    EXPECT_EQ(title(ViewKey::Server{"uasim"}), std::string(icons::server) + "Server");
    EXPECT_EQ(title(ViewKey::Trace{"uasim"}), std::string(icons::arrow_left_right) + "Trace");
    EXPECT_EQ(title(ViewKey::Simulator{"uasim"}), std::string(icons::flask_conical) + "Simulator");
    EXPECT_EQ(title(ViewKey::Certificates{}), std::string(icons::shield_check) + "Certificates")
        << "a page of no connection keeps its title";
    // No connection has the id "gone", so the key is well formed but its page has nothing to
    // belong to and gets no title.
    EXPECT_EQ(title(ViewKey::Node{"gone", "ns=2;s=Tank"}), "none") << "a page of a deleted connection closes";
    run.plugin->shutdown();
}

}  // namespace
