// Which of a map's four tables hold single bits (coils and discrete inputs) and which hold 16-bit
// registers (input and holding registers).
#pragma once

#include <mb_core/map.hpp>

namespace mb_ui {

inline bool bit_table(mb_core::RegisterKind kind) {
    return kind == mb_core::RegisterKind::Coil || kind == mb_core::RegisterKind::Discrete;
}

inline bool word_table(mb_core::RegisterKind kind) {
    return kind == mb_core::RegisterKind::Input || kind == mb_core::RegisterKind::Holding;
}

}  // namespace mb_ui
