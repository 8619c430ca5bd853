// The multi-line text field: at rest it draws only the lines in view, with the look, scroll and
// click of the editing field, which takes over for typing, pasting and undo.
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;

constexpr std::size_t ten_mb = 10'000'000;
// The field's text starts 10 points in and 8 down.
constexpr float pad_x = 10;
constexpr float pad_y = 8;

std::string numbered_lines(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 100);
    for (std::size_t line = 0; text.size() < bytes; ++line)
        text += fmt::format("{:07} pump-{} pressure 4.{} bar, flow {} l/min\n", line, line % 40, line % 10, line % 300);
    return text;
}

std::string one_line_json(std::size_t bytes) {
    std::string json = "{\"items\":[";
    for (std::size_t i = 0; json.size() < bytes; ++i) json += fmt::format("{}{{\"id\":{},\"v\":{}.5}}", i ? "," : "", i, i % 1000);
    return json + "]}";
}

// Where line `n` of `text` starts.
std::size_t line_start(const std::string& text, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) at = text.find('\n', at) + 1;
    return at;
}

struct Glyph {
    float x, y, u, v;
    friend bool operator==(const Glyph&, const Glyph&) = default;
    friend auto operator<=>(const Glyph& a, const Glyph& b) { return std::tie(a.y, a.x, a.u, a.v) <=> std::tie(b.y, b.x, b.u, b.v); }
};

// The corners of the glyphs in the text colour that the last frame painted inside `area`, in
// reading order. Lines (the caret) are drawn from the atlas's baked lines and left out.
std::vector<Glyph> glyphs_in(const Harness& h, const Rect& area) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImVec2 lines_min, lines_max;
    atlas.CalcCustomRectUV(atlas.GetCustomRectByIndex(atlas.PackIdLines), &lines_min, &lines_max);
    const auto is_line = [&](ImVec2 uv) {
        return uv.x >= lines_min.x && uv.x <= lines_max.x && uv.y >= lines_min.y && uv.y <= lines_max.y;
    };
    const ImU32 colour = theme::DARK.text.to_imgui();
    std::vector<Glyph> out;
    const ImDrawData* data = h.draw_data();
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == colour && !is_line(v.uv))
                if (v.pos.x >= area.min.x && v.pos.x <= area.max.x && v.pos.y >= area.min.y && v.pos.y <= area.max.y)
                    out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y});
    std::sort(out.begin(), out.end());
    return out;
}

// The most vertices any draw list of the frame made room for: text handed to ImGui's renderer
// reserves room for every character of it, drawn or not.
int reserved_vertices(const Harness& h) {
    int most = 0;
    const ImDrawData* data = h.draw_data();
    for (int i = 0; i < data->CmdListsCount; ++i) most = std::max(most, data->CmdLists[i]->VtxBuffer.Capacity);
    return most;
}

class TextArea : public ::testing::Test {
protected:
    void draw(Ui& ui) {
        ui.add_space(20);
        ui.horizontal([&](Ui& row) {
            row.add_space(20);
            last = widgets::text_area(row, "area", text, hint, 600, 96, true);
        });
        ui.add_space(20);
        ui.horizontal([&](Ui& row) {
            row.add_space(20);
            widgets::text_input(row, above, "", false, 300, false, false);
        });
    }
    void frame() {
        h.frame([&](Ui& ui) { draw(ui); });
    }
    void click(ImVec2 at) {
        h.click(at, [&](Ui& ui) { draw(ui); });
    }
    // A point on line `line` of the field (as scrolled), `column` characters in.
    ImVec2 at(int line, float column) const {
        const Rect r = h.rect("area");
        return {r.min.x + pad_x + column * advance_, r.min.y + pad_y + (float(line) + 0.5f) * line_height};
    }
    // The band of the field's line `line` (as scrolled).
    Rect line_band(int line) const {
        const Rect r = text_rect();
        const float top = h.rect("area").min.y + pad_y + float(line) * line_height;
        return Rect({r.min.x, top - 1}, {r.max.x, top + line_height - 1});
    }
    // The area the text lines take inside the field, less its scroll bar.
    Rect text_rect() const {
        const Rect r = h.rect("area");
        return Rect({r.min.x + 4, r.min.y + 4}, {r.max.x - 16, r.max.y - 4});
    }
    void wheel(float steps) {
        h.move_mouse(at(1, 5));
        frame();
        ImGui::GetIO().MouseWheel = steps;
        frame();
        frame();
    }
    void leave() {
        click({900, 700});
        frame();
    }

    Harness h;
    std::string text;
    std::string hint;
    std::string above;
    Response last;
    ScaledFont font_ = h.ctx().fonts().scaled(FontId::monospace(12.5f));
    float advance_ = font_.advance(U'0');
    float line_height = font_.draw_size();  // ImGui's field puts a line every font size
};

struct LargeText {
    const char* name;
    std::string (*make)(std::size_t);
    std::string first_line_start;
};

