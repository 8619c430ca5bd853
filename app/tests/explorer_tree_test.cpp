/*
 * Draws the explorer tree in a test harness and checks its rows and the intents its clicks queue.
 * Explorer holds the state that lasts between frames and rebuilds the tree's input from it for
 * each draw; clicks only add intents to its out list, so a toggle shows after apply and another
 * frame. ExplorerTree ties this to the harness, which finds rows by their label as last drawn, so
 * a test draws a frame before it looks for a row or clicks it. The last plain tests check
 * is_plain_tab and notice_marks without drawing.
 */
#include "frame_fixture.hpp"

#include "frame/side/explorer_tree.hpp"
#include "frame/menus.hpp"
#include "frame/side/search.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::CtxFixture;
using halvex_test::FakeRegistry;
using halvex_test::named;
using project::ProjectSite;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;

// The explorer's data as the explorer section builds it each frame, over fake plug-ins.
struct Explorer {
    std::vector<ProjectSite> sites{{"bench", "Test bench"}, {"empty", "Spare site"}};
    FakeRegistry fake{{
        {ProtocolKind::Modbus,
         {named("linea", "Line A", "bench", ProtocolKind::Modbus),
          named("press", "Press", "bench", ProtocolKind::Modbus, LinkState::Connected)}},
    }};
    // Holds the open nodes, "s:" plus a site's id or "c:" plus a connection's id. The prefix keeps
    // a site and a connection with the same id apart, and std::less<> lets contains take a
    // string_view without building a string.
    std::set<std::string, std::less<>> expanded;
    std::string typed;
    std::optional<TabKey> active;
    CtxFixture ctx;
    Intents out;

    // Runs the search anew for each frame, so a change to typed, sites or the fakes shows in the
    // next one. No tags are passed, so hits stays empty, and tag_count is a fixed text that does
    // not depend on them.
    void draw(Ui& ui) {
        const std::string query = search_query(typed);
        const auto hits = tag_hits(fake.registry, {}, query);
        const auto groups = explorer_sites(fake.registry, sites, query);
        ExplorerInput in;
        in.query = query;
        in.typed = typed;
        // Null stands for no active tab. Otherwise it points into this object, which outlives the
        // draw.
        in.active = active ? &*active : nullptr;
        in.tag_count = "3";
        in.hits = hits;
        in.groups = groups;
        in.registry = &fake.registry;
        in.expanded = [this](std::string_view node) { return expanded.contains(node); };
        in.sites = sites;
        in.ctx = &ctx.ctx;
        explorer_tree(ui, in, out);
    }
    // Applies the toggles as the dispatcher would.
    void apply() {
        // Leaves the queue as it is. A second call without clearing out in between would toggle
        // the same nodes back.
        for (const auto& i : out)
            if (const auto* t = std::get_if<intent::ToggleExpanded>(&i.value)) {
                // erase returns how many entries it removed: 0 means the node was closed, so it is
                // inserted and thereby opened.
                if (!expanded.erase(t->node)) expanded.insert(t->node);
            }
    }
    // Copies the queued intents of one type in the order they were raised and keeps the queue, so
    // several types can be checked after one click.
    template <class T>
    std::vector<T> queued() const {
        std::vector<T> found;
        for (const auto& i : out)
            if (const auto* t = std::get_if<T>(&i.value)) found.push_back(*t);
        return found;
    }
    // Like queued, but then empties the whole queue, intents of other types included. When two
    // types matter after the same click, read the first with queued and the last with this.
    template <class T>
    std::vector<T> taken() {
        std::vector<T> found = queued<T>();
        out.clear();
        return found;
    }
};

class ExplorerTree : public ::testing::Test {
protected:
    // Parks the pointer outside the window, so that no row is hovered when a test draws its first
    // frame.
    void SetUp() override { h.move_mouse({-100, -100}); }
    void frame() {
        h.frame([&](Ui& ui) { e.draw(ui); });
    }
    // Aims at the centre of the row where it was last drawn. Button 0 is the primary one; the
    // tests pass 1 to open a context menu.
    void click(std::string_view row, int button = 0) {
        h.click(h.rect(row).centre(), [&](Ui& ui) { e.draw(ui); }, button);
    }
    Harness h{tessel_ui::testing::HarnessOptions{{320, 600}}};
    Explorer e;
};

TEST_F(ExplorerTree, StartsWithTagsAndDecoderAndClosedSites) {
    frame();
    ASSERT_TRUE(h.item("Tags"));
    ASSERT_TRUE(h.item("Decoder"));
    EXPECT_LT(h.rect("Tags").min.y, h.rect("Decoder").min.y);
    EXPECT_FLOAT_EQ(h.rect("Tags").min.y, 2) << "2 points above the first row";
    EXPECT_LT(h.rect("Decoder").min.y, h.rect("Test bench").min.y);
    EXPECT_TRUE(h.item("Spare site")) << "an empty project site shows without a search";
    EXPECT_FALSE(h.item("Line A")) << "sites start closed";
    click("Tags");
    auto opened = e.taken<intent::OpenTab>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].key, TabKey::make("tags"));
}

