// The single-line field in which a value is typed (a method's input, a node's written value): no
// frame of its own, monospace text, a red stroke when what it holds is invalid, and a look that
// cannot be focused when it is disabled.
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace opc_ui::value_entry {

struct ValueFieldLook {
    bool invalid = false;
    bool enabled = true;
    bool take_focus = false;  // the field starts being edited, the cursor after the last character
};

// Allocates exactly `width` x `height` (a width that is not finite: the available width) and edits
// `text` inside it, 8 px in from the sides and 1 px from the top and bottom. The background is
// drawn under the text once the focus is known: a translucent halo while focused, then the field
// (half mixed with the raised surface when disabled) with a 1 px stroke, red when invalid. The
// response is that of the text edit over the whole area, recorded under `id`; a disabled field
// gives the area's.
tessel_ui::Response value_field(tessel_ui::Ui& ui, std::string_view id, std::string& text, const ValueFieldLook& look,
                                float width, float height);

}  // namespace opc_ui::value_entry
