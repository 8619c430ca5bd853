/*
 * Checks the side panel's menus in two ways: by calling the functions that work out choices and
 * rows, and by drawing a menu in a harness and clicking the places where its texts lie. The lambda
 * named `body` draws the menu; it runs in a plain frame first, so that texts have rectangles to
 * look up, and again with each click. Menus report what was chosen by adding intents to a list the
 * test passes in, and the tests then read that list in click order.
 */
#include "frame_fixture.hpp"

#include "frame/menus.hpp"

#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::CtxFixture;
using halvex_test::FakeRegistry;
using halvex_test::named;
using project::ProjectSite;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
using testing::_;

// No connection below is filed under `empty`, and `hall`, which some connections use, is left out
// on purpose: it stands for a site known only through a connection.
const std::vector<ProjectSite> plant_sites{{"bench", "Test bench"}, {"cold", "Cold room"}, {"empty", "Spare"}};

TEST(SiteMenu, OnlyAnEmptyProjectSiteCanBeDeleted) {
    const std::vector<ConnectionSummary> connections{named("linea", "Line A", "bench", ProtocolKind::Modbus),
                                                     named("press", "Press", "hall", ProtocolKind::Modbus)};
    EXPECT_TRUE(site_deletable(connections, plant_sites, "empty"));
    EXPECT_TRUE(site_deletable(connections, plant_sites, "cold"));
    EXPECT_FALSE(site_deletable(connections, plant_sites, "bench")) << "a connection is filed under it";
    EXPECT_FALSE(site_deletable(connections, plant_sites, "hall")) << "only connections name it";
    // Having no connections is not enough: `bench` is not in the empty project list either, so
    // there is nothing to delete.
    EXPECT_FALSE(site_deletable({}, {}, "bench"));
}

TEST(SiteMenu, OffersItsEntriesAndRaisesTheirIntents) {
    Harness h({{400, 400}});
    const SiteGroup group{"empty", "Spare", {}};
    Intents out;
    // The lambda captures this by reference, so changing it later alters what the same `body`
    // draws.
    bool deletable = true;
    auto body = [&](Ui& ui) { site_menu(ui, group, deletable, out); };
    h.frame(body);
    h.click(h.rect("New connection here…").centre(), body);
    h.click(h.rect("Rename site…").centre(), body);
    h.click(h.rect("Delete site").centre(), body);
    // The list is not cleared between the clicks, so index 0, 1 and 2 follow the click order.
    // `std::get` throws on another intent type, so the lines below check the type as well as the
    // site.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::get<intent::NewConnectionInSite>(out[0].value).site, "empty");
    EXPECT_EQ(std::get<intent::SitePrompt>(out[1].value).site, "empty");
    EXPECT_EQ(std::get<intent::DeleteSite>(out[2].value).site, "empty");

    // A site that is not empty: the entry is there but does nothing.
    out.clear();
    deletable = false;
    // Draws once with the entry disabled before clicking, so the click meets the new state and not
    // the one from the last frame.
    h.frame(body);
    h.click(h.rect("Delete site").centre(), body);
    EXPECT_TRUE(out.empty());
}

TEST(ConnectionMenu, TheSiteChoiceNeedsAnotherProjectSite) {
    EXPECT_FALSE(move_choices({}, "bench")) << "no sites at all";
    const std::vector<ProjectSite> only_own{{"bench", "Test bench"}};
    EXPECT_FALSE(move_choices(only_own, "bench"));
    // `bench` is now a site other than the connection's own, so one entry is enough for a choice
    // to be offered.
    auto choices = move_choices(only_own, "elsewhere");
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->size(), 1u);
    EXPECT_FALSE((*choices)[0].current) << "a site id no project site has marks none";
    choices = move_choices(plant_sites, "cold");
    ASSERT_TRUE(choices);
    // The connection's own site stays in the list and is marked, in the order of the project
    // sites: `cold` is index 1.
    ASSERT_EQ(choices->size(), 3u);
    EXPECT_EQ((*choices)[1].name, "Cold room");
    EXPECT_TRUE((*choices)[1].current);
    EXPECT_FALSE((*choices)[0].current);
}

// One Modbus connection filed under `bench`, with all that the menu needs to be drawn. Tests
// change `sites` or `id` between frames, and the next `draw` picks the change up.
struct MenuFixture {
    FakeRegistry fake{{{ProtocolKind::Modbus, {named("linea", "Line A", "bench", ProtocolKind::Modbus)}}}};
    CtxFixture ctx;
    Intents out;
    std::vector<ProjectSite> sites = plant_sites;
    std::string id = "linea";

    MenuFixture() {
        // The mock draws a single "Connect" entry, so its presence on screen shows whether the
        // plug-in was asked for its part of the menu.
        ON_CALL(*fake.fakes[0], connection_menu(_, _, _)).WillByDefault([](PluginCtx&, std::string_view, Ui& ui) {
            tessel_ui::widgets::menu_item(ui, std::nullopt, "Connect", std::nullopt, false, true, 2);
        });
    }
    // The caption stays "Line A" whatever `id` holds, so a menu for an unknown id still has its
    // caption.
    void draw(Ui& ui) { connection_menu(ui, fake.registry, ctx.ctx, sites, id, "Line A", out); }
};

