// The command palette: ranking as a table of queries, then keys, pointer and layout through harness
// frames.
#include "widget_support.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/palette.hpp>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
using widgets::palette::Palette;
using widgets::palette::PaletteItem;
namespace palette = tessel_ui::widgets::palette;
namespace theme = tessel_ui::theme;
using widget_test::painted;

// The tests name rows by their position in this list, such as 2 for "Boiler pump" and 4 for
// "Boiler house", and equal scores fall back to this order. Inserting or reordering an entry
// changes the expected indices and the order of sections.
std::vector<PaletteItem> project_items() {
    std::vector<PaletteItem> items{
        {"Actions", std::string(icons::plug), "Connect", "Modbus TCP", "Ctrl+N"},      // 0
        {"Actions", std::string(icons::refresh_cw), "Reconnect all", "", ""},          // 1
        {"Devices", std::string(icons::cpu), "Boiler pump", "Boiler house", ""},       // 2
        {"Registers", std::string(icons::hash), "40001", "pump speed", ""},            // 3
        {"Connections", std::string(icons::server), "Boiler house", "Modbus", ""},     // 4
        {"Problems", std::string(icons::alert_triangle), "Pump offline", "Boiler house", ""},  // 5
        {"Actions", std::string(icons::binary), "Open decoder", "", ""},               // 6
    };
    // "Open decoder" belongs to "Actions", which is an idle section, so this flag alone keeps it
    // out of the idle list. The query "decoder" still finds it.
    items[6].hide_when_idle = true;
    items[3].mono = true;
    return items;
}

Palette configured() {
    Palette p;
    p.hint = "Devices, registers, nodes, topics, tags, actions";
    // This picks which sections show without a query, not their order: "Problems" is named before
    // "Connections" here, yet the idle list shows "Connections" first because item 4 precedes item
    // 5.
    p.idle_sections = {"Actions", "Problems", "Connections"};
    p.inline_sections = {"Actions"};
    p.empty_text = "Nothing matches \xE2\x80\x9C{}\xE2\x80\x9D in this project.";
    p.items = project_items();
    return p;
}

// --- Ranking --------------------------------------------------------------------------------

struct RankCase {
    const char* name;
    const char* query;
    std::vector<std::pair<std::string, int>> rows;  // title, score, in display order
    std::vector<std::string> sections;
};

// In these cases a row scores 3 when its title starts with the query, 2 when the title holds it
// further in, and 1 when the detail is needed. For "pump" that gives "Pump offline" 3, "Boiler
// pump" 2 and "40001" 1. Sections follow their best row, and ties keep item order: for "boiler
// house", Devices (item 2) comes before Problems (item 5), both at 1. Idle rows all carry 3.
const RankCase rank_cases[] = {
    {"title_start_then_title_then_detail",
     "pump",
     {{"Pump offline", 3}, {"Boiler pump", 2}, {"40001", 1}},
     {"Problems", "Devices", "Registers"}},
    {"trimmed_and_lower_cased", "  PUMP \t", {{"Pump offline", 3}, {"Boiler pump", 2}, {"40001", 1}}, {"Problems", "Devices", "Registers"}},
    {"two_words_anywhere_in_the_text",
     "boiler house",
     {{"Boiler house", 3}, {"Boiler pump", 1}, {"Pump offline", 1}},
     {"Connections", "Devices", "Problems"}},
    {"one_word_from_the_title_one_from_the_detail", "modbus boiler", {{"Boiler house", 1}}, {"Connections"}},
    {"both_words_must_occur", "pump tcp", {}, {}},
    {"idle_lists_the_idle_sections_in_item_order",
     "",
     {{"Connect", 3}, {"Reconnect all", 3}, {"Boiler house", 3}, {"Pump offline", 3}},
     {"Actions", "Connections", "Problems"}},
    {"blank_is_idle", "   ", {{"Connect", 3}, {"Reconnect all", 3}, {"Boiler house", 3}, {"Pump offline", 3}}, {"Actions", "Connections", "Problems"}},
    {"hidden_when_idle_is_found_by_a_query", "decoder", {{"Open decoder", 2}}, {"Actions"}},
    {"nothing_matches", "zzz", {}, {}},
};