TEST_F(ExplorerTree, ASiteOpensOnAClickAndItsConnectionsFollow) {
    frame();
    click("Test bench");
    // The click has only queued a toggle. apply puts "s:bench" into expanded, and the frame after
    // it is the first that can show the connections.
    e.apply();
    EXPECT_TRUE(e.expanded.contains("s:bench"));
    e.out.clear();
    frame();
    ASSERT_TRUE(h.item("Line A"));
    ASSERT_TRUE(h.item("Press"));
    EXPECT_LT(h.rect("Line A").min.y, h.rect("Press").min.y);

    // Not up and not open: a click explains, a double-click opens its page.
    click("Line A");
    auto toasts = e.taken<intent::Toast>();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Line A is not connected");
    EXPECT_EQ(toasts[0].body, "Double-click it, or ⋯ → Connect");
    EXPECT_EQ(toasts[0].icon, icons::unplug);
    const auto at = h.rect("Line A").centre();
    h.advance(1.0);  // long after that click: the next two presses make the double-click
    h.move_mouse(at);
    frame();
    // Pressed and released by hand instead of through click, so that the queue can be read between
    // the two clicks. taken empties it after the first release, and what is found later comes from
    // the second press alone.
    h.mouse_down();
    frame();
    h.mouse_up();
    frame();
    EXPECT_EQ(e.taken<intent::Toast>().size(), 1u) << "the first click of the two explains";
    h.mouse_down();
    frame();
    h.mouse_up();
    frame();
    // Read with queued, because taken would also throw away the OpenConnection that the next line
    // looks for.
    EXPECT_TRUE(e.queued<intent::Toast>().empty()) << "the release of the second press raises no toast over the page";
    EXPECT_EQ(e.taken<intent::OpenConnection>().size(), 1u);

    // Up: a click opens it and the plug-in draws its rows under it.
    click("Press");
    e.apply();
    EXPECT_TRUE(e.expanded.contains("c:press"));
    // Forgets what the frames of the click drew, so that the list below shows exactly one call for
    // "press" in one frame.
    e.fake.fakes[0]->drawn_rows.clear();
    frame();
    EXPECT_EQ(e.fake.fakes[0]->drawn_rows, std::vector<std::string>{"press"});
}

TEST_F(ExplorerTree, ASearchOpensEverySiteAndAMatchingConnection) {
    e.fake.fakes[0]->items["press"] = {"hydraulic pump"};
    e.typed = "  PUMP ";
    frame();
    EXPECT_FALSE(h.item("Tags")) << "no fixed rows while searching";
    ASSERT_TRUE(h.item("Test bench"));
    ASSERT_TRUE(h.item("Press")) << "the site is open while searching";
    EXPECT_FALSE(h.item("Spare site"));
    // The plug-in draws the rows of "press" filtered and is given the folded query "pump", not the
    // typed "  PUMP ". The connection counts as open here although nothing is in expanded.
    EXPECT_EQ(e.fake.fakes[0]->drawn_filtered, std::vector<std::string>{"press?pump"});
    // Clicks neither close the site nor the matching connection.
    click("Test bench");
    click("Press");
    EXPECT_TRUE(e.taken<intent::ToggleExpanded>().empty());
    // The palette row carries the text as typed, trimmed.
    click("Search registers, nodes and topics in the palette");
    auto palette = e.taken<intent::OpenPalette>();
    ASSERT_EQ(palette.size(), 1u);
    // Trimmed but not folded, which is why the input carries typed beside query: the folded form
    // would put "pump" into the palette.
    EXPECT_EQ(palette[0].query, "PUMP");
}

// A search opens sites for drawing only and must not write to expanded. If it did, the sites it
// opened would stay open once the text is cleared.
TEST_F(ExplorerTree, ClearingTheSearchRestoresEachSitesOwnState) {
    e.typed = "line";
    frame();
    EXPECT_TRUE(h.item("Line A"));
    e.typed.clear();
    frame();
    EXPECT_FALSE(h.item("Line A")) << "the site was closed before the search";
}

