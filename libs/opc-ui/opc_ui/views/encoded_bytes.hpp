// Encoded bytes as the value views show and take them: the line that shows a prepared write's
// encoded Variant (its first byte, the encoding byte, emphasised, a preview of the rest, and the
// type label), which the write box and the write dialog both draw; and the body of the paste box, a
// multi-line field over the pasted hex that parses the text again whenever the user changes it, so
// the decoded result below follows every keystroke.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace opc_ui::views {

// "Variant " at 12 in secondary text; the first byte in "mono-medium" 12 and the preview of the
// rest (at most `max` pairs) in monospace 12, both in the code colour; the type label at 11 muted.
tessel_ui::TextJob variant_bytes_line(std::span<const std::uint8_t> bytes, std::string_view type_label,
                                      const tessel_ui::theme::Colours& palette, std::size_t max);

// Three monospace rows as wide as `box`; `focused` is set to whether the field holds the keyboard
// after this frame.
void paste_field(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const tessel_ui::theme::Colours& colours,
                 const tessel_ui::Rect& box, bool& focused);

}  // namespace opc_ui::views
