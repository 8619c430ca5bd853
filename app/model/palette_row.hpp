// Turning the actions plug-ins offer into rows of the command palette, and the process-wide set of
// interned texts those rows borrow their group headings and shortcut labels from.
#pragma once

#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

// A text of equal content that lives until the process ends. The first call with a content stores a
// copy; later calls with equal content give that copy. Callable from any thread.
std::string_view intern(std::string_view text);

// One row of the command palette.
struct PaletteRow {
    std::string_view group;  // interned
    Glyph glyph;
    std::string title;
    std::string subtitle;
    std::string search;           // lower-cased title, one blank, lower-cased subtitle
    std::size_t title_len = 0;    // bytes of the lower-cased title at the head of `search`
    std::optional<std::string_view> shortcut;  // interned
    std::optional<std::uint32_t> swatch;       // 0xAARRGGBB of the action's connection
    bool title_flag = false;                   // the title is an identifier (monospace style)
};

// The palette row of an action. The swatch is the colour of the action's connection when the
// registry's id map and merged list both know that id.
PaletteRow palette_row(const Registry& registry, const ProtocolAction& action);

}  // namespace halvex
