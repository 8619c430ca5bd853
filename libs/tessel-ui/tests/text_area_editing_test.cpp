// Editing in the multi-line text field as a user meets it: keys, typing and the mouse, each step
// checked by the text it leaves and by where the frame draws the caret and the selection.
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;

// The field's text starts 10 points in and 8 down.
constexpr float pad_x = 10;
constexpr float pad_y = 8;

// A place in the field's text as the frame shows it: line (from the top of the view) and column.
struct Spot {
    // Scrolling changes this number for the same line of text, since it counts from the view's top
    // and not from the text's start.
    int line = 0;
    int column = 0;
    friend bool operator==(const Spot&, const Spot&) = default;
};

// The selection's band on one line: from column `from` to column `to` (as far as the band reaches;
// a band of half a space, shown for a selected line feed, reaches no further than it starts).
struct Band {
    int line = 0;
    int from = 0;
    int to = 0;
    friend bool operator==(const Band&, const Band&) = default;
};

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of Spot and Band; otherwise a failure would print raw bytes.
void PrintTo(const Spot& s, std::ostream* os) { *os << "(line " << s.line << ", column " << s.column << ")"; }
void PrintTo(const Band& b, std::ostream* os) { *os << "(line " << b.line << ", columns " << b.from << "-" << b.to << ")"; }

// Owns the text and hands it to the widget by reference in every frame, so a test can read `text`
// after an edit or replace it between frames. Positions go in and come out as line and column,
// converted with the monospaced font's advance and line height.
class EditingField {
public:
    explicit EditingField(std::string initial, bool enabled = true) : text(std::move(initial)), enabled_(enabled) {}

    void frame() {
        h.frame([&](Ui& ui) { draw(ui); });
    }
    void click(Spot at, Mods held = mods::none) {
        // The harness click is given no modifiers, so Shift is set directly in ImGui's input state
        // and cleared again afterwards. Other modifiers passed in `held` have no effect.
        ImGui::GetIO().KeyShift = (held & mods::shift) != 0;
        h.click(point(at), [&](Ui& ui) { draw(ui); });
        ImGui::GetIO().KeyShift = false;
    }
    // The frame between the press and the move lets the field take the press at `from` as the
    // selection's anchor before the pointer is elsewhere.
    void drag(Spot from, Spot to) {
        h.move_mouse(point(from));
        frame();
        h.mouse_down();
        frame();
        h.move_mouse(point(to));
        frame();
        h.mouse_up();
        frame();
    }
    void key(Key k, Mods mods = mods::none) {
        h.press_key(k, mods);
        frame();
        frame();
    }
    void type(std::string_view typed) {
        h.type_text(typed);
        frame();
    }

    // Where the frame drew the caret: a line of the atlas's baked lines in the text colour.
    std::optional<Spot> caret() const {
        // Text and caret share a colour, so colour alone cannot tell them apart. ImGui draws thin
        // lines from a strip of baked lines in the font atlas, and only vertices whose texture
        // coordinates fall inside that strip are counted.
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        ImVec2 lines_min, lines_max;
        atlas.CalcCustomRectUV(atlas.GetCustomRectByIndex(atlas.PackIdLines), &lines_min, &lines_max);
        const ImU32 colour = theme::DARK.text.to_imgui();
        float x = 0, y = 0;
        int n = 0;
        const ImDrawData* data = h.draw_data();
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (v.col == colour && v.uv.x >= lines_min.x && v.uv.x <= lines_max.x && v.uv.y >= lines_min.y && v.uv.y <= lines_max.y &&
                    h.rect("area").contains(v.pos)) {
                    // Summing the corners and dividing by their number gives the centre of the
                    // line. This works only while a single such line lies inside the field, as two
                    // would average to a place between them.
                    x += v.pos.x;
                    y += v.pos.y;
                    ++n;
                }
        if (n == 0) return std::nullopt;
        return Spot{int(std::floor((y / float(n) - top()) / line_height_)), int(std::lround((x / float(n) - 0.5f - left()) / advance_))};
    }

