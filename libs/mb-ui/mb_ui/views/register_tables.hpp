// Which of a map's four tables hold single bits (coils and discrete inputs) and which hold 16-bit
// registers (input and holding registers).
#pragma once

#include <mb_core/map.hpp>

#include <optional>
#include <string_view>

namespace mb_ui::views {

inline bool bit_table(mb_core::RegisterKind kind) {
    return kind == mb_core::RegisterKind::Coil || kind == mb_core::RegisterKind::Discrete;
}

inline bool word_table(mb_core::RegisterKind kind) {
    return kind == mb_core::RegisterKind::Input || kind == mb_core::RegisterKind::Holding;
}

// The table whose name (`mb_core::kind_text`: "coil", "discrete", "input", "holding") is `text`.
inline std::optional<mb_core::RegisterKind> kind_named(std::string_view text) {
    using mb_core::RegisterKind;
    for (const auto kind : {RegisterKind::Coil, RegisterKind::Discrete, RegisterKind::Input, RegisterKind::Holding})
        if (mb_core::kind_text(kind) == text) return kind;
    return std::nullopt;
}

}  // namespace mb_ui::views
