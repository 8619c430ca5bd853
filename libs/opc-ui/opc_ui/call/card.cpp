/*
 * Lays out and paints the blocks of the call view in immediate mode. Texts are laid out first,
 * since their sizes decide how much space to allocate and where each one is painted. Both argument
 * grids take one path: the cells are collected as rows with the header in row 0, the widths are
 * measured from those rows, the descriptions are wrapped to the last width, and `grid` draws the
 * result. Edits and clicks go back to the caller as return values, and the edited text stays in
 * the caller's lines; sending a call is not done here.
 */
#include <opc_ui/call/card.hpp>

#include <opc_ui/call/view.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

#include <array>

namespace opc_ui::call {

namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::GalleyRef;
using tessel_ui::Ui;

constexpr float strip_left = 12;
constexpr float strip_right = 10;
constexpr float strip_y = 7;
constexpr float strip_gap = 8;
constexpr float column_gap = 14;
constexpr float row_gap = 6;
constexpr float least_description_width = 80;
const ImVec2 field_size{130, 24};
constexpr float chip_gap_x = 14;
constexpr float chip_gap_y = 4;
constexpr float chip_icon = 12;
constexpr float chip_item_gap = 4;
constexpr float chip_text_size = 11;

std::string_view flag(bool on) { return on ? "true" : "false"; }

// One row of a grid: a laid-out text per column, null for a column that holds a widget instead.
using Cells = std::array<GalleyRef, 4>;

GalleyRef text(Ui& ui, std::string_view s, FontId font, tessel_ui::Colour colour) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(s, font, colour));
}

GalleyRef wrapped(Ui& ui, std::string_view s, tessel_ui::Colour colour, float width) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(s, FontId::proportional(12), colour, width));
}

// The widest text of the column, at least `least`.
float column_width(std::span<const Cells> rows, std::size_t column, float least) {
    // A null cell adds nothing to the width, so a column of widgets is measured by its header
    // alone and the caller has to pass the widget's width as `least`.
    float width = least;
    for (const Cells& row : rows)
        if (row[column]) width = std::max(width, row[column]->size.x);
    return width;
}

// The cell takes the full column width even when its text is narrower, which makes the next cell
// of every row start at the same x. An empty text still takes its place and only the painting is
// skipped; otherwise the cells after it would slide left.
void text_cell(Ui& row, const GalleyRef& galley, float width) {
    const tessel_ui::Response r = row.allocate({width, galley->size.y}, tessel_ui::Sense::Hover);
    if (r.visible && !galley->text.empty()) row.painter().galley(r.rect.min, *galley, row.colours().text);
}

// Sets all four cells, so `grid` does not ask for a widget in the header row. input_rows depends
// on that when it turns a row number into a line index.
Cells header_cells(Ui& ui, std::array<std::string_view, 4> names) {
    Cells cells;
    for (std::size_t i = 0; i < names.size(); ++i)
        cells[i] = text(ui, names[i], FontId::proportional(11), ui.colours().text_muted);
    return cells;
}

// The grid's columns: the first three as wide as their widest text (the third at least
// `least_value`), the descriptions wrapped in what is left.
std::array<float, 4> grid_widths(Ui& ui, std::span<const Cells> rows, float least_value) {
    std::array<float, 4> widths{column_width(rows, 0, 0), column_width(rows, 1, 0), column_width(rows, 2, least_value), 0};
    // Three gaps stand between four columns. With columns of 60, 50 and 130, used is 240 + 42 =
    // 282; an available width of 500 leaves 218 for the descriptions. At 300 only 18 would be
    // left, and the minimum of 80 applies.
    const float used = widths[0] + widths[1] + widths[2] + 3 * column_gap;
    widths[3] = std::max(least_description_width, ui.available_width() - used);
    return widths;
}

