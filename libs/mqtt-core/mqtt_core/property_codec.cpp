// Property list layout (MQTT 5.0 §2.2.2.1): Property Length (Variable Byte Integer) | property*, where a
// property is an identifier byte (§2.2.2.2; every identifier defined so far fits one byte) and its value:
// Byte, Two or Four Byte Integer (big-endian), Variable Byte Integer, UTF-8 String or Binary Data (two-byte
// length, then the bytes) or a UTF-8 String Pair (two such strings).
#include <mqtt_core/property_codec.hpp>

#include <mqtt_core/packet.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_core {
namespace {

// Reads the value of the variant at index I, choosing the wire read at compile time from the C++
// value type. The identifier byte must already have been consumed. A failed read passes the
// reader's error on unchanged.
template <std::size_t I>
Decoded<Property> read_value(PacketReader& r, std::string_view name) {
    using Alt = std::variant_alternative_t<I, Property::Value>;
    using V = typename Alt::value_type;
    if constexpr (std::is_same_v<V, std::uint8_t>) {
        auto v = r.read_u8(name);
        if (!v) return std::unexpected(std::move(v.error()));
        return Property{Alt{*v}};
    } else if constexpr (std::is_same_v<V, std::uint16_t>) {
        auto v = r.read_u16(name);
        if (!v) return std::unexpected(std::move(v.error()));
        return Property{Alt{*v}};
    } else if constexpr (std::is_same_v<V, std::uint32_t>) {
        // Two wire types share std::uint32_t, so the table row has to decide between them. Only
        // Subscription Identifier is variable: its bytes 80 01 read as 128, whereas a Four Byte
        // Integer takes four bytes whatever its value.
        auto v = property_table()[I].type == PropertyType::VariableByteInteger ? r.read_variable_byte_integer(name)
                                                                               : r.read_u32(name);
        if (!v) return std::unexpected(std::move(v.error()));
        return Property{Alt{*v}};
    } else if constexpr (std::is_same_v<V, std::string>) {
        auto v = r.read_utf8_string(name);
        if (!v) return std::unexpected(std::move(v.error()));
        return Property{Alt{std::move(*v)}};
    } else if constexpr (std::is_same_v<V, Bytes>) {
        auto v = r.read_binary_data(name);
        if (!v) return std::unexpected(std::move(v.error()));
        return Property{Alt{std::move(*v)}};
    } else {
        // The only type left is the string pair. Each half gets its own label instead of `name`,
        // so an error tells which of the two failed.
        auto key = r.read_utf8_string("User Property name");
        if (!key) return std::unexpected(std::move(key.error()));
        auto value = r.read_utf8_string("User Property value");
        if (!value) return std::unexpected(std::move(value.error()));
        return Property{Alt{StringPair{std::move(*key), std::move(*value)}}};
    }
}

using ValueReader = Decoded<Property> (*)(PacketReader&, std::string_view);

// Expands to one function pointer per variant, which lets a row number known only at run time
// select a template instantiation. This relies on table rows and variants having the same order.
constexpr auto value_readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ValueReader, property_count>{&read_value<I>...};
}(std::make_index_sequence<property_count>{});

// Placement 0 is not a control packet type, so it is named here and never reaches
// packet_type_name.
std::string_view placement_name(std::uint8_t placement) {
    return placement == will_placement ? std::string_view("the Will Properties") : packet_type_name(placement);
}

std::string encoding_text(const PropertyInfo& info) {
    return fmt::format("0x{:02X} {}", info.identifier, property_type_text(info.type));
}

}  // namespace

