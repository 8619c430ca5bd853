// The fusion grids drawn in the headless harness: only the rows in view cost anything, clicks come
// back as replies, and the actions menu reports the entry chosen.
#include "fusion/grid_rows.hpp"

#include <tessel_ui/memory.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::fusion::tags;
using tessel_ui::testing::Harness;

std::vector<TagValueRow> tag_list(std::size_t n) {
    std::vector<TagValueRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        TagValueRow& r = rows[i];
        Reading reading;
        reading.value = double(i) * 1.5;
        reading.read_at = 1'000'000;
        r.reading = reading;
        r.id = "t" + std::to_string(i);
        r.label = "line1.pump" + std::to_string(i) + ".speed";
        r.eu = "rpm";
        r.connection = "Pump house";
        r.address = "40001";
        r.protocol = "Modbus";
        r.colour = 0xff3f8f46;
        r.has_source = i % 2 == 0;
    }
    return rows;
}

class FusionGrid : public ::testing::Test {
protected:
    tessel_ui::widgets::GridOutput tags(const std::vector<TagValueRow>& rows, std::optional<ImVec2> click = {},
                                        int button = 0) {
        tessel_ui::widgets::GridOutput out;
        auto body = [&](tessel_ui::Ui& ui) {
            RowsInput in;
            in.grid_id = tessel_ui::Id(ui.make_id("fusion-tags"));
            in.scroll_id = in.grid_id.with("scroll");
            in.columns = columns;
            in.selected = selected;
            in.pending_menu = std::exchange(pending, std::nullopt);
            out = tag_rows(ui, in, rows, 1'004'000, chosen);
        };
        if (click)
            h.click(*click, body, button);
        else
            h.frame(body);
        return out;
    }
    std::size_t vertices() const {
        std::size_t n = 0;
        const ImDrawData* d = h.draw_data();
        for (int i = 0; d && i < d->CmdListsCount; ++i) n += std::size_t(d->CmdLists[i]->VtxBuffer.Size);
        return n;
    }

    Harness h;  // 1280 × 800
    const std::vector<tessel_ui::widgets::GridColumn> columns = tag_columns();
    std::optional<std::size_t> selected;
    std::optional<std::string> pending;
    std::vector<AppAction> chosen;
};

TEST_F(FusionGrid, OnlyTheRowsInViewAreDrawn) {
    tags(tag_list(40));
    tags(tag_list(40));
    const std::size_t screenful = vertices();
    tags(tag_list(10'000));
    tags(tag_list(10'000));
    EXPECT_LT(vertices(), screenful * 11 / 10) << "10,000 rows cost what a screenful costs";
    tags({});
    tags({});
    EXPECT_LT(vertices(), screenful / 4) << "an empty list draws only the header";
}

TEST_F(FusionGrid, ClicksComeBackAsRowReplies) {
    const auto rows = tag_list(20);
    tags(rows);
    // The header is 30 points high, rows 24: row 2 spans 78 to 102.
    const ImVec2 row2{400, 30 + 2 * 24 + 12};
    EXPECT_EQ(tags(rows, row2).clicked, 2u);
    EXPECT_EQ(tags(rows, row2, 1).secondary_clicked, 2u);
    EXPECT_FALSE(tags(rows, ImVec2{400, 30 + 25 * 24 + 12}).clicked) << "below the last row";
}

TEST_F(FusionGrid, ThePendingMenuOpensWithTheRowsEntries) {
    const auto rows = tag_list(4);
    tags(rows);
    pending = "t:t1";  // no source: no "Open at source"
    for (int i = 0; i < 3; ++i) tags(rows);
    ASSERT_TRUE(h.item("Write…"));
    EXPECT_FALSE(h.item("Open at source"));
    EXPECT_TRUE(h.item("line1.pump1.speed")) << "the caption";
    tags(rows, h.rect("Copy address").centre());
    ASSERT_EQ(chosen.size(), 1u);
    const auto& toast = std::get<frame::act::Toast>(chosen[0].value);
    EXPECT_EQ(toast.title, "Address copied");
    EXPECT_EQ(toast.body, "40001");
    EXPECT_EQ(toast.kind, halvex::Tone::None);
    EXPECT_STREQ(ImGui::GetClipboardText(), "40001");
    for (int i = 0; i < 2; ++i) tags(rows);
    EXPECT_FALSE(h.item("Write…")) << "closed by the choice";

    pending = "t:t2";
    for (int i = 0; i < 3; ++i) tags(rows);
    ASSERT_TRUE(h.item("Open at source"));
    tags(rows, h.rect("Delete…").centre());
    EXPECT_EQ(std::get<frame::act::ConfirmDeleteTag>(chosen.back().value).tag, "t2");
}

TEST_F(FusionGrid, TheMoreActionsButtonOpensTheMenu) {
    const auto rows = tag_list(4);
    tags(rows);
    // The actions column is the last 36 points of the 1090 the columns take.
    const float x = 1090 - 36 + 8 + 10;
    tags(rows, ImVec2{x, 30 + 24 + 12});
    for (int i = 0; i < 2; ++i) tags(rows);
    EXPECT_TRUE(h.item("Write…"));
    EXPECT_TRUE(h.item("line1.pump1.speed"));
}

TEST(FusionPairGrid, DrawsRowsAndOffersEditAndDelete) {
    Harness h;
    std::vector<PairCheck> rows(3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = "p" + std::to_string(i);
        rows[i].label = "Pump " + std::to_string(i);
        rows[i].delta = 12.5;
        rows[i].lag = 1500;
        rows[i].status = PairStatus::Mismatch;
        rows[i].source.reading = tag_state::NoValueYet{};
        rows[i].published.reading = tag_state::Offline{"down"};
        rows[i].source.colour = "not a colour";
    }
    const auto columns = pair_columns();
    std::optional<std::string> pending;
    std::vector<AppAction> chosen;
    auto frame = [&](std::optional<ImVec2> click = {}) {
        auto body = [&](tessel_ui::Ui& ui) {
            RowsInput in;
            in.grid_id = tessel_ui::Id(ui.make_id("fusion-pairs"));
            in.scroll_id = in.grid_id.with("scroll");
            in.columns = columns;
            in.pending_menu = std::exchange(pending, std::nullopt);
            pair_rows(ui, in, rows, chosen);
        };
        if (click)
            h.click(*click, body);
        else
            h.frame(body);
    };
    frame();
    pending = "p:p1";
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(h.item("Edit…"));
    EXPECT_FALSE(h.item("Write…"));
    frame(h.rect("Edit…").centre());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(std::get<frame::act::EditPair>(chosen[0].value).pair, "p1");
}

}  // namespace
