// Sites against the real plug-in and a real workspace folder: the site dialog's first state, and
// deleting a site, which moves its connections to "Unsorted" and says so only once it is saved.
#include "saved_connections_run.hpp"

#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
using opc_ui_test::lab_profile;
using opc_ui_test::SavedConnectionsRun;
using Texts = std::vector<std::string>;

// "Empty" has no connection, "Lab" has one and "Hall 3" has two, so deletions can be tried with
// zero, one and several connections to move. The order matters, because the tests compare whole
// lists.
const std::vector<std::string> start_sites{"Lab", "Hall 3", "Empty"};

// The order plant, pump, fan is relied on: the tests look at profiles by index (0 is plant, 1 is
// pump) and compare the sites by position.
std::vector<opc_ui::store::Profile> start_profiles() {
    return {lab_profile("plant", "Plant", "Lab"), lab_profile("pump", "Pump", "Hall 3"),
            lab_profile("fan", "Fan", "Hall 3")};
}

struct DeleteSiteCase {
    const char* name;
    std::string site;
    std::string toast;
    Texts sites_left;  // on disk
    Texts profile_sites;  // plant, pump, fan
};

TEST(OpcDeleteSite, MovesItsConnectionsToUnsortedAndSaysHowMany) {
    // "Unsorted" is expected at the end of the site list, and only when a connection had to move
    // there. Deleting "Hall 3" leaves "Lab" and "Empty" and adds "Unsorted"; deleting "Empty"
    // moves nothing, so the list just gets shorter.
    const DeleteSiteCase cases[] = {
        {"two connections", "Hall 3", "Site Hall 3 deleted: 2 connections moved to Unsorted",
         {"Lab", "Empty", "Unsorted"}, {"Lab", "Unsorted", "Unsorted"}},
        {"one connection", "Lab", "Site Lab deleted: 1 connection moved to Unsorted", {"Hall 3", "Empty", "Unsorted"},
         {"Unsorted", "Hall 3", "Hall 3"}},
        {"an empty site", "Empty", "Site Empty deleted: It was empty", {"Lab", "Hall 3"}, {"Lab", "Hall 3", "Hall 3"}},
    };
    for (const DeleteSiteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a run of its own, since a deletion changes both the workspace and the
        // list shown.
        SavedConnectionsRun run(start_sites, start_profiles());
        run.start();
        opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteSite{c.site});
        // Comparing the whole list also fails the case if a second toast appears.
        EXPECT_EQ(run.perform(), Texts{c.toast});
        const opc_ui::store::File saved = run.on_disk();
        EXPECT_EQ(saved.sites, c.sites_left);
        Texts sites;
        for (const auto& p : saved.profiles) sites.push_back(p.site);
        EXPECT_EQ(sites, c.profile_sites);
        EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.sites, c.sites_left) << "as shown";
    }
}

TEST(OpcDeleteSite, UnsortedInAnyCaseIsNeverDeleted) {
    for (std::string site : {"unsorted", "UNSORTED", "Unsorted"}) {
        SCOPED_TRACE(site);
        std::vector<opc_ui::store::Profile> saved = start_profiles();
        // Plant is put into "Unsorted" so that the last check has a connection whose site must
        // survive the action.
        saved[0].site = "Unsorted";
        SavedConnectionsRun run({"Unsorted", "Hall 3"}, saved);
        // The text is taken before the start, so a rewrite during start-up would fail the
        // comparison as well.
        const std::string before = hvx_test::read_text(run.workspace());
        run.start();
        opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteSite{site});
        EXPECT_EQ(run.perform(), Texts{"Site " + site + " deleted: It was empty"});
        // The writes must be finished before the file is read again; a late write could otherwise
        // slip past the comparison.
        ASSERT_TRUE(run.writes_done());
        EXPECT_EQ(hvx_test::read_text(run.workspace()), before) << "nothing is written";
        EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.sites, (Texts{"Unsorted", "Hall 3"}));
        EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].site, "Unsorted");
    }
}

// The connections stay moved in the list shown; the user learns that the change is not saved,
// at once when the workspace may not be written, once its write has failed otherwise.
TEST(OpcDeleteSite, AWorkspaceThatCannotBeWrittenIsReported) {
    SavedConnectionsRun run(start_sites, start_profiles());
    run.start();
    run.refuse_saves();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteSite{"Hall 3"});
    const Texts toasts = run.perform();
    ASSERT_EQ(toasts.size(), 1u);
    // Only the start is compared, and the size check above shows that the error comes in place of
    // the "deleted" toast, not in addition to it.
    EXPECT_TRUE(toasts[0].starts_with(run.save_error_start())) << toasts[0];
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[1].site, "Unsorted");

    // Clearing this field lifts the refusal up front, so the next deletion gets as far as the
    // write. The same run goes on, with pump and fan already in "Unsorted" and plant still in
    // "Lab".
    opc_ui_test::PluginProbe::live(*run.plugin).store.unread_in_place.reset();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::DeleteSite{"Lab"});
    // The success toast is expected first, because the failure is known only when the write ends;
    // it arrives as a separate toast below.
    EXPECT_EQ(run.perform(), Texts{"Site Lab deleted: 1 connection moved to Unsorted"});
    ASSERT_TRUE(run.writes_done());
    const Texts failed = run.take_toasts();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].starts_with(run.not_saved_start())) << failed[0];
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).store.profiles[0].site, "Unsorted");
}

struct SiteDialogCase {
    const char* name;
    opc_ui::action::UiAction action;
    std::string text;
    // Empty for a new site; otherwise the name the site has before the change.
    std::optional<std::string> renaming;
};

TEST(OpcSiteDialog, OpensOnANewSiteOrOnTheNameBeingChanged) {
    const SiteDialogCase cases[] = {
        {"new", action::NewSite{}, "", std::nullopt},
        {"rename", action::RenameSite{"Hall 3"}, "Hall 3", "Hall 3"},
        {"rename without a site", action::RenameSite{std::nullopt}, "", std::nullopt},
    };
    // One run serves all the cases and no case closes its dialog, so each action must replace the
    // dialog left by the one before, with first_frame set again.
    SavedConnectionsRun run(start_sites, start_profiles());
    run.start();
    for (const SiteDialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        opc_ui_test::PluginProbe::queue(*run.plugin, c.action);
        EXPECT_EQ(run.perform(), Texts{});
        ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
        // The dialog is one of several alternatives; get_if gives null when another kind is open,
        // which the next line turns into a failure.
        const auto* dialog = std::get_if<opc_ui::dialogs::SiteDialog>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->name, c.text);
        EXPECT_EQ(dialog->renaming, c.renaming);
        EXPECT_TRUE(dialog->first_frame);
    }
}

}  // namespace
