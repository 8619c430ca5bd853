// The debug text of the value model. Every function appends one part to the text being built, so
// that a deep value is written in one pass without building and joining the texts of its parts.
#include <opc_core/value.hpp>

#include <opc_core/codec/text/value.hpp>

#include <hvx_core/debug_quoted.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <cmath>
#include <string_view>
#include <type_traits>

namespace opc_core {
namespace {

// Below 1e-4 and from 1e16 up, a float is written with an exponent.
constexpr int smallest_plain_exponent = -4;
constexpr int largest_plain_exponent = 15;

// These are declared ahead of the templates below because the Box, vector and optional overloads
// call put on their contents. Lookup there finds only overloads declared before the template,
// since argument-dependent lookup does not search this unnamed namespace. The types also contain
// one another, so no order of definitions alone would do.
void put(std::string& out, const Value& value);
void put(std::string& out, const Variant& variant);
void put(std::string& out, const VariantArray& array);
void put(std::string& out, const Structure& structure);
void put(std::string& out, const ExtensionObject& object);
void put(std::string& out, const DataValue& value);
void put(std::string& out, const DiagnosticInfo& info);
void put(std::string& out, const Guid& guid);
void put(std::string& out, const NodeId& node_id);
void put(std::string& out, const ExpandedNodeId& node_id);
void put(std::string& out, const QualifiedName& name);
void put(std::string& out, const LocalizedText& text);
void put(std::string& out, const StructureField& field);
void put(std::string& out, const ByteString& bytes);

// The code is written as a plain decimal number, so a status of 0 gives `StatusCode(0)`.
void put(std::string& out, StatusCode status) { out += "StatusCode(" + std::to_string(status.code) + ")"; }
// The ticks are written as stored, with no conversion to a calendar date.
void put(std::string& out, DateTime time) { out += "DateTime(" + std::to_string(time.ticks) + ")"; }
void put(std::string& out, BuiltinType type) { out += codec::text::builtin_type_name(type); }
void put(std::string& out, bool v) { out += v ? "true" : "false"; }
void put(std::string& out, const std::string& text) { out += hvx_core::debug_quoted(text); }

// bool is excluded here and has its own overload above, which writes a word instead of 1 or 0.
template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
void put(std::string& out, I v) {
    out += std::to_string(v);  // std::to_string widens 8-bit integers to numbers, not characters
}

template <class F>
    requires std::is_floating_point_v<F>
void put(std::string& out, F v) {
    // NaN and the infinities have no decimal digits, so they are dealt with before the digits are
    // computed. The sign of a NaN is not shown.
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    const auto digits = hvx_core::shortest_decimal::digits_of(v);
    // Both limits are themselves still plain: 1e-4 and 1e15 are written out, 1e-5 and 1e16 get an
    // exponent. Zero is kept out of the test, so it is written plain whatever exponent its digits
    // carry.
    const bool exponent_form = v != 0 && (digits.exponent < smallest_plain_exponent ||
                                          digits.exponent > largest_plain_exponent);
    if (exponent_form) {
        out += hvx_core::shortest_decimal::exponent_text(digits);
        return;
    }
    const std::string plain = hvx_core::shortest_decimal::plain_text(digits);
    out += plain;
    // A whole number gets a fraction, so a float 5 reads `5.0` and cannot be mistaken for the
    // integer `5`.
    if (plain.find('.') == std::string::npos) out += ".0";
}

// Bytes as the list of their decimal values.
void put_bytes(std::string& out, std::string_view bytes) {
    out += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ", ";
        // char may be signed, so without the cast the byte 0xFF could be written as -1 instead of
        // 255.
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    out += ']';
}
void put(std::string& out, const ByteString& bytes) {
    // The bytes are viewed in place, not copied; an empty byte string gives `[]`.
    put_bytes(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The box leaves no trace in the text: its content is written as if it were held directly. It is
// dereferenced without a test, so it must hold a value.
template <class T>
void put(std::string& out, const Box<T>& boxed) {
    put(out, *boxed);
}

// Elements go through put again, so lists nest to any depth. The numbers 1, 2 and 3 give `[1, 2,
// 3]`, and an empty vector gives `[]`.
template <class T>
void put(std::string& out, const std::vector<T>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        put(out, items[i]);
    }
    out += ']';
}

// An absent value and a present but empty one stay distinct: `None` for the first, `Some(...)`
// around the second.
template <class T>
void put(std::string& out, const std::optional<T>& v) {
    if (!v) {
        out += "None";
        return;
    }
    out += "Some(";
    put(out, *v);
    out += ')';
}

// `Name(payload)`.
template <class T>
void put_wrapped(std::string& out, std::string_view name, const T& payload) {
    out += name;
    out += '(';
    put(out, payload);
    out += ')';
}

// `Name { a: x, b: y }`, written member by member.
class Record {
public:
    // The opening is appended at once, and the string is held by reference, so it must outlive the
    // record.
    Record(std::string& out, std::string_view name) : out_(out) {
        out_ += name;
        out_ += " { ";
    }
    template <class T>
    Record& member(std::string_view name, const T& value) {
        return member_by(name, [&] { put(out_, value); });
    }
    // A member whose text `write` appends.
    template <class Write>
    Record& member_by(std::string_view name, Write write) {
        // The separator is written before each member except the first, which leaves none dangling
        // before the closing brace.
        if (!first_) out_ += ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
        write();
        return *this;
    }
    // The functions below chain calls on a temporary Record, which dies at the end of the full
    // expression, after its last member is written. A Record kept in a named variable would append
    // its brace only at the end of its scope, after any text written in between.
    ~Record() { out_ += " }"; }
    // A copy would have a destructor of its own and append a second closing brace.
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

private:
    std::string& out_;
    bool first_ = true;
};

// A status or a timestamp held as a bare number, written as the model type it stands for.
std::optional<StatusCode> as_status(const std::optional<std::uint32_t>& code) {
    // An absent number stays absent and is written `None`, while a present 0 becomes
    // `Some(StatusCode(0))`.
    if (!code) return std::nullopt;
    return StatusCode{*code};
}
std::optional<DateTime> as_time(const std::optional<std::int64_t>& ticks) {
    if (!ticks) return std::nullopt;
    return DateTime{*ticks};
}

// data4 is copied into a vector so that the vector overload writes it as a list of decimal
// numbers.
void put(std::string& out, const Guid& guid) {
    Record(out, "Guid")
        .member("data1", guid.data1)
        .member("data2", guid.data2)
        .member("data3", guid.data3)
        .member("data4", std::vector<std::uint8_t>(guid.data4.begin(), guid.data4.end()));
}

void put(std::string& out, const NodeId& node_id) {
    Record(out, "NodeId").member("namespace", node_id.namespace_index).member_by("identifier", [&] {
        // The arms append directly to `out`, the same string the Record writes to. That keeps the
        // order right because member_by runs this lambda after the label and before it returns.
        std::visit(hvx_core::overloaded{
                       [&](std::uint32_t n) { put_wrapped(out, "Numeric", n); },
                       [&](const std::string& s) { put_wrapped(out, "String", s); },
                       [&](const Guid& g) { put_wrapped(out, "Guid", g); },
                       [&](const ByteString& b) { put_wrapped(out, "Opaque", b); },
                   },
                   node_id.identifier);
    });
}

void put(std::string& out, const ExpandedNodeId& node_id) {
    Record(out, "ExpandedNodeId")
        .member("node_id", node_id.node_id)
        .member("namespace_uri", node_id.namespace_uri)
        .member("server_index", node_id.server_index);
}

void put(std::string& out, const QualifiedName& name) {
    Record(out, "QualifiedName").member("namespace", name.namespace_index).member("name", name.name);
}

void put(std::string& out, const LocalizedText& text) {
    Record(out, "LocalizedText").member("locale", text.locale).member("text", text.text);
}

// A structure field is the pair of its name and its value.
void put(std::string& out, const StructureField& field) {
    out += '(';
    put(out, field.name);
    out += ", ";
    put(out, field.value);
    out += ')';
}

void put(std::string& out, const Structure& structure) {
    Record(out, "Structure").member("type_name", structure.type_name).member("fields", structure.fields);
}

// The model keeps an XML body as text; it is shown as the byte string it is on the wire.
void put_xml_body(std::string& out, const NullableString& xml) {
    // A null body and an empty one stay distinct: `Xml(None)` against `Xml(Some([]))`. The text
    // `<a>` gives `Xml(Some([60, 97, 62]))`.
    if (!xml) {
        out += "Xml(None)";
        return;
    }
    out += "Xml(Some(";
    put_bytes(out, *xml);
    out += "))";
}

void put(std::string& out, const ExtensionObject& object) {
    Record(out, "ExtensionObject").member("type_id", object.type_id).member_by("body", [&] {
        // There is no catch-all arm, so a body alternative that fits none of these fails to
        // compile. A structure body shows its name twice, `Structure(Structure { ... })`: once for
        // the kind of body and once for the record itself.
        std::visit(hvx_core::overloaded{
                       [&](const ExtensionObject::NoBody&) { out += "None"; },
                       [&](const Structure& s) { put_wrapped(out, "Structure", s); },
                       [&](const ExtensionObject::Binary& b) { put_wrapped(out, "Binary", b.bytes); },
                       [&](const ExtensionObject::Xml& x) { put_xml_body(out, x.text); },
                   },
                   object.body);
    });
}

// Status and timestamps pass through as_status and as_time so that they carry their type's name;
// the picoseconds remain bare numbers.
void put(std::string& out, const DataValue& value) {
    Record(out, "DataValue")
        .member("value", value.value)
        .member("status", as_status(value.status))
        .member("source_timestamp", as_time(value.source_timestamp))
        .member("source_picoseconds", value.source_picoseconds)
        .member("server_timestamp", as_time(value.server_timestamp))
        .member("server_picoseconds", value.server_picoseconds);
}

void put(std::string& out, const DiagnosticInfo& info) {
    Record(out, "DiagnosticInfo")
        .member("symbolic_id", info.symbolic_id)
        .member("namespace_uri", info.namespace_uri)
        .member("localized_text", info.localized_text)
        .member("locale", info.locale)
        .member("additional_info", info.additional_info)
        .member("inner_status_code", as_status(info.inner_status_code))
        .member("inner_diagnostic_info", info.inner_diagnostic_info);
}

// The name of a Variant's kind: the built-in type's, "Structure" or "Array".
std::string_view kind_name(const Variant& variant) {
    // Structures and arrays have no built-in type, so only they reach the index test, which tells
    // the two apart.
    if (auto type = variant.builtin_type()) return codec::text::builtin_type_name(*type);
    return variant.index() == structure_kind ? "Structure" : "Array";
}

void put(std::string& out, const Variant& variant) {
    out += kind_name(variant);
    out += '(';
    // XmlElement has no put overload, so its own arm passes on the text inside. Other payloads
    // take the generic arm, where their type selects the overload.
    std::visit(hvx_core::overloaded{
                   [&](const XmlElement& xml) { put(out, xml.text); },
                   [&](const auto& payload) { put(out, payload); },
               },
               static_cast<const VariantData&>(variant));
    out += ')';
}

// The values are written as one list just as they are stored; the dimensions stand beside them and
// are not used to split that list into rows.
void put(std::string& out, const VariantArray& array) {
    Record(out, "VariantArray")
        .member("element_type", array.element_type)
        .member("values", array.values)
        .member("dimensions", array.dimensions);
}

// The outer name gives the shape and the Variant inside adds its kind, so a scalar reads
// `Scalar(Kind(payload))`. With neither a scalar nor an array the text is `Null`.
void put(std::string& out, const Value& value) {
    if (const Variant* scalar = value.scalar()) put_wrapped(out, "Scalar", *scalar);
    else if (const VariantArray* array = value.array()) put_wrapped(out, "Array", *array);
    else out += "Null";
}

// Starts the one string that the whole recursion appends to; the type of `v` selects the put
// overload.
template <class T>
std::string text_of(const T& v) {
    std::string out;
    put(out, v);
    return out;
}

}  // namespace

std::string debug_text(const Value& value) { return text_of(value); }
std::string debug_text(const Variant& variant) { return text_of(variant); }
std::string debug_text(const VariantArray& array) { return text_of(array); }
std::string debug_text(const Structure& structure) { return text_of(structure); }
std::string debug_text(const ExtensionObject& object) { return text_of(object); }
std::string debug_text(const DataValue& value) { return text_of(value); }
std::string debug_text(const DiagnosticInfo& info) { return text_of(info); }
std::string debug_text(const Guid& guid) { return text_of(guid); }
std::string debug_text(const NodeId& node_id) { return text_of(node_id); }
std::string debug_text(const ExpandedNodeId& node_id) { return text_of(node_id); }
std::string debug_text(const QualifiedName& name) { return text_of(name); }
std::string debug_text(const LocalizedText& text) { return text_of(text); }
std::string debug_text(StatusCode status) { return text_of(status); }
std::string debug_text(DateTime time) { return text_of(time); }
std::string debug_text(BuiltinType type) { return text_of(type); }

}  // namespace opc_core
