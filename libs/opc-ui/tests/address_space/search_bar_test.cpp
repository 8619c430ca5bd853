// The server-search bar: its text and chip in each state of the walk, its narrow form, and the
// action its chip raises, drawn through the headless harness.
#include <opc_ui/address_space/address_space.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace address_space = opc_ui::address_space;
using opc_ui::live::SearchState;

// With `cached` 0 the row keeps a null node_index, so the "0 nodes" case also covers a connection
// that has no index yet. The visited count and the depth are set apart from the cached count,
// which lets a test tell which of them a text is built from.
opc_ui::live::ConnSnapshot search_row_with(std::size_t cached, SearchState state, std::int64_t visited = 0, std::int64_t depth = 0) {
    opc_ui::live::ConnSnapshot row;
    row.id = "plant";
    if (cached > 0) {
        auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
        // The ids differ in `i`, so the map ends up with exactly `cached` entries; the summaries
        // stay default-made because the bar is tested for their number.
        for (std::uint32_t i = 0; i < cached; ++i) index->nodes[opc_core::NodeId{2, i}];
        row.node_index = std::move(index);
    }
    row.search_state = state;
    row.search_visited = visited;
    row.search_depth = depth;
    return row;
}

// Returns null when the action holds the other alternative, so a non-null result also proves the
// kind of action. The pointer leads into `action` and is good only while that lives.
const std::string* searched_conn(const opc_ui::action::UiAction& action, bool stop) {
    if (stop) {
        const auto* a = std::get_if<opc_ui::action::StopSearch>(&action);
        return a ? &a->conn : nullptr;
    }
    const auto* a = std::get_if<opc_ui::action::SearchServer>(&action);
    return a ? &a->conn : nullptr;
}

TEST(PanelsSearchBar, TextChipAndActionPerState) {
    struct Case {
        opc_ui::live::ConnSnapshot row;
        const char* status;
        const char* chip;
        bool stop;
    };
    // The Running row has 3 cached nodes but 1,000 visited at depth 12, and its text must show the
    // latter two. The other rows count the cached nodes, with 12345 showing the thousands
    // separator.
    const Case cases[] = {
        {search_row_with(0, SearchState::None), "Searches the 0 nodes browsed so far", "Search the server", false},
        {search_row_with(12345, SearchState::None), "Searches the 12,345 nodes browsed so far", "Search the server", false},
        {search_row_with(3, SearchState::Running, 1000, 12), "Searched 1,000 nodes \u00b7 depth 12", "Stop", true},
        {search_row_with(12345, SearchState::Done), "Searches the 12,345 nodes browsed", "Search again", false},
        {search_row_with(7, SearchState::Truncated), "Searches the 7 nodes browsed (the server search stopped at its limit)",
         "Search again", false},
        {search_row_with(7, SearchState::StoppedByUser), "Searches the 7 nodes browsed (the server search was stopped)",
         "Search again", false},
        {search_row_with(7, SearchState::SessionLost), "Searches the 7 nodes browsed (the session ended the server search)",
         "Search again", false},
    };
    for (const Case& c : cases) {
        const address_space::SearchBarFace face = address_space::search_bar_face(c.row);
        EXPECT_EQ(face.status, c.status);
        EXPECT_EQ(face.chip, c.chip) << c.status;
        const std::string* conn = searched_conn(face.action, c.stop);
        // Ends the test before the dereference below if the chip raised the wrong kind of action.
        ASSERT_NE(conn, nullptr) << c.status;
        EXPECT_EQ(*conn, "plant");
    }
}

// In a strip 220 points wide the status text is cut with "…" before the chip and never runs under it;
// a click on the chip raises the start.
TEST(PanelsSearchBar, NarrowStripCutsTheTextBeforeTheChipAndTheChipStarts) {
    tessel_ui::testing::Harness h;
    const auto row = search_row_with(12345, SearchState::None);
    std::vector<opc_ui::action::UiAction> actions;
    const tessel_ui::Rect strip({0, 0}, {220, 30});
    // The same body serves the first frame and the click, so the chip is still at the place
    // measured when the click lands.
    const auto body = [&](tessel_ui::Ui& ui) {
        ui.child(strip, [&](tessel_ui::Ui& inner) { address_space::server_search_bar(inner, row, actions); });
    };
    h.frame(body);
    const auto chip = h.item("Search the server");
    ASSERT_TRUE(chip);
    // The chip ends 8 points inside the right edge: 220 - 8 = 212.
    EXPECT_NEAR(chip->rect.max.x, 212, 0.01);
    EXPECT_NEAR(chip->rect.height(), 24, 0.01);
    const std::string status = h.text_in(tessel_ui::Rect({0, 0}, {chip->rect.min.x, 30}));
    EXPECT_TRUE(status.starts_with("Searches")) << status;
    // The uncut text for this row ends in "so far", so a closing "…" proves that it was shortened.
    EXPECT_TRUE(status.ends_with("\u2026")) << status;
    // The text ends 8 points before the chip at the latest (12 in from the left, cut 20 short of it).
    EXPECT_EQ(h.text_in(tessel_ui::Rect({chip->rect.min.x - 8, 0}, {220, 30})), "Searchtheserver");

    // Drawing the bar must not raise an action by itself; the one counted below then comes from
    // the click.
    EXPECT_TRUE(actions.empty());
    h.click(chip->rect.centre(), body);
    ASSERT_EQ(actions.size(), 1u);
    const std::string* conn = searched_conn(actions[0], false);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(*conn, "plant");
}

}  // namespace
