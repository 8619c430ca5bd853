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

// Longer strings are the general writer's to refuse.
constexpr std::size_t max_string = 0x7FFF'FFFF;

std::size_t string_size(const opc_core::NullableString& text) { return 4 + (text ? text->size() : 0); }

// The bytes a NodeId takes in its numeric or string form; none for the other forms.
std::optional<std::size_t> node_id_size(const opc_core::NodeId& id) {
    if (const auto* number = std::get_if<std::uint32_t>(&id.identifier)) {
        if (id.namespace_index == 0 && *number < 256) return 2;
        if (id.namespace_index < 256 && *number < 65'536) return 4;
        return 7;
    }
    if (const auto* text = std::get_if<std::string>(&id.identifier); text && text->size() <= max_string)
        return 3 + 4 + text->size();
    return std::nullopt;
}

template <class T>
std::uint8_t* put(std::uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof(T));
    return p + sizeof(T);
}

std::uint8_t* put_string(std::uint8_t* p, const opc_core::NullableString& text) {
    if (!text) return put(p, std::int32_t{-1});
    p = put(p, static_cast<std::int32_t>(text->size()));
    std::memcpy(p, text->data(), text->size());
    return p + text->size();
}

// Writes a NodeId that `node_id_size` measured.
std::uint8_t* put_node_id(std::uint8_t* p, const opc_core::NodeId& id) {
    const std::uint16_t ns = id.namespace_index;
    if (const auto* number = std::get_if<std::uint32_t>(&id.identifier)) {
        if (ns == 0 && *number < 256) return put(put(p, std::uint8_t{0}), static_cast<std::uint8_t>(*number));
        if (ns < 256 && *number < 65'536)
            return put(put(put(p, std::uint8_t{1}), static_cast<std::uint8_t>(ns)), static_cast<std::uint16_t>(*number));
        return put(put(put(p, std::uint8_t{2}), ns), *number);
    }
    const auto& text = std::get<std::string>(id.identifier);
    p = put(put(p, std::uint8_t{3}), ns);
    p = put(p, static_cast<std::int32_t>(text.size()));
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// Room for `size` more bytes at the end of the writer's buffer.
std::uint8_t* grow(c::writer::Writer& w, std::size_t size) {
    const std::size_t at = w.bytes.size();
    w.bytes.resize(at + size);
    return w.bytes.data() + at;
}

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

bool write_node_id(c::writer::Writer& w, const opc_core::NodeId& node_id) {
    if constexpr (!little_endian) return false;
    const auto size = node_id_size(node_id);
    if (!size) return false;
    put_node_id(grow(w, *size), node_id);
    return true;
}

bool write_read_value_id(c::writer::Writer& w, const opc_core::NodeId& node_id, std::uint32_t attribute_id,
                         const opc_core::NullableString& index_range, const opc_core::QualifiedName& data_encoding) {
    if constexpr (!little_endian) return false;
    const auto node_size = node_id_size(node_id);
    if (!node_size || (index_range && index_range->size() > max_string) ||
        (data_encoding.name && data_encoding.name->size() > max_string))
        return false;
    const std::size_t size = *node_size + 4 + string_size(index_range) + 2 + string_size(data_encoding.name);
    std::uint8_t* p = put_node_id(grow(w, size), node_id);
    p = put_string(put(p, attribute_id), index_range);
    put_string(put(p, data_encoding.namespace_index), data_encoding.name);
    return true;
}

bool read_data_value(c::Decoder& d, opc_core::DataValue& into) {
    if constexpr (!little_endian) return false;
    if (d.recording() || d.remaining() < 1) return false;
    const std::uint8_t* p = d.input.data() + d.position;
    const std::uint8_t mask = p[0];
    // The sizes of Boolean (type 1) to Double (type 11), by type id.
    static constexpr std::array<std::uint8_t, 12> scalar_sizes{0, 1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    std::size_t need = 1;
    std::uint8_t type = 0;
    if (mask & 0x01) {
        if (d.depth >= d.limits.max_depth || d.remaining() < 2) return false;
        type = p[1];
        // A null Variant (0), or a scalar of a fixed size without array flags.
        if (type >= scalar_sizes.size()) return false;
        need += 1 + scalar_sizes[type];
    }
    if (mask & 0x02) need += 4;
    if (mask & 0x04) need += 8;
    if (mask & 0x10) need += 2;
    if (mask & 0x08) need += 8;
    if (mask & 0x20) need += 2;
    if (d.remaining() < need) return false;
    std::size_t at = 1;
    auto take = [&]<class T>(std::optional<T>& field, std::uint8_t bit) {
        if (!(mask & bit)) return field.reset();
        T value;
        std::memcpy(&value, p + at, sizeof(T));
        at += sizeof(T);
        field = value;
    };
    if (mask & 0x01) {
        ++at;
        opc_core::Value& value = into.value.emplace();
        auto scalar = [&]<class T>(T) {
            T number;
            std::memcpy(&number, p + at, sizeof(T));
            value.emplace<opc_core::Variant>(number);
        };
        switch (type) {
            case 0: break;  // a null Variant: a value that is present and null
            case 1: value.emplace<opc_core::Variant>(p[at] != 0); break;
            case 2: scalar(std::int8_t{}); break;
            case 3: scalar(std::uint8_t{}); break;
            case 4: scalar(std::int16_t{}); break;
            case 5: scalar(std::uint16_t{}); break;
            case 6: scalar(std::int32_t{}); break;
            case 7: scalar(std::uint32_t{}); break;
            case 8: scalar(std::int64_t{}); break;
            case 9: scalar(std::uint64_t{}); break;
            case 10: scalar(float{}); break;
            case 11: scalar(double{}); break;
        }
        at += scalar_sizes[type];
    } else {
        into.value.reset();
    }
    // In the order of the wire, which is not the order of the mask bits.
    take(into.status, 0x02);
    take(into.source_timestamp, 0x04);
    take(into.source_picoseconds, 0x10);
    take(into.server_timestamp, 0x08);
    take(into.server_picoseconds, 0x20);
    d.position += at;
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
