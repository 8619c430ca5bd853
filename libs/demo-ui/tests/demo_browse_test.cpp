/*
 * Draws the demo's browse tree, item menu and explorer rows in a headless harness, then checks
 * which items a frame drew and which requests the plug-in context collected. A body is drawn first
 * so that a row has a rectangle, the mouse is aimed at its centre, and the same body is drawn
 * again to react. Requests pile up in the context until a test clears them, so the expected counts
 * are running totals.
 */
#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/browse.hpp>
#include <halvex/demo/demo_protocol.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::demo;
using halvex_test::CtxFixture;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace icons = tessel_ui::icons;

const std::vector<BrowseItem> items{
    {"objects", "Objects", 1, icons::folder, 0},
    {"pump", "Pump 1", 2, icons::tag, 1},
    {"aera", "\xC3\x84rger", 2, icons::tag, 1},  // Ärger
};

class DemoBrowse : public ::testing::Test {
protected:
    // Keeps the body in the fixture, so that later steps can repeat the frame with the same
    // filter. The texts are captured by copy, but the span only points at its rows: a list passed
    // here has to outlive the frames that draw it, as the file-wide items do.
    void draw(std::string typed, std::string lowered, std::span<const BrowseItem> list = items) {
        body = [this, typed, lowered, list](Ui& ui) { browse_rows(ui, list, typed, lowered, true, f.ctx); };
        h.frame(body);
    }
    Harness h{tessel_ui::testing::HarnessOptions{{300, 400}}};
    CtxFixture f;
    std::function<void(Ui&)> body;
};

TEST_F(DemoBrowse, FiltersByAsciiCaseOnly) {
    draw("", "");
    EXPECT_TRUE(h.item("Objects"));
    EXPECT_FLOAT_EQ(h.rect("Objects").min.y, 2);
    draw("PUMP", "pump");
    EXPECT_FALSE(h.item("Objects"));
    EXPECT_TRUE(h.item("Pump 1"));
    // In UTF-8 the capital is C3 84 and the small letter C3 A4. Lowering ASCII letters touches
    // neither, so the searched bytes do not occur in the label and the row stays hidden.
    draw("\xC3\xA4rger", "\xC3\xA4rger");  // an accented capital is compared as it is
    EXPECT_FALSE(h.item("\xC3\x84rger"));
}

TEST_F(DemoBrowse, ADoubleClickOnALeafExplainsAndNothingElseDoes) {
    draw("", "");
    // Each press and release gets a frame of its own. The two rounds take five frames in all: one
    // before each press, one before each release, and the one after the loop that takes in the
    // second release.
    auto double_click = [&](std::string_view row) {
        h.move_mouse(h.rect(row).centre());
        for (int i = 0; i < 2; ++i) {
            h.frame(body);
            h.mouse_down();
            h.frame(body);
            h.mouse_up();
        }
        h.frame(body);
    };
    double_click("Objects");
    EXPECT_TRUE(f.requests.empty());
    double_click("Pump 1");
    ASSERT_EQ(f.requests.size(), 1u);
    const auto& toast = std::get<request::ShowToast>(f.requests[0]);
    EXPECT_EQ(toast.title, "Pump 1");
    EXPECT_EQ(toast.body, "Demo protocol: browsing comes with the protocol crates");
    EXPECT_EQ(toast.icon, icons::info);
    EXPECT_EQ(toast.kind, Tone::None);
}

TEST(DemoItemMenu, OpensTheItemsTabAndRecordsTheConnectionOfADevice) {
    struct Case {
        std::string_view kind;
        bool records;
    };
    for (const Case c : {Case{"space", false}, Case{"device", true}}) {
        Harness h{tessel_ui::testing::HarnessOptions{{300, 400}}};
        CtxFixture f;
        fixture::ExplorerRow item;
        item.key = c.kind;
        item.label = "Item";
        const TabKey key = TabKey::with_target(std::string(c.kind), "wtp");
        auto menu = [&](Ui& ui) { item_menu(ui, item, f.ctx, key, "wtp"); };
        h.frame(menu);
        ASSERT_TRUE(h.item("Open")) << c.kind;
        h.click(h.rect("Open").centre(), menu);
        ASSERT_EQ(f.requests.size(), 1u) << c.kind;
        EXPECT_EQ(std::get<halvex::OpenTab>(f.requests[0]).key, key) << c.kind;

        ASSERT_EQ(bool(h.item("Record this connection")), c.records) << c.kind;
        if (!c.records) continue;
        EXPECT_EQ(h.text_in(h.rect("Record this connection")), std::string(icons::circle_dot) + "Recordthisconnection");
        h.click(h.rect("Record this connection").centre(), menu);
        ASSERT_EQ(f.requests.size(), 2u);
        EXPECT_EQ(std::get<request::ToggleRecording>(f.requests[1]).connection, "wtp");
    }
}

TEST_F(DemoBrowse, TheDemoListsItsRowsUnderAConnectionAndMatchesNone) {
    DemoProtocol demo(ProtocolKind::OpcUa, 0);
    const auto& first = demo.demo_connections().front();
    ASSERT_FALSE(first.rows.empty());
    const std::string label(first.rows.back().label);
    // The explorer's search never opens a demo connection for its canned rows.
    EXPECT_FALSE(demo.connection_matches(first.id, hvx_core::unicode::fold(label)));
    EXPECT_FALSE(demo.connection_matches("nobody", "a"));
    h.frame([&](Ui& ui) { demo.explorer_rows(f.ctx, first.id, ui); });
    EXPECT_TRUE(h.item(label));
    h.click(h.rect(label).centre(), [&](Ui& ui) { demo.explorer_rows(f.ctx, first.id, ui); });
    ASSERT_FALSE(f.requests.empty());
    // The expected key is worked out by row_key from the same connection and row, which ties the
    // drawn row to the tab it opens.
    EXPECT_EQ(std::get<halvex::OpenTab>(f.requests.back()).key, row_key(first, first.rows.back()));
}

TEST_F(DemoBrowse, AnItemMenuStaysWithItsItemWhenARowAppearsAbove) {
    namespace tree = tessel_ui::chrome::tree;
    DemoProtocol demo(ProtocolKind::OpcUa, 0);
    const auto& first = demo.demo_connections().front();
    // Captured by reference, so flipping it makes the next frame draw one more row and pushes the
    // item down while its menu is open.
    bool added = false;
    auto rows = [&](Ui& ui) {
        if (added) {
            tree::TreeRow row;
            row.label = "Added above";
            tree::show(ui, row);
        }
        demo.explorer_rows(f.ctx, first.id, ui);
    };
    h.frame(rows);
    const std::string label(first.rows.back().label);
    h.click(h.rect(label).centre(), rows, 1);
    h.frame(rows);
    h.frame(rows);
    ASSERT_TRUE(h.item("Open"));

    added = true;
    h.frame(rows);
    h.frame(rows);
    ASSERT_TRUE(h.item("Added above"));
    ASSERT_TRUE(h.item("Open")) << "the menu is still open";
    // Drops what the earlier clicks left, so the one request counted below comes from Open. Its
    // key must still name the row the menu was opened on; an identity taken from the row's
    // position would no longer fit after the shift.
    f.requests.clear();
    h.click(h.rect("Open").centre(), rows);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<halvex::OpenTab>(f.requests[0]).key, row_key(first, first.rows.back()));
}

}  // namespace