// Rows top-down, 6 px apart, the cells 14 px apart; `cell` draws a null cell of a row.
template <class WidgetCell>
void grid(Ui& ui, std::string_view id, std::span<const Cells> rows, const std::array<float, 4>& widths,
          WidgetCell&& widget_cell) {
    card_block(ui, [&](Ui& block) {
        const Ui body = block.vertical([&](Ui& column) {
            column.set_spacing({0, row_gap});
            for (std::size_t r = 0; r < rows.size(); ++r)
                column.horizontal([&](Ui& row) {
                    row.set_spacing({column_gap, 0});
                    for (std::size_t c = 0; c < widths.size(); ++c) {
                        // A null galley is the request for a widget, so a cell that was meant to
                        // hold text but was left unset ends up in `widget_cell`.
                        if (rows[r][c]) text_cell(row, rows[r][c], widths[c]);
                        else widget_cell(row, r, c);
                    }
                });
        });
        // The body's rectangle is known only after all rows have been laid out, so the grid is
        // recorded last.
        block.ctx().record(id, block.interact(body.min_rect(), id, tessel_ui::Sense::Hover));
    });
}

void muted_block(Ui& ui, std::string_view s) {
    card_block(ui, [&](Ui& block) { tessel_ui::widgets::paint_text(block, s, FontId::proportional(12), block.colours().text_muted); });
}

constexpr float bar_gap = 10;
constexpr float note_size = 11;

}  // namespace

// Works in two passes: the first lays out the texts and finds the tallest, the second paints them
// centred on that height. The space is allocated between the two, because its height depends on
// the first pass.
void strip(Ui& ui, std::span<const StripText> texts) {
    std::vector<GalleyRef> galleys;
    float height = 0;
    float x = strip_left;
    const float width = ui.available_width();
    for (const StripText& t : texts) {
        // Each text may use what the earlier ones left. In a strip 400 wide the first text gets
        // 400 - 10 - 12 = 378; if it turns out 30 wide, x moves to 50 and the second gets 340. The
        // lower bound of 0 keeps the limit from going negative once the strip is full.
        GalleyRef g = tessel_ui::widgets::one_line(ui.fonts(), t.text, t.font, t.colour,
                                                   std::max(0.0f, width - strip_right - x));
        x += g->size.x + strip_gap;
        height = std::max(height, g->size.y);
        galleys.push_back(std::move(g));
    }
    // The place is allocated before the visibility test, so a strip that is scrolled out of sight
    // still pushes the blocks below it down.
    const tessel_ui::Response r = ui.allocate({width, height + 2 * strip_y}, tessel_ui::Sense::Hover);
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(r.rect, tessel_ui::Rounding(card_radius, card_radius, 0, 0), ui.colours().surface);
    // The first pass counted x from 0; here it starts again from the rectangle that was allocated.
    // The steps must match those of the first pass, or the texts would no longer fit the room they
    // were cut to.
    x = r.rect.min.x + strip_left;
    for (const GalleyRef& g : galleys) {
        p.galley({x, r.rect.min.y + strip_y + (height - g->size.y) / 2}, *g, ui.colours().text);
        x += g->size.x + strip_gap;
    }
}

void call_strip(Ui& ui, std::string_view object_text, std::string_view method_text, const operations::MethodComplete& facts) {
    const tessel_ui::theme::Colours& c = ui.colours();
    // The order is also the priority: the texts are given room from left to right, so on a narrow
    // card the flags are squeezed before the NodeIds.
    const StripText texts[] = {
        {"Call", FontId{12, FontFamily::InterSemibold}, c.text},
        {fmt::format("ObjectId {} \u00b7 MethodId {}", object_text, method_text), FontId::monospace(11), c.text_muted},
        {fmt::format("Executable {} \u00b7 UserExecutable {}", flag(facts.executable), flag(facts.user_executable)),
         FontId::proportional(11), c.text_muted},
    };
    strip(ui, texts);
}

void outputs_strip(Ui& ui) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const StripText texts[] = {{"Outputs", FontId{12, FontFamily::InterSemibold}, c.text},
                               {"OutputArguments", FontId::proportional(12), c.text_muted}};
    strip(ui, texts);
}

void divider(Ui& ui) {
    const tessel_ui::Response r = ui.allocate({ui.available_width(), 1}, tessel_ui::Sense::Hover);
    if (r.visible) ui.painter().rect_filled(r.rect, tessel_ui::Rounding(0), ui.colours().divider);
}