TEST_F(ExplorerTree, ANoticeLinkRunsItsCommandAndTheMoreButtonOpensTheConnectionMenu) {
    using testing::_;
    using testing::Return;
    // The wildcard makes the plug-in report this notice for whichever connection it is asked
    // about, so the test names the row it means: "Press/link" is the link inside the row "Press".
    ON_CALL(*e.fake.fakes[0], connection_notices(_))
        .WillByDefault(Return(std::vector<ConnectionNotice>{
            {"Certificate not trusted", "Trust…", std::string("trust"), std::string(icons::lock), Tone::Bad}}));
    ON_CALL(*e.fake.fakes[0], connection_menu(_, _, _)).WillByDefault([](PluginCtx&, std::string_view, Ui& ui) {
        tessel_ui::widgets::menu_item(ui, std::nullopt, "Disconnect", std::nullopt, false, true, 2);
    });
    e.expanded.insert("s:bench");
    frame();
    ASSERT_TRUE(h.item("Press/link"));
    click("Press/link");
    const auto runs = e.taken<intent::RunCommand>();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].command, "trust");
    // The index of the plug-in that raised the notice. The fixture has a single plug-in, so it is
    // 0.
    EXPECT_EQ(runs[0].plugin, 0u);
    EXPECT_TRUE(e.taken<intent::ToggleExpanded>().empty()) << "the link is not a click on the row";

    click("Press/more");
    frame();
    frame();
    ASSERT_TRUE(h.item("Disconnect")) << "the plug-in's entries";
}

TEST_F(ExplorerTree, TheConnectionMenuEndsWithTheMoveToAnotherSite) {
    ON_CALL(*e.fake.fakes[0], connection_menu(testing::_, testing::_, testing::_))
        .WillByDefault([](PluginCtx&, std::string_view, Ui& ui) {
            tessel_ui::widgets::menu_item(ui, std::nullopt, "Disconnect", std::nullopt, false, true, 2);
        });
    e.typed = "press";  // hides the empty site's row, so "Spare site" names only the menu's choice
    frame();
    ASSERT_FALSE(h.item("Spare site"));
    click("Press", 1);
    frame();
    frame();
    ASSERT_TRUE(h.item("Disconnect")) << "the plug-in's entries";
    ASSERT_TRUE(h.item("Spare site"));
    EXPECT_LT(h.rect("Disconnect").max.y, h.rect("Spare site").min.y) << "then the choice of another site";
    click("Spare site");
    const auto moves = e.taken<intent::MoveConnection>();
    ASSERT_EQ(moves.size(), 1u);
    // The menu shows the site's name, "Spare site", but the intent carries ids: "press" moves to
    // "empty".
    EXPECT_EQ(moves[0].connection, "press");
    EXPECT_EQ(moves[0].site, "empty");
    frame();
    EXPECT_FALSE(h.item("Disconnect")) << "the choice closed the menu";
}

TEST_F(ExplorerTree, AnOpenConnectionMenuStaysWithItsConnectionWhenARowAppearsAbove) {
    std::vector<std::string> disconnected;
    // menu_item draws the entry and chosen tells whether it was picked. The id is recorded because
    // it shows which connection the menu belongs to at the moment of the choice.
    ON_CALL(*e.fake.fakes[0], connection_menu(testing::_, testing::_, testing::_))
        .WillByDefault([&](PluginCtx&, std::string_view id, Ui& ui) {
            if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(ui, std::nullopt, "Disconnect", std::nullopt, false, true, 2)))
                disconnected.emplace_back(id);
        });
    e.expanded.insert("s:bench");
    frame();
    click("Press/more");
    frame();
    frame();
    ASSERT_TRUE(h.item("Disconnect"));
    // Measured before the list changes. The new site has no connections and adds a single row, so
    // the menu has to move down by exactly one row_height.
    const float below_press = h.rect("Disconnect").min.y;

    // A site appears above the connections while the menu is open.
    e.sites.insert(e.sites.begin(), ProjectSite{"new", "New site"});
    frame();
    frame();
    ASSERT_TRUE(h.item("New site"));
    ASSERT_TRUE(h.item("Disconnect")) << "the menu is still open";
    EXPECT_FLOAT_EQ(h.rect("Disconnect").min.y, below_press + tree::row_height) << "and moved down with its row";
    click("Disconnect");
    // Still "press" after the shift: the menu is tied to the connection's id and not to the place
    // its row had when it opened.
    EXPECT_EQ(disconnected, std::vector<std::string>{"press"});
}

TEST_F(ExplorerTree, TheSiteMenuOpensFromASecondaryClickAndFromItsMoreButton) {
    frame();
    // An empty project site: its menu, opened at the pointer, deletes it.
    click("Spare site", 1);
    frame();
    frame();
    ASSERT_TRUE(h.item("New connection here…"));
    click("Delete site");
    auto deleted = e.taken<intent::DeleteSite>();
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].site, "empty");

    // A site that holds connections: the same menu under the "⋯" button, whose "Delete site" only
    // explains.
    frame();
    ASSERT_TRUE(h.item("Test bench/more"));
    EXPECT_FALSE(h.item("New connection here…")) << "the first menu closed";
    click("Test bench/more");
    frame();
    frame();
    ASSERT_TRUE(h.item("Rename site…"));
    EXPECT_GT(h.rect("Rename site…").min.y, h.rect("Test bench/more").max.y) << "below the button";
    h.move_mouse(h.rect("Delete site").centre());
    // Keeps the pointer resting on the entry for 40 frames, so that its tooltip has time to appear
    // before the text is read.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(h.ctx().tooltip_text(), delete_site_refused);
    // The refused click queues nothing and leaves the menu open, so the next click still finds
    // "Rename site…".
    click("Delete site");
    EXPECT_TRUE(e.taken<intent::DeleteSite>().empty());
    click("Rename site…");
    auto renamed = e.taken<intent::SitePrompt>();
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].site, "bench");
}

