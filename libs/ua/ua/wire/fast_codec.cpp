#include <ua/wire/fast_codec.hpp>

#include <hvx_core/utf8.hpp>

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ua::wire::fast {

namespace c = opc_core::codec;

namespace {

// Values are copied byte for byte, which is the wire's order only on a little-endian machine.
constexpr bool little_endian = std::endian::native == std::endian::little;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The text of a non-null string whose length prefix starts at `at`, with the bytes it takes; none
// when the general reader would fail or find it null.
std::optional<std::string_view> text_at(const c::Decoder& d, std::size_t at, std::size_t& taken) {
    const std::size_t left = d.remaining() - at;
    if (left < 4) return std::nullopt;
    const std::uint8_t* p = d.input.data() + d.position + at;
    const auto length = static_cast<std::int32_t>(le32(p));
    if (length < 0 || static_cast<std::uint64_t>(length) > d.limits.max_byte_len ||
        static_cast<std::size_t>(length) > left - 4)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(p + 4), static_cast<std::size_t>(length));
    if (!hvx_core::utf8::valid(text)) return std::nullopt;
    taken = 4 + text.size();
    return text;
}

void assign(std::string& into, std::string_view text) { into.assign(text.data(), text.size()); }

}  // namespace

bool read_node_id(c::Decoder& d, opc_core::NodeId& into) {
    if (d.recording() || d.remaining() < 2) return false;
    const std::uint8_t* p = d.input.data() + d.position;
    const std::size_t left = d.remaining();
    switch (p[0]) {
    case 0:
        into.namespace_index = 0;
        into.identifier = std::uint32_t{p[1]};
        d.position += 2;
        return true;
    case 1:
        if (left < 4) return false;
        into.namespace_index = p[1];
        into.identifier = std::uint32_t{le16(p + 2)};
        d.position += 4;
        return true;
    case 2:
        if (left < 7) return false;
        into.namespace_index = le16(p + 1);
        into.identifier = le32(p + 3);
        d.position += 7;
        return true;
    case 3: {
        if (left < 3) return false;
        std::size_t taken = 0;
        const auto text = text_at(d, 3, taken);
        if (!text) return false;
        into.namespace_index = le16(p + 1);
        if (auto* kept = std::get_if<std::string>(&into.identifier))
            assign(*kept, *text);
        else
            into.identifier.emplace<std::string>(*text);
        d.position += 3 + taken;
        return true;
    }
    default: return false;
    }
}

bool read_string(c::Decoder& d, opc_core::NullableString& into) {
    if (d.recording() || d.remaining() < 4) return false;
    if (le32(d.input.data() + d.position) == 0xFFFF'FFFFu) {
        into.reset();
        d.position += 4;
        return true;
    }
    std::size_t taken = 0;
    const auto text = text_at(d, 0, taken);
    if (!text) return false;
    if (into)
        assign(*into, *text);
    else
        into.emplace(*text);
    d.position += taken;
    return true;
}

bool write_data_value(c::writer::Writer& w, const opc_core::DataValue& dv) {
    if constexpr (!little_endian) return false;
    const opc_core::Variant* scalar = nullptr;
    if (dv.value) {
        scalar = dv.value->scalar();
        // Boolean (kind 0) to Double (kind 10): the scalars of a fixed size.
        if (!scalar || scalar->index() > 10 || w.depth >= w.limits.max_depth) return false;
    }
    // Mask, type, an eight-byte value, status, two timestamps with their picoseconds.
    std::array<std::uint8_t, 34> bytes;
    std::size_t n = 1;
    auto put = [&](const auto& value) {
        std::memcpy(bytes.data() + n, &value, sizeof(value));
        n += sizeof(value);
    };
    std::uint8_t mask = 0;
    if (scalar) {
        mask |= 0x01;
        bytes[n++] = static_cast<std::uint8_t>(scalar->index() + 1);
        std::visit(
            [&](const auto& value) {
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    bytes[n++] = value ? 1 : 0;
                else if constexpr (std::is_arithmetic_v<T>)
                    put(value);
            },
            static_cast<const opc_core::VariantData&>(*scalar));
    }
    // In the order of the wire, which is not the order of the mask bits.
    auto field = [&](const auto& value, std::uint8_t bit) {
        if (!value) return;
        mask |= bit;
        put(*value);
    };
    field(dv.status, 0x02);
    field(dv.source_timestamp, 0x04);
    field(dv.source_picoseconds, 0x10);
    field(dv.server_timestamp, 0x08);
    field(dv.server_picoseconds, 0x20);
    bytes[0] = mask;
    w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

}  // namespace ua::wire::fast
