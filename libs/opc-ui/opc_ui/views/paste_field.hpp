// The body of the server page's paste box: a multi-line field over the pasted hex that parses the
// text again whenever the user changes it, so the decoded result below follows every keystroke.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

namespace opc_ui::views {

// Three monospace rows as wide as `box`; `focused` is set to whether the field holds the keyboard
// after this frame.
void paste_field(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const tessel_ui::theme::Colours& colours,
                 const tessel_ui::Rect& box, bool& focused);

}  // namespace opc_ui::views
