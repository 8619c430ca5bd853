// The plug-in's side of the application's connections transfer, called as the shell calls it over
// a workspace on disk: the ids handed out earlier in the same import are not given again, and an
// import whose save is refused leaves nothing behind.
#include "saved_connections_run.hpp"

#include <opc_ui/transfer/entry.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui_test::lab_profile;
using opc_ui_test::SavedConnectionsRun;
using Ids = std::vector<std::string>;

Ids slot_ids_of(const std::vector<opc_ui::store::Profile>& profiles) {
    Ids out;
    for (const opc_ui::store::Profile& p : profiles) out.push_back(p.id);
    return out;
}

TEST(TransferSlots, AnIdHandedOutInTheSameImportIsNotGivenAgain) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant")});
    const Ids explorer{"plant", "boiler"};  // "boiler" is a Modbus connection here
    run.host.ctx.connection_ids = explorer;
    run.start();
    // An MQTT entry of the same file came in as "line-1" just before.
    const halvex::ImportOptions options{{"plant", "boiler", "line-1"}};
    for (const char* name : {"Line 1", "Boiler"}) {
        auto id = run.plugin->import_connection(run.host.ctx, opc_ui::transfer::entry_text(lab_profile("x", name)),
                                                options);
        ASSERT_TRUE(id) << id.error();
    }
    const Ids want{"plant", "line-1-2", "boiler-2"};
    EXPECT_EQ(slot_ids_of(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles), want);
    EXPECT_NE(run.summary("line-1-2"), nullptr) << "listed before the next frame";
    EXPECT_EQ(slot_ids_of(run.on_disk().profiles), want);
}

TEST(TransferSlots, ARefusedSaveImportsNothing) {
    SavedConnectionsRun run({"Lab"}, {lab_profile("plant", "Plant")});
    run.start();
    const opc_ui::store::Store before = opc_ui_test::PluginProbe::live(*run.plugin).store;
    run.refuse_saves();
    auto id = run.plugin->import_connection(
        run.host.ctx, opc_ui::transfer::entry_text(lab_profile("x", "Boiler", "Hall")), halvex::ImportOptions{});
    ASSERT_FALSE(id) << "imported as " << *id;
    EXPECT_TRUE(id.error().starts_with(run.workspace().string() + " could not be read and could not be moved aside ("))
        << id.error();
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles, before.profiles);
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.sites, before.sites);
    run.tick();
    EXPECT_EQ(run.summary("boiler"), nullptr) << "nor listed in the next frame";
}

}  // namespace
