// Moving a saved connection to another site through the plug-in, on a real workspace folder: the
// site the application names is created when the workspace lacks it, the workspace's writer files
// the move in "workspace.json", and the connection lists the shell merges right after the move
// read the new site.
#include "saved_connections_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using opc_ui_test::lab_profile;
using opc_ui_test::SavedConnectionsRun;
using Texts = std::vector<std::string>;

std::string site_of(const opc_ui::store::File& file, std::string_view id) {
    const auto p = std::ranges::find(file.profiles, id, &opc_ui::store::Profile::id);
    return p == file.profiles.end() ? std::string("(not saved)") : p->site;
}

TEST(OpcMoveConnection, ToANewSiteThenToTheSiteItIsIn) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump")});
    run.start();
    const std::vector<halvex::project::ProjectSite> sites{{"lab", "Lab"}, {"north-hall", "North hall"}};
    run.host.ctx.sites = sites;
    run.tick();

    ASSERT_TRUE(run.plugin->move_connection(run.host.ctx, "plant", "north-hall"));
    ASSERT_NE(run.summary("plant"), nullptr);
    EXPECT_EQ(run.summary("plant")->site, "north-hall") << "the lists merged right after the move read it";
    EXPECT_EQ(run.summary("pump")->site, "lab");
    opc_ui::store::File file = run.on_disk();
    EXPECT_EQ(file.sites, (Texts{"Lab", "North hall"})) << "the site is created under the project's name for it";
    EXPECT_EQ(site_of(file, "plant"), "North hall");
    EXPECT_EQ(site_of(file, "pump"), "Lab");

    // The site it is in already: the workspace is written again, and nothing else changes.
    std::filesystem::remove(run.workspace());
    ASSERT_TRUE(run.plugin->move_connection(run.host.ctx, "plant", "north-hall"));
    file = run.on_disk();
    EXPECT_EQ(file.sites, (Texts{"Lab", "North hall"}));
    EXPECT_EQ(site_of(file, "plant"), "North hall");
    EXPECT_EQ(file.profiles.size(), 2u);

    // A site the project does not list is named by the text the application gave.
    ASSERT_TRUE(run.plugin->move_connection(run.host.ctx, "pump", "Annex"));
    file = run.on_disk();
    EXPECT_EQ(site_of(file, "pump"), "Annex");
    EXPECT_TRUE(std::ranges::find(file.sites, "Annex") != file.sites.end());
}

// A project site keeps its id when it is renamed: a connection moved into it stays in it, filed
// under the new name. Another project's sites are no rename of these.
TEST(OpcMoveConnection, ARenamedProjectSiteKeepsItsConnections) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant"), lab_profile("pump", "Pump")});
    run.start();
    std::vector<halvex::project::ProjectSite> sites{{"lab", "Lab"}, {"plant-a", "Plant A north"}};
    run.host.ctx.sites = sites;
    run.tick();
    ASSERT_TRUE(run.plugin->move_connection(run.host.ctx, "plant", "plant-a"));
    ASSERT_EQ(run.summary("plant")->site, "plant-a");

    sites[1].name = "Plant A south";
    run.tick();
    ASSERT_NE(run.summary("plant"), nullptr);
    EXPECT_EQ(run.summary("plant")->site, "plant-a") << "still in the renamed site";
    EXPECT_EQ(run.summary("pump")->site, "lab");
    opc_ui::store::File file = run.on_disk();
    EXPECT_EQ(site_of(file, "plant"), "Plant A south");
    EXPECT_EQ(file.sites, (Texts{"Lab", "Plant A south"})) << "no site left under the old name";

    const std::vector<halvex::project::ProjectSite> other{{"lab", "Lab"}, {"hall", "Plant A east"}};
    run.host.ctx.sites = other;
    run.tick();
    EXPECT_EQ(site_of(run.on_disk(), "plant"), "Plant A south") << "another project renames nothing";
}

TEST(OpcMoveConnection, TheBenchDoesNotMoveAndARefusedSaveIsTheAnswer) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant")});
    run.start();
    run.tick();
    const auto bench = run.plugin->move_connection(run.host.ctx, "uasim", "lab");
    ASSERT_FALSE(bench);
    EXPECT_EQ(bench.error(), "the bench simulator is not a saved connection");

    run.refuse_saves();
    const auto refused = run.plugin->move_connection(run.host.ctx, "plant", "north");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with(run.workspace().string() + " could not be read and could not be moved aside"))
        << refused.error();
}

// A move whose save is refused is not done: the lists the shell merges on the next frames keep the
// connection in its site, no site is made for it, and the next save writes the workspace as it was.
TEST(OpcMoveConnection, ARefusedMoveLeavesTheConnectionInItsSite) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant")});
    run.start();
    const std::vector<halvex::project::ProjectSite> sites{{"lab", "Lab"}, {"north-hall", "North hall"}};
    run.host.ctx.sites = sites;
    run.tick();

    run.refuse_saves();
    ASSERT_FALSE(run.plugin->move_connection(run.host.ctx, "plant", "north-hall"));
    run.tick();
    ASSERT_NE(run.summary("plant"), nullptr);
    EXPECT_EQ(run.summary("plant")->site, "lab");
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.sites, (Texts{"Lab"}));

    run.mend_workspace_folder();
    ASSERT_TRUE(opc_ui::store::save_workspace(opc_ui_test::PluginProbe::live(*run.plugin).store));
    const opc_ui::store::File file = run.on_disk();
    EXPECT_EQ(file.sites, (Texts{"Lab"}));
    EXPECT_EQ(site_of(file, "plant"), "Lab") << "the next save does not bring the move in";
}

}  // namespace