    // The selection's bands the frame drew, top to bottom.
    std::vector<Band> selection() const {
        const ImU32 colour = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
        std::vector<Band> out;
        const ImDrawData* data = h.draw_data();
        for (int i = 0; i < data->CmdListsCount; ++i) {
            const ImDrawList& list = *data->CmdLists[i];
            // A filled rectangle is four vertices in a row, so the scan needs three more after the
            // current one.
            for (int v = 0; v + 3 < list.VtxBuffer.Size; ++v) {
                const ImDrawVert& a = list.VtxBuffer[v];
                if (a.col != colour || !h.rect("area").contains(a.pos)) continue;
                // ImGui writes a rectangle's corners clockwise from the top left, so the third one
                // is the bottom right.
                const ImDrawVert& c = list.VtxBuffer[v + 2];
                // The right edge is rounded down after adding a quarter column. A line feed's
                // half-space band starting at column 4 ends at 4.5, and 4.75 gives 4, so it reads
                // as 4 to 4; an edge at 9.9 through rounding still gives 10.
                out.push_back({int(std::lround((a.pos.y - top()) / line_height_)), int(std::lround((a.pos.x - left()) / advance_)),
                               int(std::floor((c.pos.x - left()) / advance_ + 0.25f))});
                // Together with the loop's own increment this skips the whole rectangle; otherwise
                // its other corners would be taken for the starts of further bands.
                v += 3;
            }
        }
        std::sort(out.begin(), out.end(), [](const Band& x, const Band& y) { return x.line < y.line; });
        return out;
    }

    // Reflects the last frame drawn through draw(); a frame drawn by any other callback leaves it
    // as it was.
    bool has_focus() const { return last_.has_focus; }
    float line_height() const { return line_height_; }
    float advance() const { return advance_; }
    Harness& harness() { return h; }

    std::string text;

private:
    // A disabled Ui is what makes the field read-only.
    void draw(Ui& ui) {
        ui.set_enabled(enabled_);
        ui.add_space(20);
        ui.horizontal([&](Ui& row) {
            row.add_space(20);
            last_ = widgets::text_area(row, "area", text, "", 600, 96, true);
        });
    }
    float left() const { return std::floor(h.rect("area").min.x + pad_x); }
    float top() const { return h.rect("area").min.y + pad_y; }
    // Aims a tenth of a column past the column's left edge, so the press rounds to that column and
    // not to a neighbour, and at half the line's height. Spot {1, 3} becomes 3.1 advances across
    // and 1.5 lines down. Columns beyond the line's end are allowed.
    ImVec2 point(Spot at) const {
        return {left() + (float(at.column) + 0.1f) * advance_, top() + (float(at.line) + 0.5f) * line_height_};
    }

    // The order of these members matters: the font is taken from the harness's context, and the
    // advance and line height from the font, each as the object is constructed.
    Harness h;
    bool enabled_;
    Response last_;
    ScaledFont font_ = h.ctx().fonts().scaled(FontId::monospace(12.5f));
    float advance_ = font_.advance(U'0');
    float line_height_ = font_.draw_size();
};

// One thing the user does, and what the field shows after it.
struct Step {
    const char* what;
    std::function<void(EditingField&)> act;
    std::string text;
    Spot caret;
    // Left out, it is empty, so such a step also checks that nothing is selected.
    std::vector<Band> selection{};
};

// Each step starts from the state the one before it left, so inserting, removing or reordering a
// step changes what the later ones must expect. Failures do not stop the run, and a first wrong
// step can bring down those after it.
void run_steps(EditingField& f, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(f);
        EXPECT_EQ(f.text, step.text);
        // Focus is demanded after every step, so keys that leave the field, such as Escape, need a
        // test of their own.
        EXPECT_TRUE(f.has_focus());
        EXPECT_EQ(f.caret(), std::optional(step.caret));
        EXPECT_EQ(f.selection(), step.selection);
    }
}

// Its lines are 10, 12, 0 and 9 characters long; the columns expected for line ends and full
// selections come from these lengths.
const std::string lines = "alpha beta\ngamma(delta)\n\nlast line";

auto key(Key k, Mods m = mods::none) {
    return [=](EditingField& f) { f.key(k, m); };
}
// Takes a std::string and captures by copy, so the step owns its text until it is run.
auto type(std::string s) {
    return [=](EditingField& f) { f.type(s); };
}
auto click(Spot at, Mods m = mods::none) {
    return [=](EditingField& f) { f.click(at, m); };
}

