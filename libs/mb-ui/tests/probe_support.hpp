// The register the probe's tests and look program build their maps from.
#pragma once

#include <mb_core/map.hpp>

#include <cstdint>
#include <string>

namespace mb_ui_test {

inline mb_core::Register map_register(mb_core::RegisterKind kind, std::uint16_t address, mb_core::ValueType type,
                                      std::string name = "r") {
    mb_core::Register r;
    r.kind = kind;
    r.address = address;
    r.type = type;
    r.name = std::move(name);
    return r;
}

}  // namespace mb_ui_test