// Works by narrowing the reader's limit to the announced block, reading properties until the block
// is used up, then restoring the limit. The restore happens only on success, and a failure may
// already have moved the rows out, so a caller must stop using the reader after an error.
Decoded<Properties> decode_properties(PacketReader& r, std::string_view section, std::uint8_t placement) {
    // Opened before the length is read, so the section row also covers the Property Length bytes.
    // Its end and value are filled in after the loop.
    auto section_row = r.begin_section(std::string(section), FieldKind::Properties, 1);

    const std::size_t length_start = r.position;
    auto length = r.read_variable_byte_integer("Property Length");
    if (!length) return std::unexpected(std::move(length.error()));
    if (r.annotate)
        r.push_field(length_start, "Property Length", "Variable Byte Integer", std::to_string(*length),
                     FieldKind::Properties, 2);
    // Must come before the limit is narrowed: it proves the block lies within the old limit, so
    // block_end can neither wrap nor widen what may be read.
    if (auto e = r.need("Properties", *length)) return *e;

    // Inside the block nothing may run past its end: that is a Malformed Packet whether or not more
    // input follows, so the block gets its own limit and is never "truncated".
    const std::size_t saved_limit = r.limit;
    const bool saved_truncated = r.truncated;
    const std::size_t block_end = r.position + *length;
    r.limit = block_end;
    r.truncated = false;

    Properties props;
    std::uint64_t seen = 0;
    // A length of 5 read up to position 12 gives block_end 17. A length of 0 skips the loop and
    // yields an empty list.
    while (r.position < block_end) {
        const std::size_t at = r.position;
        auto id = r.read_u8("Property Identifier");
        if (!id) return std::unexpected(std::move(id.error()));
        const PropertyInfo* info = property_info_by_id(*id);
        if (!info)
            return r.fail(fmt::format("0x{:02X} at offset {} is not a v5 property identifier", *id, at), at,
                          DecodeErrorKind::Malformed);
        if (!(info->placements & placement_bit(placement)))
            return r.fail(fmt::format("{} (0x{:02X}) is not allowed in {}", info->name, *id, placement_name(placement)),
                          at, DecodeErrorKind::ProtocolError);
        // One bit per identifier. The highest defined one is 0x2A (42), and undefined ones have
        // already returned, so the shift stays within 64 bits.
        const std::uint64_t bit = std::uint64_t{1} << *id;
        // Repeats depend on the placement: a second Topic Alias in a PUBLISH fails, a second User
        // Property passes, and a second Subscription Identifier passes in a PUBLISH but fails in a
        // SUBSCRIBE.
        if ((seen & bit) && !(info->repeats_in & placement_bit(placement)))
            return r.fail(fmt::format("{} appears twice (Protocol Error)", info->name), at,
                          DecodeErrorKind::ProtocolError);
        seen |= bit;

        // `info` points into the table's own array, so its distance from the start is the row
        // number, which is also the variant index: 19 for Topic Alias.
        const auto index = static_cast<std::size_t>(info - property_table().data());
        auto prop = value_readers[index](r, info->name);
        if (!prop) {
            DecodeError e = std::move(prop.error());
            // Matches the wording of PacketReader's messages, so rewording "needs" or "runs past"
            // there would disable this. The replacement is wanted because the reader would call
            // the block's end the end of the packet. Offset, kind and rows are kept.
            if (e.message.find("needs") != std::string::npos || e.message.find("runs past") != std::string::npos)
                e.message = fmt::format("{} runs past the Property Length", info->name);
            return std::unexpected(std::move(e));
        }
        // MQTT 5.0 §3.8.2.1.2: "It is a Protocol Error if the Subscription Identifier has a value of 0."
        if (const auto* sid = prop->get_if<SubscriptionIdentifier>(); sid && sid->value == 0)
            return r.fail("Subscription Identifier 0 is not allowed", at, DecodeErrorKind::ProtocolError);
        // The row starts at the identifier byte, not at the value. The check out here avoids
        // building the texts when nobody wants rows.
        if (r.annotate) r.push_field(at, std::string(info->name), encoding_text(*info), prop->value_text(),
                                     FieldKind::Properties, 2);
        props.push_back(std::move(*prop));
    }

    // Whatever follows the list has to be measured against the packet's own end again. No read can
    // pass the narrowed limit, so the position is now exactly block_end.
    r.limit = saved_limit;
    r.truncated = saved_truncated;
    // The section is held as an index because rows pushed in the loop may have reallocated the
    // vector.
    if (section_row && *section_row < r.fields.size()) {
        auto& row = r.fields[*section_row];
        row.end = r.position;
        row.value = props.empty() ? std::string("none") : fmt::format("{} · {} bytes", props.size(), *length);
    }
    return props;
}

