// The item inspector beside the grid: its header, its footer's write hint on each kind of
// connection and the value's type, and what Copy, Open node and a double-click ask for.
#include "items_tab_fixture.hpp"

#include <opc_ui/items/items_tab.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using opc_ui::state::ViewKey;
using opc_ui::action::CopyText;
using opc_ui::action::OpenView;
using opc_ui::live::Guard;

// The hint offers writing only when the item is writable and the guard is not ReadOnly; either one
// failing gives the same "Read only". A LivePlant guard still offers it.
TEST(ItemInspector, TheWriteHintNeedsAWritableItemAndAConnectionThatWrites) {
    struct Case {
        std::uint8_t writable;
        Guard guard;
        const char* hint;
    };
    const Case cases[] = {
        {1, Guard::None, "Double-click the value to write"},
        {1, Guard::LivePlant, "Double-click the value to write"},
        {1, Guard::ReadOnly, "Read only"},
        {0, Guard::None, "Read only"},
        {0, Guard::ReadOnly, "Read only"},
    };
    for (const Case& c : cases) {
        opc_ui_test::ItemsPage page;
        page.conn().guard = c.guard;
        page.view().selected = page.sub().items[1]->handle;
        // The row is copied, changed and put back as a new shared row, so the row object the page
        // started with is left untouched.
        auto flow = std::make_shared<opc_ui::items::ItemRow>(*page.sub().items[1]);
        flow->writable = c.writable;
        page.sub().items[1].row = flow;
        page.draw();
        // Only the hint's own rectangle is read, so the same words elsewhere on the page cannot
        // satisfy the check. Both sides are squeezed, which keeps spacing from mattering.
        EXPECT_EQ(opc_ui_test::squeezed(page.h.text_in(page.h.rect("item-inspector-hint"))), opc_ui_test::squeezed(c.hint))
            << int(c.writable) << " " << int(c.guard);
    }
}

// The type is named from the value itself: an empty value reads "Null", and an array reads as its
// element type followed by "[]".
TEST(ItemInspector, TheFooterNamesTheValuesType) {
    struct Case {
        opc_core::Value value;
        const char* type;
    };
    const Case cases[] = {
        {opc_core::Value{opc_core::Variant{2.5}}, "Double"},
        {opc_core::Value{}, "Null"},
        {opc_core::Value{opc_core::VariantArray{opc_core::BuiltinType::Double,
                                                std::vector<opc_core::Variant>{opc_core::Variant{1.0}, opc_core::Variant{2.0}},
                                                std::nullopt}},
         "Double[]"},
    };
    for (const Case& c : cases) {
        opc_ui_test::ItemsPage page;
        // No selection is set in this test, so it relies on the inspector showing item 0 on a
        // newly made page.
        auto row = std::make_shared<opc_ui::items::ItemRow>(*page.sub().items[0]);
        row->value = c.value;
        page.sub().items[0].row = row;
        page.draw();
        EXPECT_EQ(page.h.text_in(page.h.rect("item-inspector-type")), c.type);
    }
}

TEST(ItemInspector, HeaderAndOpenNode) {
    opc_ui_test::ItemsPage page;
    page.view().selected = page.sub().items[1]->handle;
    page.draw();
    EXPECT_TRUE(page.shows("Flow")) << "the title";
    EXPECT_TRUE(page.shows("FT-101")) << "the parent's name";
    page.click("Open node");
    const auto opened = page.queued<OpenView>();
    // Stops the test here if nothing was queued, since the next line reads the first entry.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].view, (ViewKey{ViewKey::Node{"plc", "ns=2;s=Line.Flow"}}));
}

// The copied form depends on the connection's namespace table. The item's index is 2: the first
// table has "urn:plant" there, while the second ends at index 1, so the index form is copied
// instead. The label stays the same in both cases.
TEST(ItemInspector, CopyIsTheNamespaceUriFormUnderOneLabel) {
    struct Case {
        const char* what;
        std::vector<std::string> namespaces;
        const char* text;
    };
    const Case cases[] = {
        {"a known URI", {"http://opcfoundation.org/UA/", "urn:local", "urn:plant"}, "nsu=urn:plant;s=Line.Flow"},
        {"no URI for the index: the text falls back", {"http://opcfoundation.org/UA/", "urn:local"}, "ns=2;s=Line.Flow"},
    };
    for (const Case& c : cases) {
        opc_ui_test::ItemsPage page;
        page.conn().namespaces = std::make_shared<const std::vector<std::string>>(c.namespaces);
        page.view().selected = page.sub().items[1]->handle;
        page.draw();
        // The literal is split because a hex escape takes in every hex digit after it, and the C
        // of "Copy" would otherwise be read as part of the last escape.
        page.click("\xee\x82\x9e" "Copy");
        const auto copies = page.queued<CopyText>();
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_EQ(copies[0].label, "NodeId (Namespace URI)") << c.what;
        EXPECT_EQ(copies[0].text, c.text) << c.what;
    }
}

// The filter "shown" leaves items 3, 7 and 9, matched without regard to case. From 7, Down skips
// the hidden 8 and lands on 9, and the keys stop at either end instead of wrapping. Item 5 is
// hidden while selected: Down goes to 7, the next shown row, and Up leaves the selection where it
// is.
TEST(ItemInspector, ArrowKeysMoveAmongTheShownRowsOnly) {
    opc_ui_test::ItemsPage page;
    std::vector<opc_ui_test::ItemSpec> items;
    for (std::uint32_t i = 0; i < 10; ++i)
        items.push_back({.handle = 100 + i, .name = (i == 3 || i == 7 || i == 9) ? "Shown" + std::to_string(i) : "Hidden"});
    page.sub() = opc_ui_test::subscription_row(7, "Line", items);
    page.view().filter = "shown";
    struct Case {
        std::size_t selected;
        tessel_ui::Key key;
        std::size_t after;
    };
    const Case cases[] = {
        {7, tessel_ui::Key::Down, 9}, {7, tessel_ui::Key::Up, 3}, {9, tessel_ui::Key::Down, 9},
        {3, tessel_ui::Key::Up, 3},   {5, tessel_ui::Key::Down, 7}, {5, tessel_ui::Key::Up, 5},
    };
    for (const Case& c : cases) {
        // The selection is stored as a handle, not a position, so item 7 is selected as 107. It is
        // set again for each case because all of them share one page.
        page.view().selected = page.sub().items[c.selected]->handle;
        page.draw();
        page.h.press_key(c.key);
        page.draw();
        EXPECT_EQ(page.view().selected, page.sub().items[c.after]->handle) << c.selected;
    }
}

}  // namespace