class LargeRestingField : public TextArea, public ::testing::WithParamInterface<LargeText> {};

TEST_P(LargeRestingField, LaysOutOnlyTheLinesInView) {
    text = GetParam().make(ten_mb);
    frame();
    frame();
    frame();
    // Seven lines of some 80 characters are in view, four corners a glyph: the frame reserves and
    // paints that much, not room for ten million characters.
    EXPECT_LT(h.draw_data()->TotalVtxCount, 20'000);
    EXPECT_LT(reserved_vertices(h), 100'000);
    EXPECT_TRUE(h.text_in(line_band(0)).starts_with(GetParam().first_line_start)) << h.text_in(line_band(0));
}

TEST_P(LargeRestingField, AClickEditsWhereItLandsWithTheTextIntact) {
    text = GetParam().make(ten_mb);
    const std::string before = text;
    frame();
    const bool lines = before.find('\n') != std::string::npos;
    click(at(lines ? 2 : 0, 3.3f));
    EXPECT_TRUE(last.has_focus);
    h.type_text("Z");
    frame();
    frame();
    std::string want = before;
    want.insert(line_start(before, lines ? 2 : 0) + 3, "Z");
    ASSERT_EQ(text.size(), want.size());
    EXPECT_TRUE(text == want) << text.substr(0, 200);
    EXPECT_TRUE(last.has_focus);
}

INSTANTIATE_TEST_SUITE_P(TenMegabytes, LargeRestingField,
                         ::testing::Values(LargeText{"lines", numbered_lines, "0000000pump-0"},
                                           LargeText{"one_json_line", one_line_json, "{\"items\":[{\"id\":0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts whose look at rest and in editing must agree: wide characters, tabs, empty lines, a line
// wider than the field, more lines than it shows.
const std::string mixed = "first line\n\n\ttabbed \u00e9t\u00e9 \u2192 arrow\n" + std::string(200, 'w') + "\n" + numbered_lines(3'000);

TEST_F(TextArea, AtRestItLooksAsWhileEditing) {
    for (const float steps : {0.0f, -3.0f}) {
        SCOPED_TRACE(steps);
        text = mixed;
        frame();
        if (steps != 0) wheel(steps);
        frame();
        const std::vector<Glyph> resting = glyphs_in(h, text_rect());
        ASSERT_GT(resting.size(), 4u * 7 * 8);
        // Edited at the start of the first line in view, so that nothing scrolls.
        click(at(0, 0));
        ASSERT_TRUE(last.has_focus);
        frame();
        EXPECT_EQ(glyphs_in(h, text_rect()), resting);
        leave();
        EXPECT_FALSE(last.has_focus);
        EXPECT_EQ(glyphs_in(h, text_rect()), resting);
        EXPECT_EQ(text, mixed);
    }
}

// The editor holds 16-bit characters: a text with characters past U+FFFF (an emoji) or bytes that
// are not UTF-8 would come back from it with U+FFFD in their place. A click into such a text and
// out again must leave it as it was.
TEST_F(TextArea, AClickLeavesCharactersTheEditorCannotHoldAsTheyWere) {
    for (const std::string& kept : {std::string("temp \xF0\x9F\x94\xA5 21\n"), std::string("raw \xFF\xFE bytes\n")}) {
        text = kept;
        frame();
        click(at(0, 0));
        frame();
        leave();
        EXPECT_EQ(text, kept);
        EXPECT_FALSE(last.changed);
    }
}

TEST_F(TextArea, TheWheelScrollsAFieldAtRest) {
    text = numbered_lines(20'000);
    frame();
    wheel(-2);
    const std::string shown = h.text_in(line_band(0));
    ASSERT_FALSE(shown.starts_with("0000000")) << "scrolled down";
    // The line the user reads there is the one a click edits.
    click(at(0, 0));
    h.type_text("Z");
    frame();
    const std::size_t z = text.find('Z');
    ASSERT_NE(z, std::string::npos);
    EXPECT_TRUE(shown.starts_with(text.substr(z + 1, 7))) << shown;
    EXPECT_EQ(text[z - 1], '\n');
}

TEST_F(TextArea, TypingPastingAndUndoInOneEditingSession) {
    text = numbered_lines(2'000);
    const std::string before = text;
    frame();
    click(at(0, 0));
    h.type_text("ab");
    frame();
    EXPECT_EQ(text, "ab" + before);
    copy_text("[pasted]");
    h.press_key(Key::V, mods::ctrl);
    frame();
    frame();
    EXPECT_EQ(text, "ab[pasted]" + before);
    for (int i = 0; i < 3 && text != before; ++i) {
        h.press_key(Key::Z, mods::ctrl);
        frame();
        frame();
    }
    EXPECT_EQ(text, before) << "undone";
}

TEST_F(TextArea, TabMovesTheTypingIntoTheFieldAndOut) {
    text = numbered_lines(2'000);
    const std::string before = text;
    frame();
    // From the single-line field below, Shift+Tab goes back into the text area.
    click({h.rect("area").min.x + 100, h.rect("area").max.y + 36});
    ASSERT_FALSE(last.has_focus);
    h.press_key(Key::Tab, mods::shift);
    frame();
    frame();
    frame();
    EXPECT_TRUE(last.has_focus);
    h.type_text("Q");
    frame();
    frame();
    EXPECT_EQ(text.size(), before.size() + 1);
}

TEST_F(TextArea, ATextItsOwnerChangesIsShownAsChanged) {
    text = "alpha\nbeta\ngamma\n";
    frame();
    frame();
    // The same size in the same storage, other line breaks.
    text.replace(0, text.size(), "alpha beta\ngamma\n");
    frame();
    frame();
    EXPECT_EQ(h.text_in(line_band(0)), "alphabeta");
    EXPECT_EQ(h.text_in(line_band(1)), "gamma");
}

TEST(DisabledTextArea, IsNotChangedByTyping) {
    Harness h;
    std::string text = "sent as it is";
    const auto draw = [&](Ui& ui) {
        ui.set_enabled(false);
        widgets::text_area(ui, "area", text, "", 600, 96, true);
    };
    h.frame(draw);
    h.click({h.rect("area").min.x + 40, h.rect("area").min.y + 14}, draw);
    h.type_text("x");
    h.frame(draw);
    EXPECT_EQ(text, "sent as it is");
    h.press_key(Key::Backspace);
    h.frame(draw);
    EXPECT_EQ(text, "sent as it is");
    EXPECT_FALSE(h.item("area")->enabled);
}

TEST_F(TextArea, AnEmptyFieldShowsItsHint) {
    hint = "Paste a frame";
    frame();
    frame();
    EXPECT_EQ(h.text_in(h.rect("area")), "Pasteaframe");
    text = "x";
    frame();
    frame();
    EXPECT_EQ(h.text_in(h.rect("area")), "x");
}

}  // namespace

namespace {

// A text with a revision: what the field types moves it, and the owner's assignment is seen.
TEST(TextAreaOverEditedText, FollowsItsRevision) {
    Harness h;
    widgets::EditedText text = "alpha\nbeta\n";
    const auto draw = [&](Ui& ui) { widgets::text_area(ui, "area", text, "", 600, 96, true); };
    const auto line = [&](int n) {
        const Rect r = h.rect("area");
        const float height = h.ctx().fonts().scaled(FontId::monospace(12.5f)).draw_size();
        return h.text_in(Rect({r.min.x, r.min.y + pad_y + float(n) * height - 1}, {r.max.x, r.min.y + pad_y + float(n + 1) * height - 1}));
    };
    h.frame(draw);
    h.frame(draw);
    const std::uint64_t first = text.revision();
    h.click({h.rect("area").min.x + pad_x, h.rect("area").min.y + pad_y + 2}, draw);
    h.type_text("Z\n");
    h.frame(draw);
    EXPECT_EQ(text, "Z\nalpha\nbeta\n");
    EXPECT_NE(text.revision(), first);
    h.click({900, 700}, draw);
    h.frame(draw);
    EXPECT_EQ(line(0), "Z");
    EXPECT_EQ(line(1), "alpha");
    text = "Z alpha\nbeta\n\n";  // the same size
    h.frame(draw);
    h.frame(draw);
    EXPECT_EQ(line(0), "Zalpha");
    EXPECT_EQ(line(1), "beta");
}

}  // namespace

namespace {

// ImGui's editor draws what it holds with the atlas's glyphs: characters typed or pasted in the
// course of an edit, whichever frame they come in, join the atlas.
TEST(TextAreaGlyphs, WhatIsTypedWhileEditingJoinsTheAtlas) {
    Harness h({.warm_fonts = false});
    std::string text = "plain text\n";
    const auto draw = [&](Ui& ui) { widgets::text_area(ui, "area", text, "", 600, 96, true); };
    h.frame(draw);
    h.click({h.rect("area").min.x + 40, h.rect("area").min.y + 14}, draw);
    const FontId mono = FontId::monospace(12.5f);
    struct Typed {
        const char* text;
        char32_t code_point;
    };
    for (const Typed& typed : {Typed{"\u03a3", U'\u03a3'}, Typed{"\u2264", U'\u2264'}, Typed{"\u00b5", U'\u00b5'}}) {
        SCOPED_TRACE(typed.text);
        // Looked up in the atlas without asking for it.
        const auto in_atlas = [&] { return h.ctx().fonts().scaled(mono).glyph(typed.code_point) != nullptr; };
        ASSERT_FALSE(in_atlas());
        for (int idle = 0; idle < 3; ++idle) h.frame(draw);
        h.type_text(typed.text);
        h.frame(draw);
        h.frame(draw);
        h.frame(draw);
        EXPECT_NE(text.find(typed.text), std::string::npos);
        EXPECT_TRUE(in_atlas());
    }
}

}  // namespace
