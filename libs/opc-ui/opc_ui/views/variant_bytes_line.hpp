// The line that shows a prepared write's encoded Variant: its first byte (the encoding byte)
// emphasised, a preview of the rest, and the type label. The write box and the write dialog both
// draw it.
#pragma once

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace opc_ui::views {

// "Variant " at 12 in secondary text; the first byte in "mono-medium" 12 and the preview of the
// rest (at most `max` pairs) in monospace 12, both in the code colour; the type label at 11 muted.
tessel_ui::TextJob variant_bytes_line(std::span<const std::uint8_t> bytes, std::string_view type_label,
                                      const tessel_ui::theme::Colours& palette, std::size_t max);

}  // namespace opc_ui::views
