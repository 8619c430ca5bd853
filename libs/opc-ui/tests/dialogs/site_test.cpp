// The site dialog: the names it refuses (none, one another site has in any letter case) and the
// renames it allows (to itself, in other letter case), the connections that follow a rename, a save
// refused that leaves the workspace as it was, and the road through the real plug-in: a site made
// and renamed through the dialog, each saved to the workspace file at once.
#include "dialog_fixture.hpp"
#include "dialog_road.hpp"
#include "saved_connections_run.hpp"

#include <opc_ui/dialogs/form_dialogs.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_core/unicode_text.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
using opc_ui_test::lab_profile;
using opc_ui_test::SavedConnectionsRun;
using Texts = std::vector<std::string>;

constexpr const char* exists = "A site with that name exists.";

opc_ui::store::Store lab_store() {
    opc_ui::store::Store store;
    store.sites = {"Lab", "Hall 3"};
    store.profiles = {lab_profile("plant", "Plant", "Lab"), lab_profile("pump", "Pump", "Hall 3"),
                      lab_profile("fan", "Fan", "Hall 3")};
    return store;
}

struct SiteNameCase {
    const char* name;
    std::optional<std::string> renaming;
    std::string typed;
    std::optional<std::string> message;  // none: saved as `sites`, with the profiles in `profile_sites`
    Texts sites{};
    Texts profile_sites{};
};

TEST(DialogSite, RefusesAnEmptyOrTakenNameAndMovesTheConnectionsOfARenamedSite) {
    const SiteNameCase cases[] = {
        {"empty", std::nullopt, "", "Give the site a name."},
        {"blanks", std::nullopt, "   ", "Give the site a name."},
        {"another case of a site", std::nullopt, "lab", exists},
        {"a new one, trimmed", std::nullopt, "  Packaging line 2 ", std::nullopt, {"Lab", "Hall 3", "Packaging line 2"},
         {"Lab", "Hall 3", "Hall 3"}},
        {"renamed to itself", "Hall 3", "Hall 3", std::nullopt, {"Lab", "Hall 3"}, {"Lab", "Hall 3", "Hall 3"}},
        {"renamed to its own name in capitals", "Hall 3", "HALL 3", std::nullopt, {"Lab", "HALL 3"},
         {"Lab", "HALL 3", "HALL 3"}},
        {"renamed onto another site", "Hall 3", "LAB", exists},
        {"renamed to nothing", "Hall 3", " ", "Give the site a name."},
        {"renamed", "Hall 3", "Hall 4", std::nullopt, {"Lab", "Hall 4"}, {"Lab", "Hall 4", "Hall 4"}},
    };
    for (const SiteNameCase& c : cases) {
        SCOPED_TRACE(c.name);
        opc_ui::store::Store store = lab_store();
        const auto saved = opc_ui::dialogs::save_site_name(store, c.renaming, c.typed);
        Texts profile_sites;
        for (const auto& p : store.profiles) profile_sites.push_back(p.site);
        if (c.message) {
            ASSERT_FALSE(saved);
            EXPECT_EQ(saved.error(), *c.message);
            EXPECT_EQ(store.sites, (Texts{"Lab", "Hall 3"})) << "unchanged";
            EXPECT_EQ(profile_sites, (Texts{"Lab", "Hall 3", "Hall 3"}));
            continue;
        }
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(*saved, std::string(hvx_core::unicode::trim(c.typed)));
        EXPECT_EQ(store.sites, c.sites);
        EXPECT_EQ(profile_sites, c.profile_sites);
    }
}

// Kept in memory, the site would make the next try fail as a name already taken.
TEST(DialogSite, ASaveRefusedLeavesTheWorkspaceAsItWasSoThatTryingAgainWorks) {
    SavedConnectionsRun run({"Lab", "Hall 3"}, lab_store().profiles);
    run.start();
    run.refuse_saves();
    opc_ui::store::Store& store = opc_ui_test::PluginProbe::live(*run.plugin).store;
    for (const std::optional<std::string>& renaming : {std::optional<std::string>(), std::optional<std::string>("Hall 3")}) {
        const auto saved = opc_ui::dialogs::save_site_name(store, renaming, "Dock");
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), "The workspace could not be saved.");
        EXPECT_EQ(store.sites, (Texts{"Lab", "Hall 3"}));
        EXPECT_EQ(store.profiles[1].site, "Hall 3");
    }
    store.unread_in_place.reset();
    const auto again = opc_ui::dialogs::save_site_name(store, std::nullopt, "Dock");
    EXPECT_TRUE(again) << again.error();
    EXPECT_EQ(store.sites, (Texts{"Lab", "Hall 3", "Dock"}));
}

TEST(DialogSite, EnterInTheNameFieldCreatesAndEscapeChangesNothing) {
    opc_ui::store::Store store = lab_store();
    std::vector<halvex::PluginRequest> toasts;
    opc_ui::dialogs::SiteDialog dialog;
    opc_ui_test::DialogFrames d([&](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>&) {
        return opc_ui::dialogs::show_site_prompt(dialog, ctx, store, toasts);
    });
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("New site"));
    EXPECT_TRUE(d.shows("A site groups connections in the explorer, like a plant or a line."));
    d.press(tessel_ui::Key::Enter);
    EXPECT_TRUE(d.open);
    EXPECT_EQ(dialog.error, "Give the site a name.");
    d.frame();
    EXPECT_TRUE(d.shows("Give the site a name."));
    d.click("site-name");
    d.harness.type_text("Dock");
    d.frame();
    EXPECT_FALSE(dialog.error) << "typing clears it";
    d.press(tessel_ui::Key::Escape);
    EXPECT_FALSE(d.open);
    EXPECT_EQ(store.sites, (Texts{"Lab", "Hall 3"}));
    EXPECT_TRUE(toasts.empty());
}

TEST(DialogSite, ThroughThePlugInASiteIsMadeAndRenamedAndSavedEachTime) {
    SavedConnectionsRun run({"Lab", "Hall 3"}, lab_store().profiles);
    run.start();
    opc_ui_test::PluginProbe::queue(*run.plugin, action::NewSite{});
    opc_ui_test::window_frame(run);
    ASSERT_NE(opc_ui_test::pending<opc_ui::dialogs::SiteDialog>(run), nullptr);
    opc_ui_test::type_into_dialog(run, " Dock ");
    opc_ui_test::press_in_dialog(run, tessel_ui::Key::Enter);
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_EQ(run.take_toasts(), Texts{"Site created: Dock"});
    EXPECT_EQ(run.on_disk().sites, (Texts{"Lab", "Hall 3", "Dock"}));

    opc_ui_test::PluginProbe::queue(*run.plugin, action::RenameSite{"Hall 3"});
    opc_ui_test::window_frame(run);
    ASSERT_NE(opc_ui_test::pending<opc_ui::dialogs::SiteDialog>(run), nullptr);
    EXPECT_TRUE(run.harness.item("Rename"));
    opc_ui_test::type_into_dialog(run, " east");
    opc_ui_test::click_in_dialog(run, "Rename");
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_EQ(run.take_toasts(), Texts{"Site renamed: Hall 3 east"});
    const opc_ui::store::File saved = run.on_disk();
    EXPECT_EQ(saved.sites, (Texts{"Lab", "Hall 3 east", "Dock"}));
    Texts profile_sites;
    for (const auto& p : saved.profiles) profile_sites.push_back(p.site);
    EXPECT_EQ(profile_sites, (Texts{"Lab", "Hall 3 east", "Hall 3 east"}));
}

}  // namespace
