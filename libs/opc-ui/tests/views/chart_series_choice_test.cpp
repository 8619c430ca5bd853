// Which items an items chart can draw and which it draws: the numeric types, the first choice from
// the caller's names or by unit, the user's toggles with their limit of four, and chosen items
// whose rows went away.
#include "chart_fixture.hpp"

#include <opc_ui/views/chart/series_choice.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using opc_core::Value;
using opc_core::Variant;
using opc_engine::ItemHandle;
using opc_ui::views::chart::ChartState;
using Handles = std::vector<ItemHandle>;

// Turns plain numbers into handles so that the case tables below stay readable. Order and repeats
// are kept, so comparing with the result also checks the order in which the series were chosen.
Handles handles(std::initializer_list<std::uint32_t> values) {
    Handles out;
    for (const std::uint32_t v : values) out.push_back(ItemHandle{v});
    return out;
}

// Rows that own their items, and the views of them the chart's rules take.
struct ChoiceRows {
    std::vector<opc_ui::items::SnapshotItem> items;
    void add(opc_ui::items::ItemRow row) { items.push_back(opc_ui_test::chart_item(std::move(row))); }
    // Splits the rows anew on each call, so a row added later is seen by the next call. The refs
    // are pointers to rows that `items` keeps alive, so they must not be used after this struct is
    // gone.
    opc_ui::views::chart::RowRefs chartable() const { return opc_ui::views::chart::split_rows(items).chartable; }
};

TEST(ChartSeriesChoice, NumbersAndSampledItemsAreChartable) {
    struct Case {
        const char* name;
        Value value;
        // Gives the row two samples, 1 and 0, beside its value. The last two cases pair this with
        // values that cannot be charted by themselves.
        bool samples;
        bool chartable;
    };
    // Without samples the type of the current value decides: a single number can be drawn, while
    // an array cannot, even one of doubles. With samples the row can be drawn whatever its value
    // is now, which is why Null and Boolean appear twice with opposite results.
    const Case cases[] = {
        {"SByte", Value{Variant{std::int8_t{-3}}}, false, true},
        {"Byte", Value{Variant{std::uint8_t{3}}}, false, true},
        {"Int16", Value{Variant{std::int16_t{-3}}}, false, true},
        {"UInt16", Value{Variant{std::uint16_t{3}}}, false, true},
        {"Int32", Value{Variant{std::int32_t{-3}}}, false, true},
        {"UInt32", Value{Variant{std::uint32_t{3}}}, false, true},
        {"Int64", Value{Variant{std::int64_t{-3}}}, false, true},
        {"UInt64", Value{Variant{std::uint64_t{3}}}, false, true},
        {"Float", Value{Variant{2.5f}}, false, true},
        {"Double", Value{Variant{2.5}}, false, true},
        {"Boolean", Value{Variant{true}}, false, false},
        {"String", Value{Variant{opc_core::NullableString{"Running"}}}, false, false},
        {"DoubleArray",
         Value{opc_core::VariantArray{opc_core::BuiltinType::Double, std::vector<Variant>{Variant{1.0}}, std::nullopt}}, false,
         false},
        {"Null", Value{}, false, false},
        {"NullWithSamples", Value{}, true, true},
        {"BooleanWithSamples", Value{Variant{false}}, true, true},
    };
    for (const Case& c : cases) {
        auto row = opc_ui_test::chart_row(1, c.name);
        row.value = c.value;
        if (c.samples) row.history = opc_ui_test::samples_every_second({1, 0});
        EXPECT_EQ(opc_ui::views::chart::chartable(row), c.chartable) << c.name;
    }
}

