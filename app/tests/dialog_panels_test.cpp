#include "frame_fixture.hpp"

#include "frame/dialogs/dialog_panels.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::FakeRegistry;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
using testing::Return;

TEST(ExportRow, CountsConnectionsWithThePluralRule) {
    EXPECT_EQ(exported_text(1), "Exported 1 connection.");
    EXPECT_EQ(exported_text(0), "Exported 0 connections.");
    EXPECT_EQ(exported_text(3), "Exported 3 connections.");
}

TEST(ExportRow, TheButtonDoesNothingWhileBusy) {
    Harness h({{600, 200}});
    bool clicked = false;
    bool busy = false;
    auto body = [&](Ui& ui) { export_row(ui, clicked, busy, std::nullopt); };
    h.frame(body);
    const auto button = h.rect("Export to file…").centre();
    h.move_mouse(button);
    h.frame(body);
    h.mouse_down();
    h.frame(body);
    h.mouse_up();
    h.frame(body);
    EXPECT_TRUE(clicked) << "set in the frame of the click";
    h.frame(body);
    EXPECT_FALSE(clicked) << "and cleared in the next one";
    busy = true;
    h.click(button, body);
    EXPECT_FALSE(clicked);
}

TEST(ImportSelectAll, SelectsTheImportableEntriesOrClearsAll) {
    const std::vector<ImportEntry> entries{{"a", {}}, {"b", "already exists"}, {"c", {}}};
    std::set<std::size_t> selection{0};
    EXPECT_FALSE(all_selected(entries, selection));
    toggle_select_all(entries, selection);
    EXPECT_EQ(selection, (std::set<std::size_t>{0, 2}));
    EXPECT_TRUE(all_selected(entries, selection));
    toggle_select_all(entries, selection);  // all were selected: cleared, picked ones too
    EXPECT_TRUE(selection.empty());

    const std::vector<ImportEntry> blocked{{"a", "bad"}, {"b", "bad"}};
    std::set<std::size_t> none;
    EXPECT_FALSE(all_selected(blocked, none)) << "nothing selectable is never all selected";
    Harness h({{400, 200}});
    auto body = [&](Ui& ui) { import_select_all(ui, blocked, none); };
    h.frame(body);
    ASSERT_TRUE(h.item("Select all"));
    h.click(h.rect("Select all").centre(), body);
    EXPECT_TRUE(none.empty()) << "disabled";

    std::set<std::size_t> picked{2};
    auto live = [&](Ui& ui) { import_select_all(ui, entries, picked); };
    h.frame(live);
    h.click(h.rect("Select all").centre(), live);
    EXPECT_EQ(picked, (std::set<std::size_t>{0, 2}));
}

}  // namespace

namespace {

// After an export the row says how many connections went where, the path written out beside it.
TEST(ExportRow, AfterAnExportTheCountAndThePathFollowTheButton) {
    Harness h({{600, 200}});
    bool clicked = false;
    const ExportOutcome outcome{3, "/home/u/connections.hvx.json", "~/connections.hvx.json"};
    h.frame([&](Ui& ui) { export_row(ui, clicked, false, outcome); });
    const tessel_ui::Rect button = h.rect("Export to file…");
    const auto lines = h.text_lines_in(tessel_ui::Rect({button.max.x, button.min.y}, {600, button.max.y}));
    EXPECT_EQ(lines, (std::vector<std::string>{"Exported3connections.~/connections.hvx.json"}));
}

}  // namespace