TEST(ConnectionMenu, ThePlugInsEntriesComeFirstThenMoveToSite) {
    Harness h({{400, 500}});
    MenuFixture m;
    auto body = [&](Ui& ui) { m.draw(ui); };
    h.frame(body);
    ASSERT_TRUE(h.item("Connect"));
    ASSERT_TRUE(h.item("Cold room"));
    // y grows downwards: the bottom edge of "Connect" must lie above the top edge of the first
    // site.
    EXPECT_LT(h.rect("Connect").max.y, h.rect("Test bench").min.y) << "\"Move to site\" after the plug-in's entries";
    // Its own site asks for nothing; another one moves it there.
    h.click(h.rect("Test bench").centre(), body);
    EXPECT_TRUE(m.out.empty());
    h.click(h.rect("Cold room").centre(), body);
    ASSERT_EQ(m.out.size(), 1u);
    const auto& move = std::get<intent::MoveConnection>(m.out[0].value);
    EXPECT_EQ(move.connection, "linea");
    EXPECT_EQ(move.site, "cold");
}

TEST(ConnectionMenu, AnUnknownIdOrASiteLessProjectGivesLess) {
    Harness h({{400, 500}});
    MenuFixture m;
    m.sites.clear();
    h.frame([&](Ui& ui) { m.draw(ui); });
    EXPECT_TRUE(h.item("Connect"));
    EXPECT_FALSE(h.item("Test bench"));
    // No plug-in lists this id, so the menu has no owner to ask and the mock must not be called.
    m.id = "gone";
    EXPECT_CALL(*m.fake.fakes[0], connection_menu(_, _, _)).Times(0);
    h.frame([&](Ui& ui) { m.draw(ui); });
    EXPECT_FALSE(h.item("Connect")) << "the caption alone";
}

TEST(SwitchConnectionMenu, RowsFollowTheMergedOrderWithTagAndSite) {
    std::vector<ConnectionSummary> connections{
        named("wtp", "Water plant", "cold", ProtocolKind::OpcUa, LinkState::Connected),
        named("linea", "Line A", "bench", ProtocolKind::Modbus),
        named("press", "Press", "hall", ProtocolKind::Modbus),
        named("tele", "Telemetry", "", ProtocolKind::Mqtt),
    };
    connections[1].color = "3f8f46";  // no "#": the default grey
    // Rows keep the order of the connections passed in. The detail is a short protocol tag, a dot
    // and the site's name, so `cold` under OPC UA becomes "UA · Cold room".
    const auto rows = switch_rows(connections, plant_sites);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].detail, "UA · Cold room");
    EXPECT_TRUE(rows[0].connected);
    EXPECT_EQ(rows[1].detail, "MB · Test bench");
    EXPECT_EQ(rows[1].colour, 0xff6e7380u);
    EXPECT_EQ(rows[2].detail, "MB · hall") << "a site that is no project site shows its id";
    // An empty site id leaves the part after the dot empty, but the dot and its spaces stay.
    EXPECT_EQ(rows[3].detail, "MQ · ");
    EXPECT_FALSE(rows[3].connected);

    Harness h({{400, 500}});
    Intents out;
    auto body = [&](Ui& ui) { switch_connection_menu(ui, connections, plant_sites, out); };
    h.frame(body);
    h.click(h.rect("Line A").centre(), body);
    h.click(h.rect("New connection…").centre(), body);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::get<intent::OpenConnection>(out[0].value).connection, "linea");
    // No plug-in is preset when a new connection is asked for from this menu.
    EXPECT_FALSE(std::get<intent::NewConnection>(out[1].value).plugin);
}

TEST(SwitchConnectionMenu, ChoosingTheSecondOfTwoEqualNamesSwitchesToTheSecond) {
    const std::vector<ConnectionSummary> connections{named("linea", "Line A", "bench", ProtocolKind::Modbus),
                                                     named("lineb", "Line A", "cold", ProtocolKind::Modbus),
                                                     named("press", "Press", "hall", ProtocolKind::Modbus)};
    Harness h({{400, 500}});
    Intents out;
    auto body = [&](Ui& ui) { switch_connection_menu(ui, connections, plant_sites, out); };
    h.frame(body);
    // Two rows show "Line A", so the text cannot address the second one. Its place is worked out
    // from its neighbours: if the first ends at y 60 and "Press" starts at 100, the click goes to
    // 80.
    const tessel_ui::Rect first = h.rect("Line A");
    const tessel_ui::Rect third = h.rect("Press");
    ASSERT_LT(first.max.y, third.min.y);
    // The second row lies between the first and the third.
    h.click({first.centre().x, (first.max.y + third.min.y) / 2}, body);
    ASSERT_EQ(out.size(), 1u);
    // The row must carry the connection's id, since a lookup by name would give `linea`.
    EXPECT_EQ(std::get<intent::OpenConnection>(out[0].value).connection, "lineb");
}

}  // namespace
