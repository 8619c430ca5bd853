/*
 * Checks the program's mark from its stored pixels to the vertices drawn on screen. The stored
 * bytes have straight alpha; they are premultiplied, loaded once as a texture and then stretched
 * over whatever rectangle the caller gives. The last test follows that whole path in the headless
 * harness, comparing the loaded texture with the premultiplied bytes and reading the quad back
 * from ImGui's draw data.
 */
#include "mark.hpp"

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>

namespace {

using tessel_ui::Rect;
using tessel_ui::testing::Harness;

TEST(Mark, StoredAs65536StraightBytes) {
    const auto pixels = halvex::mark_pixels();
    // 128 x 128 pixels of four bytes each.
    ASSERT_EQ(pixels.size(), 65536u);
    // Transparent corners, an opaque middle.
    EXPECT_EQ(pixels[3], 0);
    // Alpha of the pixel in row 64, column 64: (64 * 128 + 64) * 4 + 3 = 33'027.
    EXPECT_EQ(pixels[(64 * 128 + 64) * 4 + 3], 255);
}

TEST(Mark, PremultipliedPixelByPixel) {
    // Four pixels, one per case. At alpha 128, 200 becomes 200 * 128 / 255 = 100; alpha 0 clears
    // the colour, 255 keeps it, and alpha 1 turns 255 into 1.
    const std::uint8_t straight[] = {200, 100, 50, 128, 255, 10, 20, 0, 1, 2, 3, 255, 255, 255, 255, 1};
    const std::vector<std::uint8_t> got = halvex::premultiply_pixels(straight);
    const std::vector<std::uint8_t> want = {100, 50, 25, 128, 0, 0, 0, 0, 1, 2, 3, 255, 1, 1, 1, 1};
    EXPECT_EQ(got, want);
}

TEST(Mark, TextureLoadedOnceAndFillsTheRectangleExactly) {
    Harness h;
    auto body = [](tessel_ui::Ui& ui) {
        halvex::paint_mark(ui.painter(), Rect::from_min_size({10, 20}, {48, 24}));
        halvex::paint_mark(ui.painter(), Rect::from_min_size({100, 100}, {18, 18}));
    };
    // Three frames with two paints each make six uses of the mark, which must still share one
    // texture.
    h.frame(body);
    h.frame(body);
    h.frame(body);
    ASSERT_EQ(h.textures().size(), 1u) << "one texture for the life of the context";
    const tessel_ui::testing::LoadedTexture& t = h.textures().front();
    EXPECT_EQ(t.name, "halvex-mark");
    EXPECT_EQ(t.width, 128);
    EXPECT_EQ(t.height, 128);
    EXPECT_TRUE(t.options.linear);
    EXPECT_TRUE(t.options.clamp);
    EXPECT_FALSE(t.options.mipmaps);
    EXPECT_EQ(t.rgba, halvex::premultiply_pixels(halvex::mark_pixels()));

    // The 48 x 24 rectangle shows the whole picture squeezed to its shape, in white.
    const ImDrawData* data = h.draw_data();
    bool found = false;
    for (int l = 0; l < data->CmdListsCount && !found; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.TextureId != t.id) continue;
            // Indices count from the command's vertex offset, so the first index leads to the
            // first corner of the command's first quad.
            const ImDrawVert* v = &list->VtxBuffer[int(cmd.VtxOffset)] + list->IdxBuffer[int(cmd.IdxOffset)];
            ImVec2 min = v[0].pos, max = v[0].pos, uv_min = v[0].uv, uv_max = v[0].uv;
            // Takes the bounds over the four corners, so the test does not depend on their order.
            for (int k = 0; k < 4; ++k) {
                min = {std::min(min.x, v[k].pos.x), std::min(min.y, v[k].pos.y)};
                max = {std::max(max.x, v[k].pos.x), std::max(max.y, v[k].pos.y)};
                uv_min = {std::min(uv_min.x, v[k].uv.x), std::min(uv_min.y, v[k].uv.y)};
                uv_max = {std::max(uv_max.x, v[k].uv.x), std::max(uv_max.y, v[k].uv.y)};
                EXPECT_EQ(v[k].col, 0xffffffffu);
            }
            // Passes over a command that starts with the other rectangle, whose left edge is at
            // 100.
            if (min.x != 10) continue;
            found = true;
            EXPECT_FLOAT_EQ(min.y, 20);
            EXPECT_FLOAT_EQ(max.x, 58);
            EXPECT_FLOAT_EQ(max.y, 44);
            EXPECT_FLOAT_EQ(uv_min.x, 0);
            EXPECT_FLOAT_EQ(uv_min.y, 0);
            EXPECT_FLOAT_EQ(uv_max.x, 1);
            EXPECT_FLOAT_EQ(uv_max.y, 1);
            break;
        }
    }
    // Without this, a frame that never drew the mark would pass, as the checks in the loop would
    // not run.
    EXPECT_TRUE(found);
}

}  // namespace