namespace {

// The largest length a two-byte prefix can express.
constexpr std::size_t max_length_prefixed = 65'535;

// The identifier is written before the value is checked, so a failure leaves a partial property in
// `w`. Pass a scratch writer that is dropped on error, as encode_properties does.
std::expected<void, EncodeError> write_one(const Property& p, FieldWriter& w) {
    w.write_u8(p.identifier());
    return std::visit(
        [&](const auto& v) -> std::expected<void, EncodeError> {
            using V = typename std::remove_cvref_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<V, std::uint8_t>) {
                w.write_u8(v.value);
            } else if constexpr (std::is_same_v<V, std::uint16_t>) {
                w.write_u16(v.value);
            } else if constexpr (std::is_same_v<V, std::uint32_t>) {
                if (p.info().type == PropertyType::VariableByteInteger) {
                    // Four groups of 7 bits hold at most 268,435,455. The error can name
                    // Subscription Identifier outright, as no other property has this wire type.
                    if (v.value > max_variable_byte_integer)
                        return std::unexpected(EncodeError::value_too_large("Subscription Identifier"));
                    w.write_variable_byte_integer(v.value);
                } else {
                    w.write_u32(v.value);
                }
            } else if constexpr (std::is_same_v<V, std::string>) {
                if (v.value.size() > max_length_prefixed)
                    return std::unexpected(EncodeError::too_long("a property string", v.value.size()));
                w.write_with_length(std::string_view(v.value));
            } else if constexpr (std::is_same_v<V, Bytes>) {
                if (v.value.size() > max_length_prefixed)
                    return std::unexpected(EncodeError::too_long("a property's Binary Data", v.value.size()));
                w.write_with_length(std::span<const std::uint8_t>(v.value));
            } else {
                if (v.value.name.size() > max_length_prefixed)
                    return std::unexpected(EncodeError::too_long("a User Property name", v.value.name.size()));
                w.write_with_length(std::string_view(v.value.name));
                if (v.value.value.size() > max_length_prefixed)
                    return std::unexpected(EncodeError::too_long("a User Property value", v.value.value.size()));
                w.write_with_length(std::string_view(v.value.value));
            }
            return {};
        },
        p.value);
}

}  // namespace

// The properties are built in a separate block first, because the Property Length goes in front of
// them and itself takes one to four bytes depending on their size. A single Topic Alias of 5 gives
// the block 23 00 05, so the packet receives 03 23 00 05.
std::expected<void, EncodeError> encode_properties(std::span<const Property> props, FieldWriter& writer,
                                                   std::string_view section) {
    FieldWriter block(writer.annotating());
    for (const auto& p : props) {
        // Counted from the start of the block, not of the packet.
        const std::size_t start = block.size();
        if (auto ok = write_one(p, block); !ok) return ok;
        if (block.annotating())
            block.push_field(start, std::string(p.name()), encoding_text(p.info()), p.value_text(),
                             FieldKind::Properties, 2);
    }
    // Checked before anything reaches the packet's writer, so a failure leaves it as it was.
    if (block.size() > max_variable_byte_integer) return std::unexpected(EncodeError::value_too_large("Property Length"));

    const auto length = static_cast<std::uint32_t>(block.size());
    // The section is opened before the length and closed after the block is appended, so it spans
    // both. An empty list still writes a length byte of 0 and shows "none".
    auto section_row = writer.begin_section(std::string(section), FieldKind::Properties, 1);
    const std::size_t length_start = writer.size();
    writer.write_variable_byte_integer(length);
    if (writer.annotating())
        writer.push_field(length_start, "Property Length", "Variable Byte Integer", std::to_string(length),
                          FieldKind::Properties, 2);
    writer.append(std::move(block));
    writer.end_section(section_row,
                       props.empty() ? std::string("none") : fmt::format("{} · {} bytes", props.size(), length));
    return {};
}

}  // namespace mqtt_core
