// Single-line text fields: plain, labelled, and the search field with its magnifier. The text is the
// caller's and is edited in place; the result's `changed` says the text changed this frame and
// `has_focus` that the field is being edited.
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <string>
#include <string_view>

namespace tessel_ui::widgets {

// 32 points high, `width` wide (infinity: the available width). Monospace 12.5 when `mono`, else
// proportional 13; characters masked when `password`; a `bad` frame when `invalid`.
Response text_input(Ui& ui, std::string& text, std::string_view hint, bool mono, float width, bool password,
                    bool invalid);

// 30 points high: a small muted label at the left, the text in monospace 12.5 after it (drawn
// right-aligned while not being edited when `align_right`).
Response labelled_input(Ui& ui, std::string_view label, std::string& text, float width, bool align_right);

// A search field inset 8 points on both sides with 8 points of space below; Escape while it is being
// edited empties it. Returns the row's interaction.
Response search_box(Ui& ui, std::string& text, std::string_view hint);

// 28 points high, the magnifier glyph at the left.
Response search_field(Ui& ui, std::string& text, std::string_view hint, float width);

}  // namespace tessel_ui::widgets