TEST(TextAreaEditing, KeysMoveSelectAndEditAsImGuisFieldDoes) {
    EditingField f(lines);
    f.frame();
    const Mods shift = mods::shift;
    const Mods ctrl = mods::ctrl;
    const Mods ctrl_shift = mods::ctrl | mods::shift;
    // Typing over a selection is undone in two steps, first the typed character, then the removal
    // of the selected text, and redone in two as well. In the bands, a selected empty line shows
    // as columns 0 to 0 for its line feed, while the text's empty last line has no line feed and
    // so no band.
    run_steps(f, {
        {"a press places the caret", click({0, 2}), lines, {0, 2}},
        {"Right", key(Key::Right), lines, {0, 3}},
        {"Ctrl+Right goes to the next word", key(Key::Right, ctrl), lines, {0, 6}},
        {"Shift+End selects to the line's end", key(Key::End, shift), lines, {0, 10}, {{0, 6, 10}}},
        {"typing replaces the selection", type("X"), "alpha X\ngamma(delta)\n\nlast line", {0, 7}},
        {"Ctrl+Z takes the character back", key(Key::Z, ctrl), "alpha \ngamma(delta)\n\nlast line", {0, 6}},
        {"Ctrl+Z again brings the selection's text back", key(Key::Z, ctrl), lines, {0, 10}},
        {"Ctrl+Y removes it again", key(Key::Y, ctrl), "alpha \ngamma(delta)\n\nlast line", {0, 6}},
        {"Ctrl+Shift+Z types the character again", key(Key::Z, ctrl_shift), "alpha X\ngamma(delta)\n\nlast line", {0, 7}},
        {"Down keeps the column", key(Key::Down), "alpha X\ngamma(delta)\n\nlast line", {1, 7}},
        {"Down onto an empty line", key(Key::Down), "alpha X\ngamma(delta)\n\nlast line", {2, 0}},
        {"Down again finds the column kept", key(Key::Down), "alpha X\ngamma(delta)\n\nlast line", {3, 7}},
        {"Down on the last line stays", key(Key::Down), "alpha X\ngamma(delta)\n\nlast line", {3, 7}},
        {"Shift+Up selects up to the line above", key(Key::Up, shift), "alpha X\ngamma(delta)\n\nlast line", {2, 0},
         {{2, 0, 0}, {3, 0, 7}}},
        {"Left collapses the selection to its start", key(Key::Left), "alpha X\ngamma(delta)\n\nlast line", {2, 0}},
        {"Ctrl+Home goes to the text's start", key(Key::Home, ctrl), "alpha X\ngamma(delta)\n\nlast line", {0, 0}},
        {"Ctrl+Shift+Right selects a word", key(Key::Right, ctrl_shift), "alpha X\ngamma(delta)\n\nlast line", {0, 6}, {{0, 0, 6}}},
        {"Delete removes the selection", key(Key::Delete), "X\ngamma(delta)\n\nlast line", {0, 0}},
        {"Ctrl+End goes to the text's end", key(Key::End, ctrl), "X\ngamma(delta)\n\nlast line", {3, 9}},
        {"Ctrl+Backspace removes the word before", key(Key::Backspace, ctrl), "X\ngamma(delta)\n\nlast ", {3, 5}},
        {"Backspace removes a character", key(Key::Backspace), "X\ngamma(delta)\n\nlast", {3, 4}},
        {"Enter starts a line", key(Key::Enter), "X\ngamma(delta)\n\nlast\n", {4, 0}},
        {"Shift+Left selects the line feed", key(Key::Left, shift), "X\ngamma(delta)\n\nlast\n", {3, 4}, {{3, 4, 4}}},
        {"Home goes to the line's start", key(Key::Home), "X\ngamma(delta)\n\nlast\n", {3, 0}},
        {"Up from the line's start", key(Key::Up), "X\ngamma(delta)\n\nlast\n", {2, 0}},
        {"Ctrl+Delete removes up to the next word", [](EditingField& g) {
             g.key(Key::Up);
             g.key(Key::Delete, mods::ctrl);
         },
         "X\ndelta)\n\nlast\n", {1, 0}},
        {"control characters are not typed", type("\x01\t"), "X\ndelta)\n\nlast\n", {1, 0}},
        {"Ctrl+A selects everything", key(Key::A, ctrl), "X\ndelta)\n\nlast\n", {4, 0},
         {{0, 0, 1}, {1, 0, 6}, {2, 0, 0}, {3, 0, 4}}},
        {"Ctrl+X cuts it", key(Key::X, ctrl), "", {0, 0}},
        {"Ctrl+V pastes it back, control characters but line feeds left out",
         [](EditingField& g) {
             copy_text("one\r\ntwo\tthree");
             g.key(Key::V, mods::ctrl);
         },
         "one\ntwothree", {1, 8}},
    });
    // Pasting filters only what goes into the field; the clipboard keeps the text as it was
    // copied.
    EXPECT_STREQ(ImGui::GetClipboardText(), "one\r\ntwo\tthree");
}

