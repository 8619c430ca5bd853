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
// connection's marker tile.
std::pair<bool, Response> confirm_field(Ui& ui, Colour marker_colour, std::string_view marker_label,
                                        std::string_view subject, std::string_view statement,
                                        std::string_view expected, std::string& typed);

}  // namespace tessel_ui::widgets
