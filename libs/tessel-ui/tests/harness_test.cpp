// The harness draws as the application's renderer does: a draw list past 65,536 vertices goes on in
// commands with a vertex offset, and every index of every command lands on a vertex.
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tessel_ui::Colour;
using tessel_ui::Rect;
using tessel_ui::testing::Harness;

TEST(HarnessDrawLists, ABigListSplitsByVertexOffset) {
    Harness h;
    constexpr int rects = 30'000;  // four vertices each: 120,000 in one list
    h.frame([&](tessel_ui::Ui& ui) {
        const tessel_ui::Painter p = ui.painter();
        for (int i = 0; i < rects; ++i) {
            const float x = float(i % 600) * 2, y = float(i / 600) * 2;
            p.rect_filled(Rect({x, y}, {x + 1, y + 1}), 0, Colour::rgb(0x102030 + std::uint32_t(i % 7)));
        }
    });
    const ImDrawData* data = h.draw_data();
    ASSERT_NE(data, nullptr);
    const ImDrawList* big = nullptr;
    for (int i = 0; i < data->CmdListsCount; ++i)
        if (data->CmdLists[i]->VtxBuffer.Size > 65'536) big = data->CmdLists[i];
    ASSERT_NE(big, nullptr);
    EXPECT_GE(big->VtxBuffer.Size, rects * 4);
    bool offset_seen = false;
    unsigned highest = 0;
    for (const ImDrawCmd& cmd : big->CmdBuffer) {
        if (cmd.UserCallback) continue;
        offset_seen = offset_seen || cmd.VtxOffset > 0;
        for (unsigned k = 0; k < cmd.ElemCount; ++k) {
            const unsigned v = unsigned(big->IdxBuffer[int(cmd.IdxOffset + k)]) + cmd.VtxOffset;
            ASSERT_LT(v, unsigned(big->VtxBuffer.Size)) << "command at vertex offset " << cmd.VtxOffset;
            highest = std::max(highest, v);
        }
    }
    EXPECT_TRUE(offset_seen);
    // The last rectangle is reachable through the indices, at its place.
    EXPECT_EQ(highest, unsigned(big->VtxBuffer.Size) - 1);
    EXPECT_EQ(big->VtxBuffer[big->VtxBuffer.Size - 1].pos.y, float((rects - 1) / 600) * 2 + 1);
}

}  // namespace

namespace {

// A paragraph wrapped over two lines and, on one row beside each other, two texts of different
// sizes centred on it: the harness reads them line by line as a user does, where reading by x alone
// interleaves the lines.
TEST(HarnessText, ReadsWrappedAndMixedSizeTextLineByLine) {
    Harness h;
    h.frame([](tessel_ui::Ui& ui) {
        const tessel_ui::Painter painter = ui.painter();
        const tessel_ui::theme::Colours& c = ui.colours();
        const auto wrapped = ui.fonts().layout(
            tessel_ui::TextJob::simple("Imported one connection", tessel_ui::FontId::proportional(13), c.text, 90));
        painter.galley_in({10, 10}, *wrapped, c.text);
        const auto big = ui.fonts().layout(tessel_ui::TextJob::simple("Name", tessel_ui::FontId::proportional(13), c.text));
        const auto small =
            ui.fonts().layout(tessel_ui::TextJob::simple("saved", tessel_ui::FontId::proportional(11), c.text));
        painter.galley_in({10, 100 - big->size.y / 2}, *big, c.text);
        painter.galley_in({60, 100 - small->size.y / 2}, *small, c.text);
    });
    EXPECT_EQ(h.text_lines_in(Rect({0, 0}, {300, 60})), (std::vector<std::string>{"Importedone", "connection"}));
    EXPECT_NE(h.text_in(Rect({0, 0}, {300, 60})), "Importedoneconnection") << "one line by x mixes them";
    EXPECT_EQ(h.text_lines_in(Rect({0, 80}, {300, 120})), (std::vector<std::string>{"Namesaved"}));
    EXPECT_EQ(h.text_in(Rect({0, 80}, {300, 120})), "Namesaved");
    EXPECT_TRUE(h.text_lines_in(Rect({400, 400}, {500, 500})).empty());
}

}  // namespace

namespace {

// A click on an item by its id lands where the frame before the click drew it (it moved since the
// frame before that), on that item alone; an id that is not drawn clicks nothing.
TEST(HarnessClick, ClicksTheItemWhereItIsDrawnNow) {
    Harness h;
    float gap = 0;
    int keeps = 0, sends = 0;
    const auto body = [&](tessel_ui::Ui& ui) {
        keeps += tessel_ui::widgets::button(ui, {.label = "Keep"}).clicked;
        ui.add_space(gap);
        sends += tessel_ui::widgets::button(ui, {.label = "Send"}).clicked;
    };
    const auto frame = [&] { h.frame(body); };
    frame();
    gap = 300;
    EXPECT_FALSE(h.click_item("Missing", frame));
    EXPECT_EQ(keeps + sends, 0);
    ASSERT_TRUE(h.click_item("Send", frame));
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(keeps, 0);
    EXPECT_GT(h.rect("Send").min.y, 300) << "drawn below the gap";
}

}  // namespace