class Ranking : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranking, RowsAndSectionsInRankOrder) {
    Palette p = configured();
    p.query = GetParam().query;
    palette::rank(p);
    std::vector<std::pair<std::string, int>> rows;
    // A result holds an index into `items`, not a copy of the item, so the title has to be looked
    // up there.
    for (const auto& r : p.results) rows.emplace_back(p.items[r.item].title, r.score);
    EXPECT_EQ(rows, GetParam().rows);
    std::vector<std::string> sections;
    for (const auto& s : p.sections) sections.emplace_back(s.section);
    EXPECT_EQ(sections, GetParam().sections);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Queries, Ranking, ::testing::ValuesIn(rank_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nine titles contain "temp" (score 2), item 9 starts with it (3) and item 10 has it in the detail
// (1). Tags therefore shows 9 and then 0 to 4, dropping 5 to 8, and Devices adds 10. With two rows
// per section, 9, 0 and 10 remain.
TEST(PaletteRanking, AtMostSixRowsPerSectionByScoreThenItemOrder) {
    Palette p = configured();
    p.items.clear();
    for (int i = 0; i < 9; ++i) p.items.emplace_back("Tags", std::string(icons::tag), "line " + std::to_string(i) + " temp", "", "");
    p.items.emplace_back("Tags", std::string(icons::tag), "temp of line 9", "", "");  // 9: title starts with it
    p.items.emplace_back("Devices", std::string(icons::cpu), "Boiler", "temp sensor", "");  // 10: detail only
    p.query = "temp";
    palette::rank(p);
    std::vector<std::size_t> rows;
    for (const auto& r : p.results) rows.push_back(r.item);
    EXPECT_EQ(rows, (std::vector<std::size_t>{9, 0, 1, 2, 3, 4, 10}));
    p.per_section = 2;
    palette::rank(p);
    EXPECT_EQ(p.results.size(), 3u);
}

TEST(PaletteRanking, ItemsLowerCaseTheirTitleAndDetail) {
    // The escapes spell "Étuve ÉST" in UTF-8. Lengths are in bytes: each É takes two, so nine
    // characters give a `title_len` of 11. That is where the title ends within `search`, before
    // the space and the lowered detail. The title itself keeps its capitals for display.
    const PaletteItem item("Devices", std::string(icons::cpu), "\xC3\x89tuve \xC3\x89ST", "ZONE A", "");
    EXPECT_EQ(item.search, "\xC3\xA9tuve \xC3\xA9st zone a");
    EXPECT_EQ(item.title_len, 11u);
    EXPECT_EQ(item.title, "\xC3\x89tuve \xC3\x89ST");
    EXPECT_FALSE(item.marker);
    EXPECT_FALSE(item.dot);
    EXPECT_FALSE(item.mono || item.hide_when_idle);
}

// --- The modal layer through frames -------------------------------------------------------

class PaletteFrames : public widget_test::SharedHarness {
protected:
    void SetUp() override {
        // A frame without the palette takes the test before's layer down; the pointer rests at a
        // valid place so that its first move counts as movement.
        h.move_mouse({4, 796});
        h.frame_raw([](Context&) {
            if (!GImGui->OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, false);
            ImGui::ClearActiveID();
        });
        p = configured();
        p.open_with(project_items());
        // Two frames pass before a test starts, so that it finds the panel laid out and the query
        // field already being edited.
        run();
        run();
    }
    // One frame; what `show` returned. `after` runs in the frame after the palette.
    std::optional<std::size_t> run(const std::function<void()>& after = {}) {
        std::optional<std::size_t> chosen;
        h.frame_raw([&](Context& ctx) {
            chosen = palette::show(ctx, p);
            if (after) after();
        });
        return chosen;
    }
    // `selected` counts rows in `results`, and the row then leads to the item. With no rows `at`
    // throws, so a test that expects a selection fails there instead of reading past the end.
    std::string selected_title() const { return p.items[p.results.at(p.selected).item].title; }
    // Dear ImGui keeps a single editing state for the active text field, so this is the query's
    // cursor as long as the query has the focus.
    int text_cursor() const { return GImGui->InputTextState.Stb.cursor; }

    Harness& h = *shared;
    Palette p;
};

TEST_F(PaletteFrames, ThePanelHangs72PointsBelowTheTopAndFocusesItsQuery) {
    const Rect query = h.rect("tessel-ui-palette-query-row");
    // The panel is 640 wide and centred in 1280, so it starts at x 320. The row lies one point
    // inside it on each side, which gives 638 wide from x 321, and y 73 under a top edge at 72.
    EXPECT_FLOAT_EQ(query.width(), 638);
    EXPECT_FLOAT_EQ(query.min.x, (1280 - 640) / 2 + 1);
    EXPECT_FLOAT_EQ(query.min.y, 72 + 1);
    EXPECT_FLOAT_EQ(query.height(), 46);
    EXPECT_TRUE(h.item("tessel-ui-palette-query")->has_focus) << "the query field is being edited";
    EXPECT_FALSE(p.focus_pending);
    // The idle list: the first header 4 points down, 27.95 high, then 32-point rows inset 6.
    const Rect first = h.rect("Connect");
    EXPECT_FLOAT_EQ(first.min.y, query.max.y + 6 + 4 + 27.95f);
    EXPECT_FLOAT_EQ(first.height(), 32);
    EXPECT_FLOAT_EQ(first.min.x, query.min.x + 6);
    EXPECT_FLOAT_EQ(first.width(), 638 - 12);
    // The 32 is the "Reconnect all" row between the two: 188.95 + 32 + 8 + 27.95 puts "Boiler
    // house" at 256.9.
    EXPECT_FLOAT_EQ(h.rect("Boiler house").min.y, first.max.y + 32 + 8 + 27.95f) << "a later header has 8 before it";
    EXPECT_TRUE(painted(h, theme::DARK.selection)) << "the first row is selected";
}

TEST_F(PaletteFrames, APageDrawnBeforeItKnowsAModalIsUp) {
    bool seen_by_page = false;
    // The page reads `modal_up` before the palette is shown in the same frame, so its answer can
    // only come from the frame before. That is why it still sees a modal one frame after the
    // Escape and stops seeing it in the next.
    const auto page_then_palette = [&] {
        h.frame_raw([&](Context& ctx) {
            seen_by_page = ctx.modal_up();
            palette::show(ctx, p);
        });
    };
    page_then_palette();
    EXPECT_TRUE(seen_by_page);
    h.press_key(Key::Escape);
    page_then_palette();
    ASSERT_FALSE(p.open);
    page_then_palette();
    EXPECT_TRUE(seen_by_page) << "drawn in the last frame";
    page_then_palette();
    EXPECT_FALSE(seen_by_page);
}

TEST_F(PaletteFrames, OpeningWithAQueryContinuesItsText) {
    p.open_with(project_items(), "pump");
    run();
    run();
    EXPECT_EQ(p.results.size(), 3u);
    // Four is the length of "pump". Had the text been selected, as fields often do on focus, the
    // typing below would have replaced it instead of giving "pump off".
    EXPECT_EQ(text_cursor(), 4) << "the cursor at the end, nothing selected";
    EXPECT_EQ(GImGui->InputTextState.Stb.select_start, GImGui->InputTextState.Stb.select_end);
    h.type_text(" off");
    run();
    run();
    EXPECT_EQ(p.query, "pump off");
}

TEST_F(PaletteFrames, ArrowsWrapAroundAndTypingResetsTheSelection) {
    ASSERT_EQ(p.results.size(), 4u);
    h.press_key(Key::Up);
    run();
    EXPECT_EQ(selected_title(), "Pump offline") << "up from the first row: the last";
    h.press_key(Key::Down);
    run();
    EXPECT_EQ(selected_title(), "Connect") << "down from the last: the first";
    // Ctrl+J steps down like the Down arrow, here from row 0 to row 1.
    h.press_key(Key::J, mods::ctrl);
    run();
    EXPECT_EQ(selected_title(), "Reconnect all");
    h.press_key(Key::End);
    run();
    EXPECT_EQ(p.selected, 3u);
    // The selection is on row 3 when the letter arrives, so ending at 0 shows that a changed query
    // resets it rather than keeping or clamping the old row.
    h.type_text("b");
    run();
    run();
    EXPECT_EQ(p.query, "b");
    EXPECT_EQ(p.selected, 0u);
}

TEST_F(PaletteFrames, HomeAndEndMoveTheSelectionNotTheTextCursor) {
    h.type_text("boiler");
    run();
    run();
    ASSERT_EQ(text_cursor(), 6);
    h.press_key(Key::End);
    run();
    EXPECT_EQ(p.selected, p.results.size() - 1);
    EXPECT_EQ(text_cursor(), 6);
    // Home is the telling key for the cursor: typing left it at the end, where End would not have
    // moved it, while a Home that reached the field would put it at 0.
    h.press_key(Key::Home);
    run();
    EXPECT_EQ(p.selected, 0u);
    EXPECT_EQ(text_cursor(), 6);
    h.press_key(Key::Left);
    run();
    EXPECT_EQ(text_cursor(), 5) << "other keys still edit";
}

TEST_F(PaletteFrames, EnterChoosesTheSelectedItemAndCloses) {
    h.type_text("pump");
    run();
    run();
    h.press_key(Key::Down);
    run();
    h.press_key(Key::Enter);
    const auto chosen = run();
    ASSERT_TRUE(chosen);
    // `show` returns an index into `items`, not a row number: "pump" lists items 5, 2 and 3, so
    // row 1 is item 2.
    EXPECT_EQ(*chosen, 2u) << "the second row: Boiler pump";
    EXPECT_FALSE(p.open);
    EXPECT_EQ(p.query, "pump") << "the query stays until the next opening";
    run();
    EXPECT_FALSE(GImGui->OpenPopupStack.Size > 0) << "the modal layer is gone";
}

// Fast typing on a slow frame, or a paste and Enter: the last characters and the key reach the
// same frame. The choice is made from the query with them, its first row.
TEST_F(PaletteFrames, EnterWithTheLastCharactersChoosesTheFirstRowOfTheWholeQuery) {
    // Moves off row 0 first, so that a stale selection would show. Row 1 of the old list is
    // "Reconnect all" and row 1 for "boiler" is "Boiler house"; the right answer, "Boiler pump",
    // needs both the new ranking and the reset to row 0.
    h.press_key(Key::Down);
    run();
    ASSERT_EQ(selected_title(), "Reconnect all");
    h.type_text("boiler");
    h.press_key(Key::Enter);
    const auto chosen = run();
    EXPECT_EQ(p.query, "boiler");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(p.items.at(*chosen).title, "Boiler pump") << "the first row for \"boiler\"";
    EXPECT_FALSE(p.open);
}

TEST_F(PaletteFrames, EscapeAndABackdropClickClose) {
    h.press_key(Key::Escape);
    EXPECT_FALSE(run());
    EXPECT_FALSE(p.open);
    p.open_with(project_items());
    run();
    run();
    ASSERT_TRUE(p.open);
    // A point left of the panel, which starts at x 320. Move, press and release get a frame each,
    // so that they arrive as separate steps of a click.
    h.move_mouse({40, 600});
    run();
    h.mouse_down();
    run();
    h.mouse_up();
    EXPECT_FALSE(run());
    EXPECT_FALSE(p.open);
}

TEST_F(PaletteFrames, EscapeFirstClosesAPopupOpenOverThePalette) {
    const ImGuiID menu = ImHashStr("a-menu-over-the-palette");
    bool open_menu = true;
    bool menu_drawn = false;
    auto menu_frame = [&] {
        // Opened once, and after the palette in the frame, so that it stacks above the palette's
        // layer. Opening it in each frame would bring it back after the Escape and hide the
        // result.
        if (open_menu) ImGui::OpenPopupEx(menu, ImGuiPopupFlags_None);
        open_menu = false;
        menu_drawn = ImGui::BeginPopupEx(menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar);
        if (menu_drawn) {
            ImGui::TextUnformatted("Copy");
            ImGui::EndPopup();
        }
    };
    run(menu_frame);
    run(menu_frame);
    ASSERT_TRUE(menu_drawn);
    h.press_key(Key::Escape);
    run(menu_frame);
    run(menu_frame);
    EXPECT_FALSE(menu_drawn) << "the menu took the Escape";
    EXPECT_TRUE(p.open);
    h.press_key(Key::Escape);
    run(menu_frame);
    EXPECT_FALSE(p.open);
}

TEST_F(PaletteFrames, PointingSelectsAndClickingChooses) {
    const Rect row = h.rect("Boiler house");
    // The pointer goes to another row first, so that it is seen moving when it reaches "Boiler
    // house". Selection follows movement, not a pointer that merely rests over a row.
    h.move_mouse(h.rect("Connect").centre());
    run();
    h.move_mouse(row.centre());
    run();
    EXPECT_EQ(selected_title(), "Boiler house") << "hovered while the pointer moved";
    h.mouse_down();
    run();
    h.mouse_up();
    const auto chosen = run();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, 4u);
    EXPECT_FALSE(p.open);
}

TEST_F(PaletteFrames, TheMatchIsDrawnInLinkUnlessLoweringChangedTheTitlesLength) {
    h.type_text("pump");
    run();
    run();
    EXPECT_TRUE(painted(h, theme::DARK.link));
    // The title starts with a two-byte "İ", so "pump" begins at byte 7 of the title but at byte 8
    // of the lowered text. A highlight taken from the lowered offset would start at "ump".
    p.open_with({PaletteItem("Devices", std::string(icons::cpu), "\xC4\xB0zmir pump", "", "")});
    run();
    run();
    h.type_text("pump");
    run();
    run();
    ASSERT_EQ(p.results.size(), 1u);
    EXPECT_FALSE(painted(h, theme::DARK.link)) << "\"İ\" lowers to three bytes: no highlight";
}

TEST_F(PaletteFrames, NothingMatchingShowsTheEmptyText) {
    h.type_text("zzz");
    run();
    run();
    EXPECT_TRUE(p.results.empty());
    const Rect empty = h.rect("tessel-ui-palette-empty");
    EXPECT_FLOAT_EQ(empty.height(), 65.4f);
    EXPECT_TRUE(painted(h, theme::DARK.text_muted));
    // Enter with no rows must leave the palette open, so that the query can still be corrected.
    h.press_key(Key::Enter);
    EXPECT_FALSE(run()) << "Enter on no rows chooses nothing";
    EXPECT_TRUE(p.open);
}

TEST_F(PaletteFrames, AListTallerThan420Scrolls) {
    std::vector<PaletteItem> many;
    // These are the configured idle sections, so the rows show without a query, and six in each is
    // the default limit, so none is dropped. The 18 rows alone need 576 points, more than the 420
    // the list may take.
    for (const char* section : {"Actions", "Problems", "Connections"})
        for (int i = 0; i < 6; ++i) many.emplace_back(section, std::string(icons::tag), std::string(section) + " " + std::to_string(i), "", "");
    p.open_with(std::move(many));
    run();
    run();
    ASSERT_EQ(p.results.size(), 18u);
    const Rect query = h.rect("tessel-ui-palette-query-row");
    ImGuiWindow* list = nullptr;
    // Dear ImGui builds a child window's name from its parent's name and an id, so the list is
    // found by a part of its name.
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).find("tessel-ui-palette-list") != std::string_view::npos) list = w;
    ASSERT_TRUE(list);
    EXPECT_FLOAT_EQ(list->Size.y, 420);
    EXPECT_FLOAT_EQ(list->Pos.y, query.max.y);
    // End selects the last row and scrolls it into view.
    h.press_key(Key::End);
    run();
    run();
    const Rect last = h.rect("Connections 5");
    EXPECT_LE(last.max.y, list->Pos.y + 420);
    EXPECT_GT(list->Scroll.y, 0);
}

}  // namespace
