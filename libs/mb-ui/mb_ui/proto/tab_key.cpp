/*
 * Converts between a page's target and the tab key that names it. tab_key writes the kind's word
 * plus the connection, unit or map file that the kind needs, and parse_tab_key reads these back,
 * returning none for a key that lacks a needed part. Both rely on the `kinds` table, so a new
 * target kind has to be added to the table, the variant and the switch together.
 */
#include <mb_ui/proto/tab_key.hpp>

#include <hvx_core/overloaded.hpp>

#include <array>

namespace mb_ui::proto {
namespace {

// The order must be that of the ViewTarget alternatives, since kind_text uses the variant's index
// as the position here.
constexpr std::array<std::string_view, 8> kinds{"device", "bus", "traffic", "scan", "sim", "address", "map", "recordings"};

// Accepts 0 to 255 in decimal, with one optional plus sign and leading zeros: "+7" and "007" both
// give 7. Empty text, "+", "-1", "1a" and "256" give none.
std::optional<std::uint8_t> unit_text(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
        // Checking after every digit keeps `value` at 2559 or less, so even a very long text can't
        // overflow it.
        if (value > 255) return std::nullopt;
    }
    return std::uint8_t(value);
}

}  // namespace

std::string_view kind_text(const ViewTarget& target) { return kinds[target.index()]; }

bool bound_to_connection(const ViewTarget& target) {
    return !std::holds_alternative<Map>(target) && !std::holds_alternative<Recordings>(target);
}

halvex::TabKey tab_key(const ViewTarget& target, std::optional<std::string_view> connection) {
    halvex::TabKey key = halvex::TabKey::make(std::string(kind_text(target)));
    if (bound_to_connection(target)) {
        key.target = std::string(connection.value_or(""));
        if (const auto* d = std::get_if<Device>(&target)) key.item = std::to_string(d->unit);
        return key;
    }
    if (const auto* m = std::get_if<Map>(&target)) key.item = m->file;
    // Without a connection in the key, the protocol is stated here; connection-bound keys return
    // earlier and keep what make() set.
    key.protocol = halvex::ProtocolKind::Modbus;
    return key;
}

std::optional<ViewTarget> parse_tab_key(const halvex::TabKey& key) {
    std::size_t index = 0;
    while (index < kinds.size() && kinds[index] != key.kind) ++index;
    // The case numbers are positions in `kinds`; an unknown word leaves `index` at 8 and reaches
    // the default.
    switch (index) {
        case 0:
            if (!key.target || !key.item) return std::nullopt;
            if (auto unit = unit_text(*key.item)) return Device{*unit};
            return std::nullopt;
        case 1: return key.target ? std::optional<ViewTarget>(Bus{}) : std::nullopt;
        case 2: return key.target ? std::optional<ViewTarget>(Traffic{}) : std::nullopt;
        case 3: return key.target ? std::optional<ViewTarget>(Scan{}) : std::nullopt;
        case 4: return key.target ? std::optional<ViewTarget>(Simulator{}) : std::nullopt;
        case 5: return key.target ? std::optional<ViewTarget>(Address{}) : std::nullopt;
        case 6:
            // A map belongs to no connection, so a key that names one is refused, as it is for
            // recordings below.
            if (key.target || !key.item) return std::nullopt;
            return Map{*key.item};
        case 7: return key.target ? std::nullopt : std::optional<ViewTarget>(Recordings{});
        default: return std::nullopt;
    }
}

}  // namespace mb_ui::proto
