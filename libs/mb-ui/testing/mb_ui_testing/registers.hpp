#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <mb_core/map.hpp>

namespace mb_ui_test {

// A map register with the fields most tests care about; the rest keep their defaults.
inline mb_core::Register reg(std::uint16_t address, std::string name, mb_core::ValueType type,
                             mb_core::RegisterKind kind = mb_core::RegisterKind::Holding) {
    mb_core::Register r;
    r.address = address;
    r.name = std::move(name);
    r.type = type;
    r.kind = kind;
    return r;
}

}  // namespace mb_ui_test
