// A form's one-line text (a field label, a heading): one unwrapped line in a box as wide as the
// text and 1.45 font sizes high, the text centred in it. Senses hover only.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace tessel_ui::form {

Response line_text(Ui& ui, std::string_view text, FontId font, Colour colour);

}  // namespace tessel_ui::form
