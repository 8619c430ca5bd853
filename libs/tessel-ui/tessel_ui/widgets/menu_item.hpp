// A menu row: icon or check column, label, optional hint, highlighted under the pointer or the
// keyboard focus while focus is visible.
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessel_ui::widgets {

// `check_state`: 0 a check column without the mark, 1 with the mark, 2 no check column (the icon
// column instead). A row that is not `clickable` only hovers and is drawn at half opacity. The id
// comes from the label.
// The highlight rule of menu rows and of rows that behave like them: moving the pointer onto the row
// gives it the keyboard focus (so arrow keys go on from there); it is highlighted while hovered, or
// while it holds the focus with the pointer elsewhere and focus is visible (chrome::focus_visible:
// the user navigates with the keyboard), so a menu opened with the pointer shows no lit row.
bool row_highlight(Ui& ui, const Response& row);

Response menu_item(Ui& ui, std::optional<std::string_view> icon, std::string_view label,
                   std::optional<std::string_view> hint, bool danger, bool clickable, std::uint8_t check_state);

// What a row's owner decides beyond its content: the widest it may be (a longer label is cut with
// "…", so the hint and check column stay in view) and whether it is lit without the pointer or the
// focus on it.
struct RowFit {
    float max_width = FLT_MAX;
    bool lit = false;
};
Response menu_item(Ui& ui, std::optional<std::string_view> icon, std::string_view label,
                   std::optional<std::string_view> hint, bool danger, bool clickable, std::uint8_t check_state,
                   const RowFit& fit);

// The width a row needs to show its label and hint whole (at least the row's minimum).
float menu_item_width(Fonts& fonts, std::string_view label, std::optional<std::string_view> hint,
                      std::uint8_t check_state);

}  // namespace tessel_ui::widgets
