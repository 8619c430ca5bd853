// One line of text at its natural size, allocated in the ui's layout and painted there; the
// panels' header texts are drawn with it.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace opc_ui::views {

// Allocates exactly the laid-out size (sensing hover only) and paints the text there; an empty
// text takes a zero-width area and paints nothing.
tessel_ui::Response painted_text(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour);

}  // namespace opc_ui::views
