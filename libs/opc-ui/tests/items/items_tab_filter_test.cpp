// The Items tab's filter: trimmed, case-blind substring matches on name, unit, NodeId and status,
// never across two fields; the search texts kept per item and rebuilt when the row or the node
// names move; and the not-Good callout's texts built from the same status texts.
#include "items_tab_fixture.hpp"

#include <opc_ui/items/grid.hpp>
#include <opc_ui/items/items_tab.hpp>

#include <gtest/gtest.h>

namespace {

using opc_engine::ItemHandle;
using opc_ui::items::filtered_rows;
using opc_ui::items::SearchTexts;
using Rows = std::vector<std::size_t>;

// Six items that hold "temp" in different places: index 0 in the name, 1 in the unit, 2 in the
// NodeId, 3 nowhere, and 4 only if name and unit are joined ("Flow te" + "mp"). Index 5 is the one
// with a status that is not Good. The tests expect row indexes, not handles, so a new item belongs
// at the end.
opc_ui::items::SubscriptionRow temp_rows() {
    return opc_ui_test::subscription_row(
        1, "Mixed",
        {
            {.handle = 1, .name = "Boiler Temp", .units = "°C", .node = {2, std::string("B.T")}},
            {.handle = 2, .name = "Oil", .units = "temp", .node = {2, std::string("O.X")}},
            {.handle = 3, .name = "Level", .units = "m", .node = {2, std::string("Tank.temp3")}},
            {.handle = 4, .name = "Ambient", .units = "°C", .node = {2, std::string("A")}},
            {.handle = 5, .name = "Flow te", .units = "mp", .node = {2, std::string("F")}},
            {.handle = 6, .name = "Valve", .units = "", .node = {2, std::uint32_t{9}}, .status = 0x80340000u},
        });
}

TEST(ItemsFilter, MatchesNameUnitNodeIdAndStatusButNeverAcrossFields) {
    const auto sub = temp_rows();
    struct Case {
        const char* filter;
        Rows rows;
    };
    const Case cases[] = {
        {"  TEMP  ", {0, 1, 2}},  // name, unit, NodeId; "te" + "mp" of item 5 spans two fields
        {"", {0, 1, 2, 3, 4, 5}},
        {" \t  ", {0, 1, 2, 3, 4, 5}},
        {"bad_nodeidunknown", {5}},
        {"ns=2;i=9", {5}},
        {"°c", {0, 3}},
        {"boiler temp", {0}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        // A cache for each case, so no filter is answered from texts that an earlier one built.
        SearchTexts cache;
        EXPECT_EQ(filtered_rows(sub, 0, c.filter, cache), c.rows) << "'" << c.filter << "'";
    }
}

// The second argument of filtered_rows is the generation of the node names. A kept text is used
// again only while both that number and the row's version are unchanged.
TEST(ItemsFilter, KeptTextsFollowTheRowStampAndTheNamesGeneration) {
    auto sub = temp_rows();
    SearchTexts cache;
    ASSERT_EQ(filtered_rows(sub, 3, "boiler", cache), (Rows{0}));
    // Texts are kept for the five rows that did not match as well.
    EXPECT_EQ(cache.size(), 6u);

    // A new value under the same stamp is not looked at again; a moved stamp is.
    auto renamed = std::make_shared<opc_ui::items::ItemRow>(*sub.items[0]);
    // The copy keeps the old version, so the cache can't notice the new name; a new row pointer
    // alone does not count as a change.
    renamed->name = "Kettle";
    sub.items[0].row = renamed;
    EXPECT_EQ(filtered_rows(sub, 3, "boiler", cache), (Rows{0})) << "same stamp, same generation: the kept text";
    // Going from 3 to 4 rebuilds the texts. Neither "Kettle" nor the NodeId's "B.T" contains
    // "boiler", so nothing is left.
    EXPECT_EQ(filtered_rows(sub, 4, "boiler", cache), (Rows{})) << "the node names moved on";
    EXPECT_EQ(filtered_rows(sub, 4, "kettle", cache), (Rows{0}));

    auto bad = std::make_shared<opc_ui::items::ItemRow>(*sub.items[3]);
    bad->status = 0x80000000u;
    // The generation stays at 4 here, so the raised version alone must cause the rebuild. Row 5
    // matches through Bad_NodeIdUnknown, as before.
    bad->version = 2;
    sub.items[3].row = bad;
    EXPECT_EQ(filtered_rows(sub, 4, "bad", cache), (Rows{3, 5})) << "a new value can change the status text";
}

TEST(ItemsFilter, TextsOfDepartedItemsAreForgottenOnceThereAreMoreThanItems) {
    auto sub = temp_rows();
    SearchTexts cache;
    (void)filtered_rows(sub, 0, "x", cache);
    // Leaves six kept texts for five items, which is what sets off the pruning in the next call.
    sub.items.erase(sub.items.begin());
    (void)filtered_rows(sub, 0, "", cache);
    EXPECT_EQ(cache.size(), 5u) << "an empty filter builds nothing but still prunes";
    EXPECT_FALSE(cache.contains(ItemHandle{1}));
}

TEST(ItemsFilter, StatusTextsUseTheTableNameElseTheSeverityAndCode) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // A code without a table name is written as severity and hex number with its low 16 bits
    // cleared: 0x40FE1234 becomes Uncertain_0x40FE0000.
    for (const Case c : {Case{0x00000000u, "Good"}, Case{0x80340000u, "Bad_NodeIdUnknown"}, Case{0x80FF0000u, "Bad_0x80FF0000"},
                         Case{0x40FE1234u, "Uncertain_0x40FE0000"}})
        EXPECT_EQ(opc_ui::items::status_text(c.code), c.text);
}

TEST(NotGoodCallout, CountsAndListsTheItemsThatAreNotGood) {
    std::vector<opc_ui_test::ItemSpec> items;
    // Nine items with the default status, which counts as Good; they add to the total but are not
    // listed.
    for (std::uint32_t i = 0; i < 9; ++i) items.push_back({.handle = i, .name = "Item" + std::to_string(i)});
    // The owner, when there is one, is put before the item's name in the callout's body.
    items.push_back({.handle = 20, .name = "Flow", .node = {2, std::string("F")}, .status = 0x80340000u, .owner = "FT-101"});
    auto sub = opc_ui_test::subscription_row(1, "Ten", items);
    auto texts = opc_ui::items::not_good_texts(sub);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->title, "1 of 10 items are not Good.");
    EXPECT_EQ(texts->body, "FT-101 Flow Bad_NodeIdUnknown. Their values are shown but never as plain numbers.");

