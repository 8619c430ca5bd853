/*
 * Decodes the answers to metadata reads and files them in a live entry's item_meta.
 * apply_meta_value chooses by attribute: descriptions and access levels are stored under the node
 * read, while a property's value goes through property_owners to the item it belongs to. Units and
 * ranges arrive as binary structure bodies, which are taken apart by byte position. The rest lists
 * the nodes to ask about and moves the setup state when a definition is added.
 */
#include <opc_ui/live/item_meta.hpp>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>

namespace opc_ui::live {

namespace {

// The result points into `value` and lives no longer than it. The object's type is not examined,
// so the caller must know which structure it expects.
const opc_core::ByteString* binary_body(const opc_core::Value& value) {
    const opc_core::Variant* scalar = value.scalar();
    const auto* object = scalar ? std::get_if<opc_core::Box<opc_core::ExtensionObject>>(scalar) : nullptr;
    if (!object) return nullptr;
    const auto* binary = std::get_if<opc_core::ExtensionObject::Binary>(&(*object)->body);
    return binary && binary->bytes ? &*binary->bytes : nullptr;
}

// Little-endian reads over a body that never run past its end.
struct BodyReader {
    // `at` never passes bytes.size(), so the unsigned subtractions below cannot wrap around.
    const opc_core::ByteString& bytes;
    std::size_t at = 0;

    std::optional<std::uint32_t> u32() {
        if (bytes.size() - at < 4) return std::nullopt;
        std::uint32_t v = 0;
        // The highest byte goes in first: 02 01 00 00 gives 0x00000102, which is 258.
        for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
        at += 4;
        return v;
    }
    // A String: Int32 length, negative for null; true when it fitted, `out` the text if not null.
    bool string(std::optional<std::string>& out) {
        const auto length = u32();
        if (!length) return false;
        const auto n = static_cast<std::int32_t>(*length);
        // A null string uses up its four length bytes and leaves `out` unset; a length of 0 sets
        // it to an empty text.
        if (n < 0) return true;
        // Compares with what is left instead of adding `n` to `at`, so a huge length from the
        // server cannot overflow the check.
        if (bytes.size() - at < static_cast<std::size_t>(n)) return false;
        out.emplace(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + n);
        at += static_cast<std::size_t>(n);
        return true;
    }
    std::optional<std::uint8_t> byte() {
        if (at >= bytes.size()) return std::nullopt;
        return bytes[at++];
    }
};

// Does no bounds check: the caller must have made sure that eight bytes follow `at`.
double little_endian_double(const opc_core::ByteString& bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
}

// Creates a default entry when the node has none yet.
ItemMeta& meta_of(LiveEntry& entry, const opc_core::NodeId& node) { return entry.item_meta[node]; }

}  // namespace

std::vector<opc_core::NodeId> definition_item_nodes(const std::vector<SubscriptionDefinition>& definitions) {
    std::vector<opc_core::NodeId> out;
    // The set only answers whether a node was seen; the vector keeps the order. Items A, B and
    // then B, C give A, B, C.
    std::set<opc_core::NodeId> seen;
    for (const auto& definition : definitions)
        for (const auto& item : definition.items)
            if (seen.insert(item.node).second) out.push_back(item.node);
    return out;
}

std::optional<std::string> decode_eu_information(const opc_core::Value& value) {
    const opc_core::ByteString* body = binary_body(value);
    if (!body) return std::nullopt;
    BodyReader reader{*body};
    std::optional<std::string> namespace_uri;
    if (!reader.string(namespace_uri) || !reader.u32()) return std::nullopt;  // namespaceUri, unitId
    const auto mask = reader.byte();
    if (!mask) return std::nullopt;
    std::optional<std::string> locale;
    std::optional<std::string> text;
    // The mask tells which fields are present: bit 1 the locale, bit 2 the text. The locale is
    // read only to move past it; with mask 2 the text follows the mask directly, and with mask 0
    // there is none.
    if ((*mask & 1) != 0 && !reader.string(locale)) return std::nullopt;
    if ((*mask & 2) != 0 && !reader.string(text)) return std::nullopt;
    return text;
}

std::optional<std::pair<double, double>> decode_range(const opc_core::Value& value) {
    const opc_core::ByteString* body = binary_body(value);
    // Two doubles of eight bytes each; little_endian_double relies on this check.
    if (!body || body->size() < 16) return std::nullopt;
    const double low = little_endian_double(*body, 0);
    const double high = little_endian_double(*body, 8);
    if (!std::isfinite(low) || !std::isfinite(high)) return std::nullopt;
    return std::pair{low, high};
}

void apply_meta_value(LiveEntry& entry, const opc_engine::engine::shared::ReadValue& read) {
    if (!read.value.value) return;
    const opc_core::Value& value = *read.value.value;
    const opc_core::Variant* scalar = value.scalar();
    switch (read.attribute) {
    case attribute_value: {
        const auto owner = entry.property_owners.find(read.node);
        if (owner == entry.property_owners.end()) return;
        const auto [item, property] = owner->second;
        ItemMeta& meta = meta_of(entry, item);
        // A value that does not decode replaces what was known: the units become empty and the
        // range none.
        if (property == MetaProperty::EngineeringUnits) meta.engineering_units = decode_eu_information(value).value_or("");
        else meta.range = decode_range(value);
        return;
    }
    case attribute_description: {
        ItemMeta& meta = meta_of(entry, read.node);
        // Cleared first, so a null text or a value of another type leaves no old description
        // behind.
        meta.description.clear();
        if (const auto* text = scalar ? std::get_if<opc_core::LocalizedText>(scalar) : nullptr) {
            if (text->text) meta.description = *text->text;
        } else if (const auto* s = scalar ? std::get_if<opc_core::NullableString>(scalar) : nullptr) {
            if (*s) meta.description = **s;
        }
        return;
    }
    case attribute_user_access_level: {
        const auto* level = scalar ? std::get_if<std::uint8_t>(scalar) : nullptr;
        // Bit 2 is the CurrentWrite right: level 3 is writable, level 1 is not, and a value that
        // is not a byte counts as not writable.
        meta_of(entry, read.node).writable = level && (*level & 2) != 0;
        return;
    }
    default: return;
    }
}

void definition_appended(LiveEntry& entry) {
    // Start needs no mark, as no round has begun. A running round keeps its state and only gets
    // the redo flag.
    if (entry.setup == SetupState::Done) entry.setup = SetupState::LocateItems;
    else if (entry.setup != SetupState::Start) entry.setup_redo = true;
}

}  // namespace opc_ui::live