// A tab is plain when its name matches and it has neither a target nor a protocol. Either extra
// alone is enough to refuse it, and so is a null pointer, which stands for no active tab.
TEST(ExplorerRows, TheTagsRowIsSelectedOnlyForThePlainTagsTab) {
    const TabKey plain = TabKey::make("tags");
    const TabKey with_target = TabKey::with_target("tags", "linea");
    TabKey with_protocol = TabKey::make("tags");
    with_protocol.protocol = ProtocolKind::Modbus;
    EXPECT_TRUE(is_plain_tab(&plain, "tags"));
    EXPECT_FALSE(is_plain_tab(&with_target, "tags"));
    EXPECT_FALSE(is_plain_tab(&with_protocol, "tags"));
    EXPECT_FALSE(is_plain_tab(&plain, "decoder"));
    EXPECT_FALSE(is_plain_tab(nullptr, "tags"));
}

TEST(NoticeMarks, FollowTheLevelAndTheTag) {
    const auto& c = tessel_ui::theme::DARK;
    // The fields are the text, an optional tag, an optional command, the icon and the tone. A
    // notice with a command competes for the one link; the others become marks on the row.
    std::vector<ConnectionNotice> notices{
        {"Offline", "offline", std::nullopt, std::string(icons::unplug), Tone::Muted},  // tag only
        {"Fine", "ok", std::nullopt, std::string(icons::check), Tone::Good},           // glyph only, green
        {"Slow", "slow", std::nullopt, std::string(icons::clock), Tone::Warning},         // glyph and tag, warning
        {"Broken", std::nullopt, std::nullopt, std::string(icons::x_circle), Tone::Bad},
        {"Trust it", "Trust…", std::string("trust"), std::string(icons::lock), Tone::Warning},  // the link
        {"Second link", std::nullopt, std::string("other"), std::string(icons::lock), Tone::Warning},
        {"Live", std::nullopt, std::nullopt, "", Tone::Lit},
        {"Sim", std::nullopt, std::nullopt, "", Tone::LitOther},
    };
    const NoticeMarks marks = notice_marks(notices, c);
    // Eight notices give six parts: "Trust it" becomes the link, and "Second link" is dropped
    // because the link is taken. The parts after them move up, so "Live" is notices[6] but
    // parts[4].
    ASSERT_EQ(marks.parts.size(), 6u);
    EXPECT_EQ(marks.parts[0].kind, tessel_ui::chrome::tree::PartKind::Muted);
    EXPECT_EQ(marks.parts[0].text, "offline");
    EXPECT_EQ(marks.parts[1].kind, tessel_ui::chrome::tree::PartKind::Glyph);
    EXPECT_EQ(marks.parts[1].colour, c.good);
    EXPECT_EQ(marks.parts[2].kind, tessel_ui::chrome::tree::PartKind::WarnGlyph);
    EXPECT_EQ(marks.parts[2].extra, "slow");
    EXPECT_EQ(marks.parts[3].kind, tessel_ui::chrome::tree::PartKind::Glyph);
    EXPECT_EQ(marks.parts[3].colour, c.bad);
    EXPECT_EQ(marks.parts[4].kind, tessel_ui::chrome::tree::PartKind::Dot);
    EXPECT_EQ(marks.parts[4].colour, c.good);
    EXPECT_EQ(marks.parts[5].colour, tessel_ui::Colour::argb(notice_dot_colour));
    // Counts in notices, not in parts: notices[4] is "Trust it", whereas parts[4] is the dot of
    // "Live".
    EXPECT_EQ(marks.link, 4u);
    EXPECT_EQ(marks.link_text, "Trust…");
}

TEST_F(ExplorerTree, ASearchThatFindsNothingSaysSoAboveThePaletteRow) {
    e.typed = "  Zebra ";
    frame();
    EXPECT_FALSE(h.item("Test bench"));
    ASSERT_TRUE(h.item("Search registers, nodes and topics in the palette"));
    // The first row normally starts at 2 points, so a palette row below 20 has something above it.
    EXPECT_GT(h.rect("Search registers, nodes and topics in the palette").min.y, 20) << "the note comes first";
}

}  // namespace
