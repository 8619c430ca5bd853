// Views taller than the window, or far below its fold: what the window does not show is neither
// laid out nor painted. A frame's layouts are read from the font cache after two equal frames (it
// then holds exactly the texts one frame asked for), its painting from the draw data.
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/visible_rows.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
namespace hexview = tessel_ui::widgets::hexview;

struct FrameCost {
    std::size_t layouts = 0;
    int vertices = 0;
};

FrameCost cost_of(Harness& h, const std::function<void(Ui&)>& body) {
    h.frame(body);
    h.frame(body);
    return {h.ctx().fonts().cached_layouts(), h.draw_data()->TotalVtxCount};
}

// Bytes without a repeating row, so that every row is a layout of its own.
std::vector<std::uint8_t> bytes_of(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::mt19937 random(3);
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    return bytes;
}

// 64 KiB: 4,096 rows of the normal form, some 2,700 of the compact one at the harness's width.
const std::vector<std::uint8_t> payload = bytes_of(64 * 1024);
hexview::HexField field(std::string_view name, hexview::ByteRange range, std::uint8_t colour_class) {
    hexview::HexField f;
    f.name = name;
    f.range = range;
    f.colour_class = colour_class;
    return f;
}

const hexview::HexFieldList fields({field("Fixed Header", {0, 2}, 1), field("Payload", {2, 64 * 1024}, 2)});

struct Case {
    const char* name;
    bool compact;
    bool with_fields;
};

class BelowTheFold : public ::testing::TestWithParam<Case> {
protected:
    void show(Ui& ui) const {
        ui.set_spacing({0, 0});  // as the panels lay out their sections
        hexview::HexView view;
        view.id = Id::global("fold-hex");
        view.bytes = payload;
        view.compact = GetParam().compact;
        if (GetParam().with_fields) view.fields = &fields;
        hexview::show(ui, view);
    }
    Harness h;
};

TEST_P(BelowTheFold, AViewFarBelowTheFoldDrawsNothing) {
    const auto spacer = [](Ui& ui) { ui.add_space(20'000); };
    const FrameCost without = cost_of(h, spacer);
    const FrameCost with = cost_of(h, [&](Ui& ui) {
        spacer(ui);
        show(ui);
    });
    // The widget measures one glyph for its columns; no row of bytes is laid out or painted.
    EXPECT_LE(with.layouts, without.layouts + 1);
    EXPECT_EQ(with.vertices, without.vertices);
}

TEST_P(BelowTheFold, ATallViewLaysOutOnlyTheRowsInTheWindow) {
    // No height limit: the view is as tall as its rows, 20 and more times the window's height.
    const FrameCost cost = cost_of(h, [&](Ui& ui) { show(ui); });
    const std::size_t window_rows = 800 / 15 + 2;  // the compact rows are the shorter, about 15 points
    EXPECT_LE(cost.layouts, window_rows + 2);
    EXPECT_GT(cost.layouts, 20u);  // and it does draw the rows in view
}

TEST_P(BelowTheFold, InsideAScrollAreaOnlyTheRowsScrolledIntoViewAreLaidOut) {
    const auto body = [&](Ui& ui) {
        ui.child(Rect({0, 0}, {1280, 300}), [&](Ui& pane) {
            widgets::scroll_area(pane, "fold-scroll", [&](Ui& inner) {
                inner.add_space(40);
                show(inner);
            });
        });
    };
    const FrameCost cost = cost_of(h, body);
    EXPECT_LE(cost.layouts, 300 / 15 + 4);
    EXPECT_GT(cost.layouts, 5u);
}

INSTANTIATE_TEST_SUITE_P(HexView, BelowTheFold,
                         ::testing::Values(Case{"normal", false, false}, Case{"normal_fields", false, true},
                                           Case{"compact", true, false}, Case{"compact_fields", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list of 100,000 value rows: far below the fold nothing of it is laid out or painted, and
// at the top only the rows in the window are.
class RowsBelowTheFold : public ::testing::Test {
protected:
    RowsBelowTheFold() {
        for (int i = 0; i < 100'000; ++i) {
            keys.push_back("key-" + std::to_string(i));
            rows.push(24);
        }
    }
    void show(Ui& ui) const {
        ui.set_spacing({0, 0});
        widgets::visible_rows(ui, rows, [&](Ui& cell, std::size_t i) {
            widgets::value_row(cell, 0, keys[i], "1.5", cell.colours().text, std::nullopt);
        });
    }
    std::vector<std::string> keys;
    widgets::RowHeights rows;
    Harness h;
};

TEST_F(RowsBelowTheFold, AListFarBelowTheFoldDrawsNothing) {
    const auto spacer = [](Ui& ui) { ui.add_space(20'000); };
    const FrameCost without = cost_of(h, spacer);
    const FrameCost with = cost_of(h, [&](Ui& ui) {
        spacer(ui);
        show(ui);
    });
    EXPECT_EQ(with.layouts, without.layouts);
    EXPECT_EQ(with.vertices, without.vertices);
}

TEST_F(RowsBelowTheFold, AtTheTopOnlyTheRowsInTheWindowAreLaidOut) {
    const FrameCost cost = cost_of(h, [&](Ui& ui) { show(ui); });
    EXPECT_GE(cost.layouts, 800u / 24);
    EXPECT_LE(cost.layouts, 800u / 24 + 2);
}

}  // namespace