// Names waiting in `pending` come first. Only if none of them matches a chartable row does the
// default apply: the first chartable item and the others that share its unit.
TEST(ChartSeriesChoice, TheFirstChoiceComesFromTheNamesElseFromTheFirstItemsUnit) {
    struct Item {
        const char* name;
        const char* unit;
        // False gives the row a text value and no samples, so it drops out of chartable() but
        // still uses up a handle.
        bool numeric = true;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;  // handles 1, 2, 3... in this order
        // The names the caller asks for, in the order in which their series should stand. Empty
        // means the default choice is under test.
        std::vector<std::string> pending;
        Handles chosen;
    };
    // In default_first_chartable_only, row 1 is text, so B is the first candidate; its unit "bar"
    // is shared by C, which gives 2 and 3. In no_name_matches, "a" does not find "A", so names
    // match by case and the default takes over. In four_at_most, E, D, C and B fill the four
    // places as 5, 4, 3, 2 and A is left out.
    const std::vector<Case> cases{
        {"default_same_unit", {{"A", "\u00b0C"}, {"B", "bar"}, {"C", "\u00b0C"}}, {}, handles({1, 3})},
        {"default_all_units_differ", {{"A", "\u00b0C"}, {"B", "bar"}, {"C", "m"}}, {}, handles({1})},
        {"default_empty_units_are_equal", {{"A", ""}, {"B", "bar"}, {"C", ""}}, {}, handles({1, 3})},
        {"default_first_chartable_only", {{"Text", "\u00b0C", false}, {"B", "bar"}, {"C", "bar"}}, {}, handles({2, 3})},
        {"no_name_matches", {{"A", "\u00b0C"}, {"B", "\u00b0C"}}, {"Nope", "a"}, handles({1, 2})},
        {"matches_in_name_order_no_default", {{"A", "x"}, {"B", "y"}, {"C", "x"}}, {"C", "Nope", "B"}, handles({3, 2})},
        {"first_row_of_a_name", {{"Flow", "x"}, {"Flow", "y"}}, {"Flow"}, handles({1})},
        {"names_of_rows_that_cannot_be_charted", {{"Text", "x", false}, {"B", "y"}}, {"Text"}, handles({2})},
        {"four_at_most", {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}, {"E", ""}}, {"E", "D", "C", "B", "A"},
         handles({5, 4, 3, 2})},
    };
    for (const Case& c : cases) {
        ChoiceRows rows;
        // Counted up before use, so the first item gets handle 1 and an item's handle is its place
        // in the case's list, with text rows counted too.
        std::uint32_t handle = 0;
        for (const Item& item : c.items) {
            auto row = opc_ui_test::chart_row(++handle, item.name, item.unit);
            if (!item.numeric) row.value = Value{Variant{opc_core::NullableString{"idle"}}};
            rows.add(std::move(row));
        }
        ChartState state;
        state.pending = c.pending;
        opc_ui::views::chart::resolve_series(state, rows.chartable());
        // Stops the test here when nothing was chosen, because the next line dereferences the
        // optional.
        ASSERT_TRUE(state.chosen) << c.name;
        EXPECT_EQ(*state.chosen, c.chosen) << c.name;
        // The names are used up even when none of them matched. Otherwise they could still act on
        // a later call.
        EXPECT_TRUE(state.pending.empty()) << c.name;
    }
}

TEST(ChartSeriesChoice, OnceChosenOrClearedLaterNamesChangeNothing) {
    ChoiceRows rows;
    rows.add(opc_ui_test::chart_row(1, "A"));
    rows.add(opc_ui_test::chart_row(2, "B"));
    // Two settled states: one item chosen, and an empty list. The empty list is a choice the user
    // made and is not the same as an unset optional, which would let "A" or the default in.
    for (const Handles& before : {handles({2}), Handles{}}) {
        ChartState state;
        state.chosen = before;
        state.pending = {"A"};
        opc_ui::views::chart::resolve_series(state, rows.chartable());
        EXPECT_EQ(state.chosen, std::optional(before)) << "cleared stays cleared, chosen stays chosen";
        EXPECT_TRUE(state.pending.empty()) << "the names are taken all the same";
    }
}

