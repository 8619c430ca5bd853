// The publishing grid's cells: requested and revised sampling and queue in the colour that tells
// whether the server changed them, names from the snapshot, the values of the last minute and the
// overflows.
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <gtest/gtest.h>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using publishing_views::CellColumn;
using publishing_views::CellText;
using publishing_views::PublishingRow;

// Rows are made as plain data and handed to cell_text one column at a time, and the returned text
// and tone are compared. The Cells helper supplies what a row does not hold: the publishing
// interval, the focused position and the items by handle. What the server granted counts only when
// the row's known flag is set, which is why the row builder derives that flag from whether a
// revised value was given.
PublishingRow cells_row(double requested, std::optional<double> revised, std::uint32_t queue = 1,
                        std::optional<std::uint32_t> revised_queue = std::nullopt) {
    PublishingRow r;
    r.client_handle = 17;
    r.requested_sampling_ms = requested;
    r.requested_queue_size = queue;
    // With no revised value the number below falls back to 0, so only this flag separates "not
    // answered" from a granted 0.
    r.revised_known = revised ? 1 : 0;
    r.revised_sampling_ms = revised.value_or(0);
    // Unless a test gives a revised queue, it equals the requested one, and a row with only its
    // sampling revised shows no queue revision.
    r.revised_queue_size = revised_queue.value_or(queue);
    return r;
}

struct Cells {
    publishing_views::ItemsByHandle items;
    // The interval is 1000 ms and position 0 has the focus. The third value is the address of this
    // object's own items, so items filled in later are seen, but a copy of Cells would still point
    // at the items of the object it was copied from.
    publishing_views::CellInputs in{1000, std::size_t{0}, &items};
    CellText operator()(CellColumn column, const PublishingRow& r, std::size_t position = 0) const {
        return publishing_views::cell_text(column, r, position, in);
    }
};

TEST(PublishingCells, SamplingAndQueueShowWhatWasAskedAndWhatTheServerGranted) {
    struct Case {
        PublishingRow row;
        CellColumn column;
        std::string text;
        publishing_views::CellTone tone;
    };
    // A sampling of -1 stands for the publishing interval and shows as 1000. Unanswered values
    // show a dash, not a 0. From 100 to 250 is a revision and gets the warning tone; 250.4 for a
    // requested 250 is less than half a millisecond away, reads as 250 and keeps the normal tone.
    // A granted 0 for a requested -1 also reads as 1000, with no warning. A value that is not a
    // number shows as 0. In the queue columns, 4 cut to 2 warns only in the revised one.
    const Case cases[] = {
        {cells_row(-1, std::nullopt), CellColumn::Sampling, "1000", publishing_views::CellTone::Muted},
        {cells_row(-1, std::nullopt), CellColumn::SamplingRevised, "—", publishing_views::CellTone::Muted},
        {cells_row(-1, std::nullopt), CellColumn::QueueRevised, "—", publishing_views::CellTone::Muted},
        {cells_row(100, 250), CellColumn::SamplingRevised, "250", publishing_views::CellTone::Warn},
        {cells_row(250, 250.4), CellColumn::SamplingRevised, "250", publishing_views::CellTone::Text},
        {cells_row(-1, 0), CellColumn::SamplingRevised, "1000", publishing_views::CellTone::Text},
        {cells_row(std::numeric_limits<double>::quiet_NaN(), 5), CellColumn::Sampling, "0", publishing_views::CellTone::Muted},
        {cells_row(100, 100, 4, 4), CellColumn::QueueRevised, "4", publishing_views::CellTone::Text},
        {cells_row(100, 100, 4, 2), CellColumn::QueueRevised, "2", publishing_views::CellTone::Warn},
        {cells_row(100, 100, 4, 2), CellColumn::Queue, "4", publishing_views::CellTone::Muted},
        {cells_row(100, 100), CellColumn::Filter, "StatusValue", publishing_views::CellTone::Muted},
    };
    const Cells cells;
    for (const Case& c : cases) {
        const CellText got = cells(c.column, c.row);
        // The column number and the requested sampling are printed because the loop's failures all
        // come from the same line.
        EXPECT_EQ(got.text, c.text) << int(c.column) << " " << c.row.requested_sampling_ms;
        EXPECT_EQ(got.tone, c.tone) << int(c.column) << " " << c.text;
    }
}