    // Has no owner, so its entry starts with the name. Entries are joined by a middle dot in item
    // order.
    sub.items.push_back(opc_ui_test::snapshot_item({.handle = 21, .name = "Odd", .status = 0x40FE0000u}));
    texts = opc_ui::items::not_good_texts(sub);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->title, "2 of 11 items are not Good.");
    EXPECT_EQ(texts->body,
              "FT-101 Flow Bad_NodeIdUnknown \u00b7 Odd Uncertain_0x40FE0000. Their values are shown but never as plain numbers.");

    // With nothing to report the result is empty, not a title that counts zero.
    EXPECT_FALSE(opc_ui::items::not_good_texts(opc_ui_test::subscription_row(1, "Good", opc_ui_test::plant_items())));
}

TEST(NotGoodCallout, TheItemsTabShowsItOnlyWhileAnItemIsNotGood) {
    opc_ui_test::ItemsPage page;
    page.draw();
    EXPECT_FALSE(page.shows("items are not Good."));
    // Added between two draws: the callout is worked out from the rows as they are at each draw,
    // here three fixture items and this one.
    page.sub().items.push_back(opc_ui_test::snapshot_item({.handle = 30, .name = "Valve", .status = 0x80340000u}));
    page.draw();
    EXPECT_TRUE(page.shows("1 of 4 items are not Good."));
}

}  // namespace
