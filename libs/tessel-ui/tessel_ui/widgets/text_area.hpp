// A multi-line text field for pasted text (hex dumps, payloads): the caller's text edited in place,
// a hint while it is empty, the field frame of the single-line fields. The toolkit edits and draws
// it in ImGui's look, scroll and child window, at rest and while edited alike: only the lines in
// view are drawn, and a key reads only the text around the caret, so a text of megabytes types as
// fast as a short one.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/edited_text.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessel_ui::widgets {

// `width` x `height` points (a width that is not finite: the available width). Monospace 12.5 when
// `mono`, else proportional 12.5; the hint in the muted colour while the text is empty; read-only
// while the ui is disabled. `changed` is
// set in the frame the user changed the text, `has_focus` while it is being edited.
// Without a revision, a field at rest compares its text with the one it found its lines in at
// every frame (some milliseconds for megabytes); an `EditedText` tells by its revision.
Response text_area(Ui& ui, std::string_view id, std::string& text, std::string_view hint, float width, float height,
                   bool mono);
Response text_area(Ui& ui, std::string_view id, EditedText& text, std::string_view hint, float width, float height,
                   bool mono);

// How a field inside a box its caller frames differs: the text in `text` instead of the strong text
// colour, and no fill, halo or border of its own.
struct TextAreaLook {
    std::optional<Colour> text{};
    bool framed = true;
    bool take_focus = false;  // the field starts being edited, the cursor after the last character
};
Response text_area(Ui& ui, std::string_view id, std::string& text, std::string_view hint, float width, float height,
                   bool mono, const TextAreaLook& look);

}  // namespace tessel_ui::widgets