// Edits `lines` in place: the caller finds the new text in `InputLine::text` and must store it
// itself, using the returned index. Without lines there is nothing to edit, and the result is
// empty.
std::optional<std::size_t> input_rows(Ui& ui, std::string_view id, std::span<InputLine> lines) {
    if (lines.empty()) {
        muted_block(ui, "This method takes no inputs.");
        return std::nullopt;
    }
    const tessel_ui::theme::Colours& c = ui.colours();
    std::vector<Cells> rows{header_cells(ui, {"input", "DataType", "value", "description"})};
    // The last two cells start as null for different reasons. The value stays null so that `grid`
    // asks for a field there; the description is filled in below, because its wrap width is known
    // only after the other columns have been measured.
    for (const InputLine& line : lines)
        rows.push_back({text(ui, line.row->argument.name, FontId::monospace(12), c.text),
                        text(ui, line.type_text, FontId::monospace(12), c.text_muted), nullptr, nullptr});
    // The value cells are null at this point, so the field's width of 130 has to be passed as the
    // least width of that column.
    const std::array<float, 4> widths = grid_widths(ui, rows, field_size.x);
    for (std::size_t i = 0; i < lines.size(); ++i)
        rows[i + 1][3] = wrapped(ui, lines[i].row->argument.description, c.text_muted, widths[3]);
    std::optional<std::size_t> changed;
    // Only the value cells are still null, so the column number is not needed. Row 0 is the
    // header, hence row 1 edits lines[0].
    grid(ui, id, rows, widths, [&](Ui& row, std::size_t r, std::size_t) {
        InputLine& line = lines[r - 1];
        const std::string before = line.text;
        value_entry::value_field(row, line.field_id, line.text, {.invalid = line.invalid, .enabled = line.typed},
                                 field_size.x, field_size.y);
        // Comparing with the copy taken before the field was drawn detects the edit. Only the
        // first changed index is kept; a second line changed in the same frame would have its new
        // text in `lines` but would not be reported.
        if (line.text != before && !changed) changed = r - 1;
    });
    return changed;
}

// The values here are plain text, so unlike the inputs grid no cell is left for a widget once the
// descriptions are in.
void output_rows(Ui& ui, std::string_view id, std::span<const operations::Argument> outputs, const operations::CallOutcome* outcome) {
    if (outputs.empty()) {
        muted_block(ui, "No outputs");
        return;
    }
    const tessel_ui::theme::Colours& c = ui.colours();
    std::vector<Cells> rows{header_cells(ui, {"output", "DataType", "value", "description"})};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // An output without a value text keeps its row and shows a muted dash, so the grid has the
        // same rows before and after a call.
        const std::optional<std::string> value = output_value_text(outcome, i);
        rows.push_back({text(ui, outputs[i].name, FontId::monospace(12), c.text),
                        text(ui, output_type_text(outputs[i]), FontId::monospace(12), c.text_muted),
                        value ? text(ui, *value, FontId::monospace(12), c.code_number)
                              : text(ui, "\u2014", FontId::monospace(12), c.text_muted),
                        nullptr});
    }
    const std::array<float, 4> widths = grid_widths(ui, rows, 0);
    for (std::size_t i = 0; i < outputs.size(); ++i) rows[i + 1][3] = wrapped(ui, outputs[i].description, c.text_muted, widths[3]);
    // Every cell holds a galley by now, so the callback has nothing to draw.
    grid(ui, id, rows, widths, [](Ui&, std::size_t, std::size_t) {});
}

