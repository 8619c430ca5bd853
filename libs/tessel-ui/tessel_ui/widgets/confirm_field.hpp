// The type-to-confirm field guarding destructive actions on live plant: a tinted box that names the
// connection, says what it is and asks for an exact text before the action is allowed.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace tessel_ui::widgets {

// (the typed text, without leading and trailing white space, equals `expected` byte for byte; the
// text field's interaction). Reads "<subject> <statement>. Type <expected> to confirm." after the
// connection's marker tile. With `take_focus` the field is asked to take the keyboard (until it has
// it, so callers pass it until the field first reports `has_focus`).
std::pair<bool, Response> confirm_field(Ui& ui, Colour marker_colour, std::string_view marker_label,
                                        std::string_view subject, std::string_view statement,
                                        std::string_view expected, std::string& typed, bool take_focus = false);

}  // namespace tessel_ui::widgets
