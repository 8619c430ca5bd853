// What a register map will do on the wire and what is wrong with it, worked out without any device:
// the read plan, one line per problem in a fixed order of rules (errors first), confirmations when
// nothing of a kind was found, and the map's own note. Pure; the page caches the list per map
// revision and address notation.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::map_editor {

// One problem or remark: severity 0 note, 1 warning, 2 error; `register_address` is the register
// concerned (for a gap, the gap's first address), none for the map header.
struct MapFinding {
    std::string text;
    std::optional<std::uint16_t> register_address;
    std::uint8_t severity = 0;
};

struct MapCheckLine {
    std::string text;
    bool info = false;
    std::uint8_t severity = 0;
    friend bool operator==(const MapCheckLine&, const MapCheckLine&) = default;
};

// How a line is drawn: passed, information, warning, error.
enum class CheckKind : std::uint8_t { Passed = 0, Info = 1, Warning = 2, Error = 3 };
CheckKind check_kind(const MapCheckLine& line);

std::vector<MapCheckLine> map_checks(const mb_core::Map& map, mb_core::Notation notation);

}  // namespace mb_ui::map_editor