void input_chips(Ui& ui, std::span<const InputLine> lines, std::span<const ParsedInput> parsed) {
    // `at` is an offset from the top left corner of the whole group, because the group's rectangle
    // is allocated only after the last chip has been placed.
    struct Chip {
        std::string_view glyph;
        GalleyRef label;
        tessel_ui::Colour colour;
        ImVec2 at;
    };
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    std::vector<Chip> chips;
    ImVec2 at{0, 0};
    float line_height = 0;
    // Line and result are paired by index, and the shorter list ends the loop: three lines with
    // two results give two chips.
    for (std::size_t i = 0; i < lines.size() && i < parsed.size(); ++i) {
        const bool ok = parsed[i].has_value();
        const std::string& name = lines[i].row->argument.name;
        const std::string label = ok ? fmt::format("{} {}", name, lines[i].type_text) : fmt::format("{}: {}", name, parsed[i].error());
        const tessel_ui::Colour colour = ok ? c.good : c.bad;
        GalleyRef galley = text(ui, label, FontId::proportional(chip_text_size), colour);
        const ImVec2 size{chip_icon + chip_item_gap + galley->size.x, std::max(chip_icon, galley->size.y)};
        // A chip that would cross the right edge starts a new line. With a width of 200 and chips
        // 90 wide and 16 high, the second sits at 104 and ends at 194; the third would end at 298,
        // so it goes to x 0, y 20. The test for at.x > 0 lets a chip wider than the whole row stay
        // on the line it starts, instead of leaving an empty one above it.
        if (at.x > 0 && at.x + size.x > width) {
            at = {0, at.y + line_height + chip_gap_y};
            line_height = 0;
        }
        chips.push_back({ok ? tessel_ui::icons::check : tessel_ui::icons::x_circle, std::move(galley), colour, at});
        at.x += size.x + chip_gap_x;
        line_height = std::max(line_height, size.y);
    }
    // at.y is the top of the last line, so adding that line's height gives the total: two lines of
    // 16 make 20 + 16 = 36.
    const tessel_ui::Response r = ui.allocate({width, chips.empty() ? 0 : at.y + line_height}, tessel_ui::Sense::Hover, "call-chips");
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    for (const Chip& chip : chips) {
        const ImVec2 origin{r.rect.min.x + chip.at.x, r.rect.min.y + chip.at.y};
        const float height = std::max(chip_icon, chip.label->size.y);
        // The glyph is positioned by its centre and the label by its top left corner, which is why
        // the two offsets are computed differently.
        p.glyph({origin.x + chip_icon / 2, origin.y + height / 2}, FontId{chip_icon, FontFamily::Icons}, chip.glyph, chip.colour);
        p.galley({origin.x + chip_icon + chip_item_gap, origin.y + (height - chip.label->size.y) / 2}, *chip.label, chip.colour);
    }
}

// The first reason that applies is the only one given: when both flags are false, the note speaks
// of the method and not of the user. Guards other than LivePlant yield no note.
std::string call_note(const operations::MethodComplete& facts, const live::ConnSnapshot& conn) {
    if (!facts.executable) return "The method is not executable on this server.";
    if (!facts.user_executable)
        return fmt::format("UserExecutable is false for {}: the server would refuse the call.",
                           value_entry::login_text(conn.login));
    if (conn.guard == live::Guard::LivePlant)
        return fmt::format("{} is a live plant: the call asks for the method name first.", conn.name);
    return {};
}

// `enabled` is the caller's decision; the note and the button's kind are worked out here from the
// facts and the guard, and neither changes `enabled`.
bool call_bar(tessel_ui::Ui& ui, const operations::MethodComplete& facts, const live::ConnSnapshot& conn,
              std::string_view method_label, bool enabled) {
    bool clicked = false;
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({bar_gap, 0});
        const std::string note = call_note(facts, conn);
        // An empty note takes no place in the row, so the button moves to the left edge and
        // "call-note" is not recorded in that frame.
        if (!note.empty()) {
            const tessel_ui::Response r = tessel_ui::widgets::paint_text(
                row, note, tessel_ui::FontId::proportional(note_size), row.colours().text_muted);
            row.ctx().record("call-note", r);
        }
        const std::string label = fmt::format("Call {}", method_label);
        const auto kind = conn.guard == live::Guard::LivePlant ? tessel_ui::widgets::ButtonKind::Danger
                                                               : tessel_ui::widgets::ButtonKind::Primary;
        const tessel_ui::Response button = tessel_ui::widgets::button(
            row, {.icon = tessel_ui::icons::play, .label = label, .kind = kind, .enabled = enabled});
        row.ctx().record("call-button", button);
        clicked = button.clicked_or_activated();
    });
    return clicked;
}

}  // namespace opc_ui::call
