// ImGui's single-line text field as the library's fields embed it. Only the library's sources
// include this header.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace tessel_ui::widgets::detail {

struct EditStyle {
    FontId font;
    Colour text;
    Colour hint;
    bool password = false;
    bool align_right = false;  // the text is drawn right-aligned while not being edited
    bool take_focus = false;   // the field starts being edited (from the next frame on)
};

// Whether ImGui's editor gives `text` back as it was: it holds 16-bit characters and C strings, so
// characters past U+FFFF (an emoji), bytes that are not UTF-8 and NUL bytes would come back as
// U+FFFD or cut the text short. Such a text is shown read-only: it can be selected and copied.
bool editor_keeps(std::string_view text);

// The field on `text` filling `area`, with a transparent frame of its own (the library's frame is
// drawn around it) and the text centred vertically. Its id derives from `id`; the result's rect is
// `area`, `has_focus` says it is being edited, `changed` that the text changed this frame.
Response edit_text(Ui& ui, ImGuiID id, const Rect& area, std::string& text, std::string_view hint,
                   const EditStyle& style);

}  // namespace tessel_ui::widgets::detail