TEST(ChartSeriesChoice, TogglesTakeOffAppendAndStopAtFour) {
    struct Case {
        const char* name;
        // Unset means that no choice was made yet. The toggle then starts a new list holding only
        // the toggled item, without adding the default choice.
        std::optional<Handles> chosen;
        std::uint32_t toggled;
        Handles after;
    };
    // A chosen item is taken out and the others keep their order; a new one goes to the end, so 1
    // taken off and put back on moves behind 2. With 1, 9, 2, 3 chosen and 5 toggled, 9 has no row
    // and is dropped first, which leaves three, so 5 still fits and the result is 1, 2, 3, 5.
    const std::vector<Case> cases{
        {"nothing_resolved_yet", std::nullopt, 3, handles({3})},
        {"takes_a_chosen_one_off", handles({1, 2}), 1, handles({2})},
        {"back_on_at_the_end", handles({2}), 1, handles({2, 1})},
        {"on_while_three", handles({1, 2, 3}), 5, handles({1, 2, 3, 5})},
        {"a_fifth_changes_nothing", handles({1, 2, 3, 4}), 5, handles({1, 2, 3, 4})},
        {"off_at_four", handles({1, 2, 3, 4}), 3, handles({1, 2, 4})},
        // Item 9 is no longer among the rows: it must not hold one of the four places.
        {"gone_rows_free_their_place", handles({1, 9, 2, 3}), 5, handles({1, 2, 3, 5})},
        {"gone_rows_leave_on_any_toggle", handles({9, 1}), 1, Handles{}},
    };
    for (const Case& c : cases) {
        ChoiceRows rows;
        // Only handles 1 to 5 get rows, so the 9 in the last two cases stands for an item that has
        // gone.
        for (std::uint32_t h = 1; h <= 5; ++h) rows.add(opc_ui_test::chart_row(h, "Item " + std::to_string(h)));
        ChartState state;
        state.chosen = c.chosen;
        opc_ui::views::chart::toggle_series(state, ItemHandle{c.toggled}, rows.chartable());
        // Compares the optional itself, so the last case must end as an empty list and not as an
        // unset choice.
        EXPECT_EQ(state.chosen, std::optional(c.after)) << c.name;
    }
}

TEST(ChartSeriesChoice, ChosenItemsWithoutARowWaitForItsReturn) {
    ChoiceRows rows;
    rows.add(opc_ui_test::chart_row(1, "A"));
    rows.add(opc_ui_test::chart_row(3, "C"));
    ChartState state;
    // The order differs from that of the rows, which hold 1 and then 3, so the result shows that
    // series follow the choice and not the rows. Handle 2 has no row yet.
    state.chosen = handles({3, 2, 1});
    const auto names = [&](const opc_ui::views::chart::RowRefs& series) {
        std::vector<std::string> out;
        for (const auto* row : series) out.push_back(row->name);
        return out;
    };
    EXPECT_EQ(names(opc_ui::views::chart::series_rows(state, rows.chartable())), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(state.chosen, std::optional(handles({3, 2, 1}))) << "drawing drops nothing";
    // B joins as the last row but is drawn in the middle, since its place in `chosen` was kept
    // while the row was away. Had drawing removed handle 2, B would not come back.
    rows.add(opc_ui_test::chart_row(2, "B"));
    EXPECT_EQ(names(opc_ui::views::chart::series_rows(state, rows.chartable())), (std::vector<std::string>{"C", "B", "A"}));
}

TEST(ChartSeriesChoice, ALabelPutsTheParentBeforeTheName) {
    // The unit "A" must not show up in the label, which is made of the owner and the name alone.
    // Without an owner the name stands by itself, with no leading blank.
    auto row = opc_ui_test::chart_row(1, "MotorCurrent", "A");
    EXPECT_EQ(opc_ui::views::chart::series_label(row), "MotorCurrent");
    row.owner = "Pump P-101";
    EXPECT_EQ(opc_ui::views::chart::series_label(row), "Pump P-101 MotorCurrent");
}

}  // namespace
