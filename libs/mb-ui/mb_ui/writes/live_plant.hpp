// The live-plant confirmation box: before a write to a connection marked live plant the user types
// a given word (a register's name, a write group's name) into a box that names the connection.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace mb_ui::writes {

// The avatar colour of a connection's colour text: every leading "#" skipped, then exactly six
// characters as three hexadecimal pairs (a pair that does not parse gives 0x6E); any other length
// gives #6E7380.
tessel_ui::Colour avatar_colour(std::string_view colour_text);

struct LivePlantConfirm {
    bool matches = false;           // the typed text, trimmed, equals the expected word exactly
    tessel_ui::Response field;      // the text field
};

// Draws the box: the connection's avatar and "<name> is a live plant. Type <expected> to confirm.",
// then the text field editing `typed`. With `take_focus` the field starts being edited.
LivePlantConfirm confirm_live_plant(tessel_ui::Ui& ui, std::string_view name, std::string_view colour_text,
                                    std::string_view expected, std::string& typed, bool take_focus);

}  // namespace mb_ui::writes
