// The demo decoder page's list of a pasted frame's header fields: a "Header" section and one
// key-value row per field, in the order the decoder read them.
#pragma once

#include <tessel_ui/ui.hpp>

#include <span>
#include <string>

namespace halvex::demo {

struct HeaderField {
    std::string name;
    std::string value;
};

// Draws the section header and, below it, each field's name as the key and its value in the
// theme's text colour; a list without fields shows the section header alone.
void header_fields(tessel_ui::Ui& ui, std::span<const HeaderField> fields);

}  // namespace halvex::demo
