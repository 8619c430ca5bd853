// Protobuf encoding (as the reader's header describes it): a tag is the varint of field number × 8 +
// wire type, varints go low 7 bits first with the top bit set on all but the last byte, 32-bit and
// 64-bit values are little-endian, and a length-delimited field is its tag, the varint of its length
// and the bytes. sparkplug_b.proto field numbers: Payload 1 timestamp, 2 metrics, 3 seq, 4 uuid,
// 5 body; Metric 1 name, 2 alias, 3 timestamp, 4 datatype, 5-7 flags, 8 metadata, 9 properties,
// 10-19 the value one-of.
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <string_view>

namespace mqtt_core::sparkplug {
namespace {

class Out {
public:
    std::vector<std::uint8_t> bytes;

    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    void tag(std::uint32_t field, std::uint8_t wire) { varint(std::uint64_t{field} << 3 | wire); }
    void u(std::uint32_t field, std::uint64_t v) {
        tag(field, 0);
        varint(v);
    }
    void fixed(std::uint32_t field, std::uint64_t v, int size) {
        tag(field, size == 4 ? 5 : 1);
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void ld(std::uint32_t field, const std::uint8_t* data, std::size_t n) {
        tag(field, 2);
        varint(n);
        bytes.insert(bytes.end(), data, data + n);
    }
    void ld(std::uint32_t field, const std::vector<std::uint8_t>& data) { ld(field, data.data(), data.size()); }
    void ld(std::uint32_t field, std::string_view s) {
        ld(field, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
};

void write_value(Out& o, const MetricValue& v) {
    std::visit(
        [&o](const auto& x) {
            using X = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_same_v<X, IntValue>) o.u(10, x.value);  // 32 bits, never sign-extended
            else if constexpr (std::is_same_v<X, LongValue>) o.u(11, x.value);
            else if constexpr (std::is_same_v<X, FloatValue>) o.fixed(12, std::bit_cast<std::uint32_t>(x.value), 4);
            else if constexpr (std::is_same_v<X, DoubleValue>) o.fixed(13, std::bit_cast<std::uint64_t>(x.value), 8);
            else if constexpr (std::is_same_v<X, BooleanValue>) o.u(14, x.value ? 1 : 0);
            else if constexpr (std::is_same_v<X, StringValue>) o.ld(15, x.value);
            else if constexpr (std::is_same_v<X, BytesValue>) o.ld(16, x.value);
            else if constexpr (std::is_same_v<X, DatasetValue>) o.ld(17, x.value);
            else if constexpr (std::is_same_v<X, TemplateValue>) o.ld(18, x.value);
            else o.ld(19, x.value);
        },
        v);
}

std::vector<std::uint8_t> encode_metric(const Metric& m) {
    Out o;
    if (m.name) o.ld(1, *m.name);
    if (m.alias) o.u(2, *m.alias);
    if (m.timestamp) o.u(3, *m.timestamp);
    if (m.datatype) o.u(4, *m.datatype);
    if (m.is_historical) o.u(5, 1);
    if (m.is_transient) o.u(6, 1);
    if (m.is_null) o.u(7, 1);
    if (m.metadata) o.ld(8, *m.metadata);
    if (m.properties) o.ld(9, *m.properties);
    if (m.value) write_value(o, *m.value);
    return std::move(o.bytes);
}

// A float cut toward zero and saturated at the 64-bit limits; NaN gives 0.
template <class F>
std::int64_t to_integer(F f) {
    if (std::isnan(f)) return 0;
    constexpr F limit = 9223372036854775808.0;  // 2^63, exact in both float and double
    if (f >= limit) return std::numeric_limits<std::int64_t>::max();
    if (f < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(f);
}

// The range a datatype of 1 to 8 carries: the reader keeps only the low 8, 16 or 32 bits of Int8 to
// Int32 and UInt8, UInt16, so a wider value would read back as another number.
bool fits(std::int64_t n, DataType dt) {
    switch (dt) {
        case datatype::Int8: return n >= INT8_MIN && n <= INT8_MAX;
        case datatype::Int16: return n >= INT16_MIN && n <= INT16_MAX;
        case datatype::Int32: return n >= INT32_MIN && n <= INT32_MAX;
        case datatype::UInt8: return n >= 0 && n <= UINT8_MAX;
        case datatype::UInt16: return n >= 0 && n <= UINT16_MAX;
        case datatype::UInt32: return n >= 0 && n <= static_cast<std::int64_t>(UINT32_MAX);
        case datatype::UInt64: return n >= 0;
        default: return true;
    }
}

// A signed integer under a datatype (the `Int` row of the conversion).
std::optional<MetricValue> from_int(std::int64_t n, DataType dt) {
    if (!fits(n, dt)) return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(n);
    switch (dt) {
        case datatype::Int8:
        case datatype::Int16:
        case datatype::Int32:
        case datatype::UInt8:
        case datatype::UInt16:
        case datatype::UInt32: return IntValue{static_cast<std::uint32_t>(bits)};  // two's complement, low 32 bits
        case datatype::Int64:
        case datatype::UInt64: return LongValue{bits};
        case datatype::DateTime: return n >= 0 ? std::optional<MetricValue>(LongValue{bits}) : std::nullopt;
        case datatype::Float: return FloatValue{static_cast<float>(n)};
        case datatype::Double: return DoubleValue{static_cast<double>(n)};
        case datatype::Boolean: return BooleanValue{n != 0};
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<MetricValue> metric_value_from_typed(TypedValue value, DataType dt) {
    using TV = TypedValue;
    return std::visit(
        [dt](auto& v) -> std::optional<MetricValue> {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, TV::Int>) {
                return from_int(v.value, dt);
            } else if constexpr (std::is_same_v<V, TV::UInt>) {
                if (dt == datatype::UInt64 || dt == datatype::DateTime) return LongValue{v.value};
                if (v.value >= std::uint64_t{1} << 63) return std::nullopt;
                return from_int(static_cast<std::int64_t>(v.value), dt);
            } else if constexpr (std::is_same_v<V, TV::Float> || std::is_same_v<V, TV::Double>) {
                if (dt == datatype::Float) return FloatValue{static_cast<float>(v.value)};
                if (dt == datatype::Double) return DoubleValue{static_cast<double>(v.value)};
                return from_int(to_integer(v.value), dt);
            } else if constexpr (std::is_same_v<V, TV::Boolean>) {
                if (dt == datatype::Boolean) return BooleanValue{v.value};
                return from_int(v.value ? 1 : 0, dt);
            } else if constexpr (std::is_same_v<V, TV::DateTime>) {
                if (dt == datatype::UInt64 || dt == datatype::DateTime) return LongValue{v.value};
                return std::nullopt;
            } else if constexpr (std::is_same_v<V, TV::Text>) {
                if (dt == datatype::String || dt == datatype::Text || dt == datatype::UUID)
                    return StringValue{std::move(v.value)};
                return std::nullopt;
            } else if constexpr (std::is_same_v<V, TV::Bytes>) {
                if (dt == datatype::DataSet) return DatasetValue{std::move(v.value)};
                if (dt == datatype::Template) return TemplateValue{std::move(v.value)};
                if (dt < datatype::DataSet || dt == datatype::PropertySet || dt == datatype::PropertySetList)
                    return std::nullopt;
                return BytesValue{std::move(v.value)};
            } else {
                return std::nullopt;  // a decoded DataSet or Template is not written back from its model
            }
        },
        value.value);
}

Metric Metric::make(std::string name, DataType datatype, TypedValue value) {
    Metric m;
    m.name = std::move(name);
    m.datatype = datatype;
    m.value = metric_value_from_typed(std::move(value), datatype);
    return m;
}

}  // namespace mqtt_core::sparkplug

namespace mqtt_core::sparkplug::pb {

std::vector<std::uint8_t> encode_payload(const Payload& p) {
    Out o;
    if (p.timestamp) o.u(1, *p.timestamp);
    for (const auto& m : p.metrics) o.ld(2, encode_metric(m));
    if (p.seq) o.u(3, *p.seq);
    if (p.uuid) o.ld(4, *p.uuid);
    if (p.body) o.ld(5, *p.body);
    return std::move(o.bytes);
}

}  // namespace mqtt_core::sparkplug::pb
