// The cell painter and the in-place cell editor every editable Modbus grid shares, so that the
// register-map grid and the simulator's edit grid look and behave the same: the same insets, fonts
// and elision, the same commit and cancel keys.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::views {

enum class CellKind : std::uint8_t { Plain = 0, Text = 1, Choice = 2 };
enum class CellFont : std::uint8_t { Mono = 0, MonoMedium = 1, Proportional = 2 };

// One visible cell as a grid describes it.
struct GridCell {
    CellKind kind = CellKind::Plain;  // how the grid reacts to clicks; the painter ignores it
    std::vector<std::string> options;  // of a choice cell
    std::string text;
    std::string suffix;  // drawn 6 px after the text; empty: none
    std::size_t row = 0, column = 0;
    std::optional<std::string> glyph;  // one icon glyph before the text
    tessel_ui::Colour glyph_colour, text_colour, suffix_colour;
    bool line = false;  // the text struck through in its colour
    CellFont font = CellFont::Mono;
};

// Paints the cell's text 10 px in from the left (from the right, less `right_space`, when right-
// aligned), vertically centred, on one row cut with "…" at the cell's width less 20, the glyph
// slot and `right_space`. Nothing at all when text and suffix are both empty.
void paint_grid_cell(const tessel_ui::Painter& painter, const tessel_ui::Rect& rect, const GridCell& cell,
                     bool right_aligned, float right_space);

// The cell being edited, owned by the grid's caller.
struct CellEdit {
    std::size_t row = 0, column = 0;
    std::string text;
    bool rejected = false;    // the last commit of this text was refused: framed in the danger colour
    bool take_focus = false;  // ask for the keyboard focus once
};

struct CellCommit {
    std::string text;
    std::size_t row = 0, column = 0;
};

// Draws the field over the cell named by `edit`. Focus lost this frame closes the edit: with an
// Escape press nothing is committed, otherwise the typed text is. The frame that asks for focus
// never commits.
std::optional<CellCommit> grid_cell_editor(tessel_ui::Ui& ui, const tessel_ui::Rect& rect, std::optional<CellEdit>& edit,
                                           bool right_aligned);

}  // namespace mb_ui::views
