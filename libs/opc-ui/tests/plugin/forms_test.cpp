// The preparations the actions make before a page or dialog shows something: the add-items form
// from the snapshot's rows, the history form of a connection, and the recent watch lists that the
// snapshot and the settings follow.
#include "live_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/settings/settings.hpp>
#include <opc_ui/subscriptions/dialog.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using opc_engine::SubId;

// Checks what the preparations return, without drawing a page. The form tests build their inputs
// by hand: snapshot_with wraps one subscription row in a connection "plant", and a LiveFixture
// holds the live entries that add_items_form consults beside the snapshot. The watch list test
// runs a whole plug-in instead, where a tick carries a change into the snapshot and the harness
// clock decides when the settings are due on disk. That is why it shuts the plug-in down before it
// reads the file.
opc_ui::live::Snapshot snapshot_with(opc_ui::items::SubscriptionRow sub) {
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    row.name = "Plant";
    row.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant"});
    row.subscriptions.push_back(std::move(sub));
    opc_ui::live::Snapshot snapshot;
    snapshot.connections.push_back(std::move(row));
    return snapshot;
}

// The form joins two sources: the name, the namespaces and the existing nodes come from the
// snapshot, the sampling from the live entry with the same subscription id.
TEST(AddItemsForm, TakesTheRowsItemsAndTheRecordsSampling) {
    opc_ui::items::SubscriptionRow sub;
    sub.name = "Tank";
    sub.sub_id = SubId{7};
    auto pump = std::make_shared<opc_ui::items::ItemRow>();
    pump->node = opc_core::NodeId{1, std::string("Pump")};
    sub.items.push_back({pump});
    const auto snapshot = snapshot_with(sub);
    opc_ui_test::LiveFixture fixture;

    // No live entry exists yet, so the form is still made, with "-1" as its sampling.
    auto form = opc_ui::subscriptions::add_items_form(snapshot, fixture.live, "plant", SubId{7}, std::nullopt);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->sampling, "-1") << "the live entry does not list it";
    EXPECT_EQ(form->nodes, "");
    EXPECT_EQ(form->namespaces, (std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant"}));
    EXPECT_EQ(form->existing, (std::set<opc_core::NodeId>{opc_core::NodeId{1, std::string("Pump")}}));
    EXPECT_EQ(form->subscription_name, "Tank");

    auto entry = opc_ui_test::entry("plant");
    // Has the snapshot row's id 7; through that match its 250 becomes the text "250" in the form.
    entry.subscriptions.push_back({"Tank", 250, SubId{7}});
    fixture.live.live_entries.push_back(std::move(entry));
    form = opc_ui::subscriptions::add_items_form(snapshot, fixture.live, "plant", SubId{7}, "ns=1;s=Valve");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->sampling, "250");
    EXPECT_EQ(form->nodes, "ns=1;s=Valve\n") << "exactly one line feed";

    // The connection matches but has no subscription 8, so there is no form rather than an empty
    // one.
    EXPECT_FALSE(opc_ui::subscriptions::add_items_form(snapshot, fixture.live, "plant", SubId{8}, std::nullopt));
    EXPECT_FALSE(opc_ui::subscriptions::add_items_form(snapshot, fixture.live, "Plant", SubId{7}, std::nullopt))
        << "ids are compared byte for byte";
}

TEST(HistoryForm, OneStatePerConnectionMadeOnFirstUse) {
    opc_ui::history::HistoryForms forms;
    auto& first = opc_ui::history::history_form(forms, "plant");
    EXPECT_EQ(first.node, "");
    EXPECT_FALSE(first.set_up);
    EXPECT_FALSE(first.result);
    first.node = "ns=2;s=Pump";
    first.set_up = true;
    auto& again = opc_ui::history::history_form(forms, "plant");
    // Compares addresses: the second call returns the same object, so what was typed and the
    // set_up flag last between calls.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.node, "ns=2;s=Pump") << "kept, not made again";
    // Differs from "plant" only in case and still gets a state of its own, which makes two.
    opc_ui::history::history_form(forms, "Plant");
    EXPECT_EQ(forms.size(), 2u);
}

opc_core::watchlist::yaml::LoadedWatchList named_watch_list(std::string name) {
    opc_core::watchlist::yaml::LoadedWatchList loaded;
    // Only the name is filled in; the rest of the list keeps its defaults.
    loaded.list.subscription_name = std::move(name);
    return loaded;
}

TEST(RecentWatchLists, TheSnapshotAndTheSettingsFollowTheNewestFirst) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    run.tick();
    const std::string a = (run.dir / "a.yaml").string();
    const std::string b = (run.dir / "b.yaml").string();
    // The loaded list is passed in along with its path, so neither yaml file has to exist on disk.
    opc_ui_test::PluginProbe::watch_lists(*run.plugin).read(a, named_watch_list("Tank"));
    opc_ui_test::PluginProbe::watch_lists(*run.plugin).read(b, named_watch_list("Pumps"));
    run.tick();
    const auto& rows = opc_ui_test::PluginProbe::snapshot(*run.plugin).watch_lists;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, b);
    EXPECT_EQ(rows[1].path, a);
    // Traced: reading a then b gives [b, a]. Reading a again moves it to the front, [a, b], and
    // the size stays 2 because its older place is dropped.
    opc_ui_test::PluginProbe::watch_lists(*run.plugin).read(a, named_watch_list("Tank"));
    run.tick();
    ASSERT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).watch_lists.size(), 2u);
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).watch_lists[0].path, a) << "opened again, it goes first once";

    const auto file = run.dir / "opcua" / "settings.json";
    EXPECT_FALSE(std::filesystem::exists(file)) << "due half a second after the change, on the window's clock";
    // Moves the harness clock by the half second after which the write is due; the next tick can
    // then see that it is.
    run.harness.advance(0.5);
    run.tick();
    run.plugin->shutdown();  // waits for the write that is due, or writes the pending change
    const auto saved = opc_ui::settings::read(file);
    // The file keeps the same order as the snapshot, newest first.
    EXPECT_EQ(saved.recent_watch, (std::vector<std::string>{a, b}));
}

}  // namespace