TEST(PublishingCells, NamesComeFromTheSnapshotByHandle) {
    opc_ui::items::ItemRow flow;
    flow.name = "Flow";
    flow.owner = "FT-101";
    opc_ui::items::ItemRow level;
    level.name = "Level";
    Cells cells;
    // The map holds pointers to the two local rows, so they have to live as long as the cells are
    // read.
    cells.items = {{4, &flow}, {5, &level}};
    PublishingRow r = cells_row(100, 100);
    r.client_handle = 4;
    // The owner is the second, muted part of the cell and brings its own leading space as the
    // separator.
    EXPECT_EQ(cells(CellColumn::Item, r), (CellText{"Flow", publishing_views::CellTone::Text, " FT-101", publishing_views::CellTone::Muted}));
    r.client_handle = 5;
    EXPECT_EQ(cells(CellColumn::Item, r).text, "Level");
    EXPECT_TRUE(cells(CellColumn::Item, r).second.empty());
    // Handle 17 is not in the map, so the cell falls back to a name made from the number.
    r.client_handle = 17;
    EXPECT_EQ(cells(CellColumn::Item, r).text, "Item 17") << "a handle the snapshot does not know yet";
}

TEST(PublishingCells, ValuesOverflowsAndTheFocusedHandle) {
    const Cells cells;
    PublishingRow r = cells_row(100, 100);
    EXPECT_EQ(cells(CellColumn::Values, r), (CellText{"—", publishing_views::CellTone::Muted, "", publishing_views::CellTone::Muted}));
    // The count is shown only once it is known; until then the cell is a dash, so that an unknown
    // count is not read as zero.
    r.values_known = 1;
    r.values_last_minute = 12345;
    EXPECT_EQ(cells(CellColumn::Values, r).text, "12,345");
    EXPECT_EQ(cells(CellColumn::Values, r).tone, publishing_views::CellTone::Text);
    // Overflows need no such flag: zero is shown as a muted 0, and a count above it turns to the
    // warning tone.
    EXPECT_EQ(cells(CellColumn::Overflow, r).text, "0");
    EXPECT_EQ(cells(CellColumn::Overflow, r).tone, publishing_views::CellTone::Muted);
    r.overflow_count = 1500;
    EXPECT_EQ(cells(CellColumn::Overflow, r).text, "1,500");
    EXPECT_EQ(cells(CellColumn::Overflow, r).tone, publishing_views::CellTone::Warn);
    // The same row is asked at two positions. Only position 0 matches the focused one, so the tone
    // follows the position while the text stays the same.
    EXPECT_EQ(cells(CellColumn::Handle, r, 0).tone, publishing_views::CellTone::Text);
    EXPECT_EQ(cells(CellColumn::Handle, r, 1).tone, publishing_views::CellTone::Muted);
    EXPECT_EQ(cells(CellColumn::Handle, r, 1).text, "17");
}

TEST(PublishingCells, NineColumnsWithTheItemTakingTheSpareWidth) {
    const auto columns = publishing_views::grid_columns();
    // The count is required before the columns are indexed below.
    ASSERT_EQ(columns.size(), 9u);
    EXPECT_EQ(columns[1].title, "item");
    EXPECT_TRUE(columns[1].flex);
    EXPECT_EQ(columns[2].unit, "req");
    EXPECT_EQ(columns[7].unit, "/min");
    // One flexible column takes all the spare width; a second one would share it, so every other
    // column is checked to be fixed.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i == 1) continue;
        EXPECT_FALSE(columns[i].flex) << columns[i].title;
    }
}

}  // namespace
