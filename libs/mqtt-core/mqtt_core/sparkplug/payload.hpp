// The in-memory form of a Sparkplug B payload: the messages of the published schema sparkplug_b.proto
// (Sparkplug 3.0 §6.4: Payload, Metric, DataSet, Template, Parameter). Optional fields stay optional,
// which differs from zero. DataSet and Template values travel inside a metric as their raw bytes and
// are decoded on demand, so a metric with a broken DataSet still reads and can be written back as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mqtt_core::sparkplug {

using ByteString = std::vector<std::uint8_t>;

// The Sparkplug B datatype code. 0 to 34 are the values of the schema's DataType enumeration.
using DataType = std::uint32_t;
namespace datatype {
inline constexpr DataType Unknown = 0, Int8 = 1, Int16 = 2, Int32 = 3, Int64 = 4, UInt8 = 5, UInt16 = 6, UInt32 = 7,
                          UInt64 = 8, Float = 9, Double = 10, Boolean = 11, String = 12, DateTime = 13, Text = 14,
                          UUID = 15, DataSet = 16, Bytes = 17, File = 18, Template = 19, PropertySet = 20,
                          PropertySetList = 21, Int8Array = 22, DateTimeArray = 34;
inline constexpr DataType last_known = 34;
}  // namespace datatype

// The schema's name of a code ("Int8"), or "unknown datatype {}" above 34.
std::string datatype_name(DataType code);
// The code as a conversion uses it: above 34 counts as Unknown.
constexpr DataType effective_datatype(DataType code) { return code > datatype::last_known ? 0 : code; }

// The value one-of of a metric as it travels (Metric fields 10 to 19).
struct IntValue { std::uint32_t value = 0; friend bool operator==(const IntValue&, const IntValue&) = default; };
struct LongValue { std::uint64_t value = 0; friend bool operator==(const LongValue&, const LongValue&) = default; };
struct FloatValue { float value = 0; friend bool operator==(const FloatValue&, const FloatValue&) = default; };
struct DoubleValue { double value = 0; friend bool operator==(const DoubleValue&, const DoubleValue&) = default; };
struct BooleanValue { bool value = false; friend bool operator==(const BooleanValue&, const BooleanValue&) = default; };
struct StringValue { std::string value; friend bool operator==(const StringValue&, const StringValue&) = default; };
struct BytesValue { ByteString value; friend bool operator==(const BytesValue&, const BytesValue&) = default; };
struct DatasetValue { ByteString value; friend bool operator==(const DatasetValue&, const DatasetValue&) = default; };
struct TemplateValue { ByteString value; friend bool operator==(const TemplateValue&, const TemplateValue&) = default; };
struct ExtensionValue { ByteString value; friend bool operator==(const ExtensionValue&, const ExtensionValue&) = default; };

using MetricValue = std::variant<IntValue, LongValue, FloatValue, DoubleValue, BooleanValue, StringValue, BytesValue,
                                 DatasetValue, TemplateValue, ExtensionValue>;

struct TypedValue;

struct Metric {
    std::optional<std::string> name;
    std::optional<std::uint64_t> alias;
    std::optional<std::uint64_t> timestamp;  // milliseconds since 1970-01-01 UTC
    std::optional<DataType> datatype;
    bool is_historical = false;
    bool is_transient = false;
    bool is_null = false;
    std::optional<ByteString> metadata;    // the raw MetaData message
    std::optional<ByteString> properties;  // the raw PropertySet message
    std::optional<MetricValue> value;

    // A metric with this name and datatype and the value converted for it: no value when the datatype
    // cannot carry it (the caller decides what then), everything else absent or false.
    static Metric make(std::string name, DataType datatype, TypedValue value);
    friend bool operator==(const Metric&, const Metric&) = default;
};

struct Payload {
    std::optional<std::uint64_t> timestamp;
    std::vector<Metric> metrics;
    std::optional<std::uint64_t> seq;  // not limited to 0-255 when read
    std::optional<std::string> uuid;
    std::optional<ByteString> body;
    friend bool operator==(const Payload&, const Payload&) = default;
};

struct Parameter;

struct DataSet {
    using Cell = std::optional<TypedValue>;  // absent when the element carried no usable value
    std::optional<std::uint64_t> num_of_columns;
    std::vector<std::string> columns;
    std::vector<DataType> types;
    std::vector<std::vector<Cell>> rows;
    // The comparisons of the three recursive types are defined out of line, where all are complete, so
    // that no compiler has to resolve the recursion while checking a class.
    friend bool operator==(const DataSet&, const DataSet&);
};

struct Template {
    std::optional<std::string> version;
    std::vector<Metric> metrics;
    std::vector<Parameter> parameters;
    std::optional<std::string> template_ref;
    bool is_definition = false;

    // "Template definition v1.2 · 3 metrics"
    std::string kind_text() const;
    friend bool operator==(const Template&, const Template&);
};

// A value converted by its datatype, as the views, recordings and the session tracker use it.
struct TypedValue {
    struct Int { std::int64_t value = 0; friend bool operator==(const Int&, const Int&) = default; };
    struct UInt { std::uint64_t value = 0; friend bool operator==(const UInt&, const UInt&) = default; };
    struct Float { float value = 0; friend bool operator==(const Float&, const Float&) = default; };
    struct Double { double value = 0; friend bool operator==(const Double&, const Double&) = default; };
    struct Boolean { bool value = false; friend bool operator==(const Boolean&, const Boolean&) = default; };
    struct Text { std::string value; friend bool operator==(const Text&, const Text&) = default; };
    struct Bytes { ByteString value; friend bool operator==(const Bytes&, const Bytes&) = default; };
    struct DateTime { std::uint64_t value = 0; friend bool operator==(const DateTime&, const DateTime&) = default; };

    std::variant<Int, UInt, Float, Double, Boolean, Text, Bytes, DateTime, sparkplug::DataSet, sparkplug::Template> value;

    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }
    friend bool operator==(const TypedValue&, const TypedValue&);
};

struct Parameter {
    std::optional<std::string> name;
    std::optional<DataType> type;
    std::optional<TypedValue> value;
    friend bool operator==(const Parameter&, const Parameter&) = default;
};

// The raw value converted by the datatype: integers by width and sign for 1 to 8, DateTime for 13;
// everything else by its raw kind. DataSet and Template bytes are decoded (Bytes when they do not
// decode). Never fails.
TypedValue typed_value(const MetricValue& raw, DataType datatype);

// None when the metric is null or has no value; otherwise its value typed by its own datatype when
// present and known, else by `fallback` (none counts as Unknown).
std::optional<TypedValue> metric_typed_value(const Metric& metric, std::optional<DataType> fallback);

// The birth/death sequence number: the value of the first metric named "bdSeq" (Sparkplug 3.0 §6.4.17),
// typed Int64 unless it says otherwise; none when it is null, absent, negative or not an integer.
std::optional<std::uint64_t> find_bd_seq(std::span<const Metric> metrics);

}  // namespace mqtt_core::sparkplug
