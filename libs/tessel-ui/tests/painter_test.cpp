// What the painter puts into the draw list: converted colours, opacity, clipping and shadows.
#include "widget_support.hpp"

#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <functional>
#include <set>

namespace {

using tessel_ui::Colour;
using tessel_ui::Painter;
using tessel_ui::Rect;
using tessel_ui::testing::Harness;
namespace theme = tessel_ui::theme;

class PainterTest : public widget_test::SharedHarness {
protected:
    // Vertices the painting added to the foreground list, in one frame.
    std::vector<ImDrawVert> paint(const std::function<void(const Painter&)>& body) {
        std::vector<ImDrawVert> out;
        shared->frame([&](tessel_ui::Ui& ui) {
            out.clear();  // a frame laid out again shows only its last pass
            ImDrawList* list = ImGui::GetForegroundDrawList();
            const int before = list->VtxBuffer.Size;
            body(ui.foreground_painter());
            for (int i = before; i < list->VtxBuffer.Size; ++i) out.push_back(list->VtxBuffer[i]);
        });
        return out;
    }
};

TEST_F(PainterTest, ColoursGoInStraightAndOpacityFadesAllFourChannels) {
    const auto opaque = paint([](const Painter& p) { p.rect_filled(Rect({10, 10}, {50, 50}), 0, theme::DARK.accent); });
    ASSERT_FALSE(opaque.empty());
    for (const ImDrawVert& v : opaque) {
        if (v.col >> 24 == 255) {
            EXPECT_EQ(v.col, theme::DARK.accent.to_imgui());
        }
    }
    const auto faded = paint([](const Painter& p) {
        p.with_opacity(0.5f).rect_filled(Rect({10, 10}, {50, 50}), 0, theme::DARK.accent);
    });
    std::set<ImU32> colours;
    for (const ImDrawVert& v : faded) colours.insert(v.col);
    EXPECT_TRUE(colours.count(theme::DARK.accent.multiply(0.5f).to_imgui()));
    EXPECT_FALSE(colours.count(theme::DARK.accent.to_imgui()));
    // Opacities multiply; a transparent colour adds nothing.
    EXPECT_TRUE(paint([](const Painter& p) {
                    p.with_opacity(0.5f).with_opacity(0).rect_filled(Rect({0, 0}, {9, 9}), 0, theme::DARK.text);
                    p.rect_filled(Rect({0, 0}, {9, 9}), 3, tessel_ui::transparent);
                }).empty());
}

TEST_F(PainterTest, ShadowFadesOutwardAndStaysInItsBand) {
    const tessel_ui::Shadow shadow = theme::DARK.shadow;  // #00000080, offset (0, 12), blur 48
    const Rect rect({300, 200}, {500, 300});
    const auto verts = paint([&](const Painter& p) { p.shadow(rect, 8, shadow); });
    ASSERT_FALSE(verts.empty());
    const Rect band = rect.translate({0, 12}).expand(24 + 0.01f);
    int inner = 0, outer = 0;
    for (const ImDrawVert& v : verts) {
        EXPECT_TRUE(band.contains(v.pos)) << v.pos.x << "," << v.pos.y;
        EXPECT_EQ(v.col & 0x00ffffffu, 0u) << "black, as the table says";
        const unsigned alpha = v.col >> 24;
        EXPECT_LE(alpha, 128u);
        inner += alpha == 128;
        outer += alpha == 0;
    }
    EXPECT_GT(inner, 0);
    EXPECT_GT(outer, 0);
}

TEST_F(PainterTest, ClipOfAChildPainterNarrowsTheParents) {
    Rect clip, disjoint;
    const auto verts = paint([&](const Painter& p) {
        const Painter child = p.with_clip(Rect({0, 0}, {100, 100})).with_clip(Rect({50, 50}, {300, 300}));
        clip = child.clip_rect();
        disjoint = child.with_clip(Rect({500, 500}, {600, 600})).clip_rect();
        child.rect_filled(Rect({0, 0}, {200, 200}), 0, theme::DARK.text);
    });
    EXPECT_EQ(clip, Rect({50, 50}, {100, 100}));
    EXPECT_TRUE(disjoint.empty());
    // The primitive is drawn under the narrowed clip rectangle.
    const ImDrawList* fg = shared->draw_data()->CmdLists[shared->draw_data()->CmdListsCount - 1];
    bool clipped = false;
    for (const ImDrawCmd& cmd : fg->CmdBuffer)
        clipped |= cmd.ClipRect.x == 50 && cmd.ClipRect.y == 50 && cmd.ClipRect.z == 100 && cmd.ClipRect.w == 100;
    EXPECT_TRUE(clipped);
    EXPECT_FALSE(verts.empty());
}

TEST_F(PainterTest, PixelCentresAtOneAndTwoPixelsPerPoint) {
    shared->frame([](tessel_ui::Ui& ui) {
        const Painter p = ui.painter();
        EXPECT_FLOAT_EQ(p.round_to_pixel_centre(10.2f), 10.5f);
        EXPECT_FLOAT_EQ(p.round_to_pixel_centre(10.9f), 10.5f);
    });
    Harness hidpi({.display = {400, 300}, .pixels_per_point = 2});
    hidpi.frame([](tessel_ui::Ui& ui) { EXPECT_FLOAT_EQ(ui.painter().round_to_pixel_centre(10.2f), 10.25f); });
}

TEST_F(PainterTest, RectanglesSnapToWholePixelsAndHairlinesKeepTheirPlace) {
    struct Case {
        float pixels_per_point;
        Rect in, out;
    };
    const Case cases[] = {
        {1, Rect({10.5f, 20.5f}, {40.5f, 50.5f}), Rect({11, 21}, {41, 51})},
        {1, Rect({10.2f, 19.7f}, {40, 50.4f}), Rect({10, 20}, {40, 50})},
        {2, Rect({10.2f, 20.3f}, {40.6f, 50.9f}), Rect({10, 20.5f}, {40.5f, 51})},
        {1, Rect({10, 30.1f}, {40, 30.4f}), Rect({10, 30.1f}, {40, 30.4f})},  // under a pixel: kept
    };
    for (const Case& c : cases) {
        Harness h({.display = {200, 100}, .pixels_per_point = c.pixels_per_point, .warm_fonts = false});
        h.frame([&](tessel_ui::Ui& ui) {
            const Rect r = ui.painter().snap_to_pixels(c.in);
            EXPECT_FLOAT_EQ(r.min.x, c.out.min.x);
            EXPECT_FLOAT_EQ(r.min.y, c.out.min.y);
            EXPECT_FLOAT_EQ(r.max.x, c.out.max.x);
            EXPECT_FLOAT_EQ(r.max.y, c.out.max.y);
        });
    }
}

TEST_F(PainterTest, AGlyphIsCentredByItsOwnBounds) {
    ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    const auto verts = paint([](const Painter& p) { p.glyph({200, 200}, 16, "\xee\x81\xac", theme::DARK.text); });
    ASSERT_EQ(verts.size(), 4u);  // one textured quad
    for (const ImDrawVert& v : verts) {
        min = {std::min(min.x, v.pos.x), std::min(min.y, v.pos.y)};
        max = {std::max(max.x, v.pos.x), std::max(max.y, v.pos.y)};
    }
    // ImGui puts glyph quads on whole points, so the centre is within a point.
    EXPECT_NEAR((min.x + max.x) / 2, 200, 1);
    EXPECT_NEAR((min.y + max.y) / 2, 200, 1);
}

}  // namespace