TEST(TextAreaEditing, TheMouseSelectsAsImGuisFieldDoes) {
    EditingField f(lines);
    f.frame();
    run_steps(f, {
        {"a press places the caret", click({1, 3}), lines, {1, 3}},
        {"Shift+press extends the selection", click({0, 6}, mods::shift), lines, {0, 6}, {{0, 6, 10}, {1, 0, 3}}},
        {"a press past a line's end lands at it", click({0, 40}), lines, {0, 10}},
        {"a press below the text lands at its end", click({4, 2}), lines, {3, 9}},
        {"a drag selects", [](EditingField& g) { g.drag({0, 1}, {1, 5}); }, lines, {1, 5}, {{0, 1, 10}, {1, 0, 5}}},
        {"a double click selects everything", [](EditingField& g) {
             // Two presses on one spot with no time between them count as a double click, which
             // here takes the whole text and not just the word, with the caret at the end.
             g.click({1, 2});
             g.click({1, 2});
         },
         lines, {3, 9}, {{0, 0, 10}, {1, 0, 12}, {2, 0, 0}, {3, 0, 9}}},
    });
}

TEST(TextAreaEditing, EscapeGivesBackTheTextAsTheEditStartedAndLeaves) {
    EditingField f(lines);
    f.frame();
    f.click({0, 0});
    ASSERT_TRUE(f.has_focus());
    f.type("typed ");
    // Selects and deletes the "a" of "alpha", so Escape has both an insertion and a deletion to
    // take back.
    f.key(Key::Right, mods::shift);
    f.key(Key::Delete);
    // Confirms that the text really differs by now; without it the check after Escape would also
    // pass if no edit had been made.
    ASSERT_EQ(f.text, "typed " + lines.substr(1));
    f.key(Key::Escape);
    EXPECT_EQ(f.text, lines);
    EXPECT_FALSE(f.has_focus());
    EXPECT_EQ(f.caret(), std::nullopt);
    // A second of rest, so that the next press is no double click.
    f.harness().advance(1.0);
    f.frame();
    // Pressing outside the field also leaves it, keeping what was typed.
    f.click({0, 0});
    f.type("kept ");
    // draw() is private, so the layout is repeated here. The id, offsets and size must match it
    // for ImGui to see the same field, which ends at x = 620, well left of the press.
    f.harness().click({900, 700}, [&](Ui& ui) {
        ui.add_space(20);
        ui.horizontal([&](Ui& row) {
            row.add_space(20);
            widgets::text_area(row, "area", f.text, "", 600, 96, true);
        });
    });
    // The click above went through its own callback, so a frame through draw() is needed before
    // has_focus() tells the present state.
    f.frame();
    EXPECT_EQ(f.text, "kept " + lines);
    EXPECT_FALSE(f.has_focus());
}

TEST(TextAreaEditing, AReadOnlyFieldNavigatesSelectsAndCopiesButNeverChanges) {
    EditingField f(lines, false);
    f.frame();
    // Puts a known text on the clipboard first, so the check at the end shows that Ctrl+C replaced
    // it.
    copy_text("clipboard");
    run_steps(f, {
        {"a press places the caret", click({1, 0}), lines, {1, 0}},
        {"Shift+End selects", key(Key::End, mods::shift), lines, {1, 12}, {{1, 0, 12}}},
        {"Ctrl+C copies", key(Key::C, mods::ctrl), lines, {1, 12}, {{1, 0, 12}}},
        {"typing changes nothing", type("x"), lines, {1, 12}, {{1, 0, 12}}},
        {"Ctrl+X changes nothing", key(Key::X, mods::ctrl), lines, {1, 12}, {{1, 0, 12}}},
        {"Backspace changes nothing", key(Key::Backspace), lines, {1, 12}, {{1, 0, 12}}},
        {"Enter changes nothing", key(Key::Enter), lines, {1, 12}, {{1, 0, 12}}},
    });
    EXPECT_STREQ(ImGui::GetClipboardText(), "gamma(delta)");
    f.key(Key::V, mods::ctrl);
    EXPECT_EQ(f.text, lines);
}

TEST(TextAreaEditing, PageDownMovesTheCaretAPageAndTheViewWithIt) {
    // Every row is exactly eight characters with its line feed, as the numbers stay at three
    // digits; a row's offset is therefore its index times 8.
    std::string text;
    for (int i = 0; i < 200; ++i) text += fmt::format("row {:03}\n", i);
    EditingField f(text);
    f.frame();
    f.click({0, 2});
    // A page is the number of whole lines that fit below the top padding, at least one.
    const int rows = std::max(int((96 - pad_y) / f.line_height()), 1);
    f.key(Key::PageDown);
    f.key(Key::PageDown);
    f.type("Q");
    // Two pages down in column 2: with 6 rows to a page, "Q" would stand at 12 × 8 + 2 = 98.
    EXPECT_EQ(f.text.find('Q'), std::size_t(2 * rows) * 8 + 2);
    // The caret is in view, on the line the user reads there.
    const std::optional<Spot> caret = f.caret();
    ASSERT_TRUE(caret.has_value());
    EXPECT_GE(caret->line, 0);
    EXPECT_LT(float(caret->line + 1) * f.line_height(), 96.0f);
    EXPECT_EQ(caret->column, 3);
}

TEST(TextAreaEditing, TheEndOfALongLineScrollsIntoViewNextToTheCaret) {
    std::string text = "short\n";
    // Makes one line of 15,000 digits, far wider than the 600-point field, in which each group of
    // five names its own place.
    for (int i = 0; i < 3000; ++i) text += fmt::format("{:05}", i);
    text += "\nbelow";
    EditingField f(text);
    f.frame();
    f.click({1, 0});
    f.key(Key::End);
    const std::optional<Spot> caret = f.caret();
    ASSERT_TRUE(caret.has_value());
    EXPECT_EQ(caret->line, 1);
    // The caret is inside the field, and the line's last digits are drawn just before it.
    const Rect field = f.harness().rect("area");
    const float top = field.min.y + pad_y + f.line_height();
    // Reads a strip one line high, moved up by a point so that it does not reach into the line
    // below.
    const std::string shown = f.harness().text_in(Rect({field.min.x, top - 1}, {field.max.x, top + f.line_height() - 1}));
    EXPECT_TRUE(shown.ends_with("0299802999")) << shown;
    f.type("Z");
    // The last six characters are the line feed and "below", so "Z" must stand right before them,
    // at the end of the long line.
    EXPECT_EQ(f.text, text.substr(0, text.size() - 6) + "Z\nbelow");
    // Home brings the line's start back.
    f.key(Key::Home);
    const std::string start = f.harness().text_in(Rect({field.min.x, top - 1}, {field.max.x, top + f.line_height() - 1}));
    EXPECT_TRUE(start.starts_with("000000000100002")) << start;
}

}  // namespace

namespace {

// The owner puts another text in place while the field is edited (a form loaded anew): the field
// shows that text's lines, and typing goes on in it.
TEST(TextAreaEditing, ATextItsOwnerReplacesWhileEditedIsShownAndTypedInto) {
    EditingField f("one\ntwo\nthree\nfour\nfive\nsix");
    f.frame();
    f.click({3, 3});
    ASSERT_TRUE(f.has_focus());
    f.text = "first\nsecond";
    f.frame();
    EXPECT_EQ(f.caret(), std::optional(Spot{1, 6}));
    const Rect field = f.harness().rect("area");
    const float top = field.min.y + pad_y;
    // The strip is three lines high although the new text has two, so a line left over from the
    // old text would show up here.
    EXPECT_EQ(f.harness().text_lines_in(Rect({field.min.x, top - 1}, {field.max.x, top + 3 * f.line_height() - 1})),
              (std::vector<std::string>{"first", "second"}));
    f.type("!");
    EXPECT_EQ(f.text, "first\nsecond!");
    EXPECT_TRUE(f.has_focus());
}

}  // namespace
