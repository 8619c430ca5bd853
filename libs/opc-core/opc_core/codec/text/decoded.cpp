/*
 * Turns decoded OPC UA values into one-line display texts. value_text prefixes the type name,
 * hands each element to variant_text and lets array_text join them; variant_text calls back into
 * value_text for a DataValue or a nested Value, so recursion goes as deep as the value nests.
 * hinted_text is the other entrance: it lets a display hint choose the wording of Int32 and UInt32
 * numbers and falls back to variant_text for types it has no wording for. Long strings, byte
 * strings and arrays are cut, and the cut is marked with an ellipsis.
 */
#include <opc_core/codec/text/decoded.hpp>

#include <opc_core/codec/text/attributes.hpp>
#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/number.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/nodeid/guid.hpp>
#include <opc_core/nodeid/text.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <array>
#include <iterator>
#include <type_traits>
#include <utility>

namespace opc_core::codec::text {
namespace {

// Added after the cut, so a shortened text holds up to max_text_chars characters plus this one.
constexpr std::string_view ellipsis = "\u2026";

// One row of an enumeration table. Rows are found by comparing value, not by position, so values
// may have gaps.
struct Member {
    std::int64_t value;
    std::string_view name;
};

// The enumerations of the hints 0 to 9, as OPC 10000-4 defines them.
constexpr Member timestamps_to_return[] = {{0, "Source"}, {1, "Server"}, {2, "Both"}, {3, "Neither"}, {4, "Invalid"}};
constexpr Member browse_direction[] = {{0, "Forward"}, {1, "Inverse"}, {2, "Both"}, {3, "Invalid"}};
// These values are single bits, so a number combining several classes, such as 3, matches no row
// and is shown as "3 (?)".
constexpr Member node_class[] = {{0, "Unspecified"}, {1, "Object"},         {2, "Variable"},
                                 {4, "Method"},      {8, "ObjectType"},     {16, "VariableType"},
                                 {32, "ReferenceType"}, {64, "DataType"}, {128, "View"}};
constexpr Member monitoring_mode[] = {{0, "Disabled"}, {1, "Sampling"}, {2, "Reporting"}};
constexpr Member message_security_mode[] = {{0, "Invalid"}, {1, "None"}, {2, "Sign"}, {3, "SignAndEncrypt"}};
constexpr Member application_type[] = {{0, "Server"}, {1, "Client"}, {2, "ClientAndServer"}, {3, "DiscoveryServer"}};
constexpr Member user_token_type[] = {{0, "Anonymous"}, {1, "UserName"}, {2, "Certificate"}, {3, "IssuedToken"}};
constexpr Member security_token_request_type[] = {{0, "Issue"}, {1, "Renew"}};
constexpr Member data_change_trigger[] = {{0, "Status"}, {1, "StatusValue"}, {2, "StatusValueTimestamp"}};
constexpr Member deadband_type[] = {{0, "None"}, {1, "Absolute"}, {2, "Percent"}};

// Indexed by the numeric value of the DisplayHint: hint 2 selects node_class. The order must
// follow the enumerators, and the array length must agree with the bound tested in
// hinted_number_text.
constexpr std::array<std::span<const Member>, 10> enumerations = {
    timestamps_to_return, browse_direction, node_class,           monitoring_mode,     message_security_mode,
    application_type,     user_token_type,  security_token_request_type, data_change_trigger, deadband_type,
};

// The text without its locale; variant_text appends the locale itself, while hinted_text shows
// this part alone.
std::string localized_text_part(const LocalizedText& text) {
    if (!text.text) return "null";
    return quoted_text(std::string_view(*text.text), "null");
}

// Looks only at whether fields are present: an inner diagnostic info that is itself empty still
// makes the outer one count as not empty.
bool diagnostic_info_empty(const DiagnosticInfo& info) {
    return !info.symbolic_id && !info.namespace_uri && !info.localized_text && !info.locale && !info.additional_info &&
           !info.inner_status_code && !info.inner_diagnostic_info;
}

std::optional<std::string_view> view_of(const NullableString& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

}  // namespace

std::string truncated_text(std::string_view text) {
    std::string_view head = hvx_core::utf8::take_scalars(text, max_text_chars);
    // The head is a prefix of the text, so equal byte sizes mean that nothing was cut.
    if (head.size() == text.size()) return std::string(text);
    std::string out(head);
    out += ellipsis;
    return out;
}

// The quotes tell a null from a string: a null gives null_text bare, an empty string gives "" and
// the word null as a string gives "null" in quotes. Quotes inside the text are not escaped.
std::string quoted_text(std::optional<std::string_view> text, std::string_view null_text) {
    if (!text) return std::string(null_text);
    std::string_view head = hvx_core::utf8::take_scalars(*text, max_text_chars);
    if (head.size() == text->size()) return fmt::format("\"{}\"", *text);
    // The count is in bytes and covers the whole text, while the cut is in characters: 300 ASCII
    // letters show 256 of them, the ellipsis and "(300 bytes)".
    return fmt::format("\"{}{}\" ({} bytes)", head, ellipsis, text->size());
}

std::string hex_preview(std::span<const std::uint8_t> bytes) {
    // The minimum is required, because span::first with a count above the size is undefined
    // behaviour.
    std::string out = hvx_core::hex::spaced(bytes.first(std::min(bytes.size(), max_preview_bytes)), "");
    if (bytes.size() > max_preview_bytes) fmt::format_to(std::back_inserter(out), "{} ({} bytes)", ellipsis, bytes.size());
    return out;
}

// An empty name differs from a null one: index 2 with an empty name gives "2:", with a null name
// "2:null". Only a null name in namespace 0 is plain "null".
std::string qualified_name_text(const QualifiedName& name) {
    if (name.name) return fmt::format("{}:{}", name.namespace_index, truncated_text(*name.name));
    if (name.namespace_index != 0) return fmt::format("{}:null", name.namespace_index);
    return "null";
}

std::string date_time_text(std::int64_t ticks) {
    // Zero has to be caught first, since datetime_fields accepts it and would give 1601-01-01.
    if (ticks == 0) return "null (0)";
    if (ticks < 0) return fmt::format("before 1601 (ticks {})", ticks);
    auto f = datetime_fields(ticks);
    // Negative ticks have already returned, so missing fields can only mean a time past 9999.
    if (!f) return fmt::format("after 9999 (ticks {})", ticks);
    // Ticks below the millisecond are dropped here, whereas format_datetime would print seven
    // fraction digits.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}Z", f->year, f->month, f->day, f->hour, f->minute,
                       f->second, f->millisecond);
}

std::string extension_object_type_text(const NodeId& type_id) {
    if (auto name = encoding_id_name(type_id)) return std::string(*name);
    return nodeid::text::node_id_text(type_id);
}

std::string guid_text(const Guid& guid) {
    std::string out;
    nodeid::guid::write_guid(out, guid);
    return out;
}

std::string variant_text(const Variant& variant) {
    // The cast names the std::variant base that the overloads are matched against. number_text is
    // dereferenced unchecked, as only arithmetic alternatives reach that overload.
    return std::visit(
        hvx_core::overloaded{
            [&variant]<class T>(const T&) -> std::string requires std::is_arithmetic_v<T> { return *number_text(variant); },
            [](const NullableString& s) { return quoted_text(view_of(s), "null"); },
            [](const DateTime& t) { return date_time_text(t.ticks); },
            [](const Guid& g) { return guid_text(g); },
            [](const NullableByteString& bytes) -> std::string {
                if (!bytes) return "null";
                return hex_preview(*bytes);
            },
            [](const XmlElement& xml) { return quoted_text(view_of(xml.text), "null"); },
            [](const NodeId& id) { return nodeid::text::node_id_text(id); },
            [](const ExpandedNodeId& id) { return nodeid::text::expanded_node_id_text(id); },
            [](const StatusCode& s) { return fmt_status_code(s.code); },
            [](const QualifiedName& q) { return qualified_name_text(q); },
            [](const LocalizedText& t) {
                std::string text = localized_text_part(t);
                // An absent and an empty locale look alike; otherwise the result reads like "Pump"
                // (en), with the quotes around the text only.
                if (t.locale && !t.locale->empty()) return fmt::format("{} ({})", text, truncated_text(*t.locale));
                return text;
            },
            [](const Box<ExtensionObject>& eo) -> std::string {
                // Three cases: no body gives "null", a body decoded into a Structure gives its
                // type name, and any other body is described by the object's TypeId.
                return std::visit(hvx_core::overloaded{
                                      [](const ExtensionObject::NoBody&) -> std::string { return "null"; },
                                      [](const Structure& s) { return s.type_name; },
                                      [&eo](const auto&) { return extension_object_type_text(eo->type_id); },
                                  },
                                  eo->body);
            },
            [](const Box<DataValue>& dv) -> std::string {
                // Only the value of a DataValue is read. The parentheses set its text apart from
                // that of a bare value: (Int32 5).
                if (!dv->value) return "(no value)";
                return fmt::format("({})", value_text(*dv->value));
            },
            [](const Box<Value>& nested) { return value_text(*nested); },
            [](const Box<DiagnosticInfo>& info) -> std::string {
                return diagnostic_info_empty(*info) ? "null" : "present";
            },
            [](const Structure& s) { return s.type_name; },
            [](const VariantList& list) -> std::string {
                if (!list) return "null";
                // Items are counted, not expanded, which keeps the text short and ends the
                // recursion here.
                return fmt::format("{} items", list->size());
            },
        },
        static_cast<const VariantData&>(variant));
}

// A scalar reads like "Int32 5". A value that is neither scalar nor array is "null" without a
// type.
std::string value_text(const Value& value) {
    if (const Variant* scalar = value.scalar()) return fmt::format("{} {}", variant_type_name(*scalar), variant_text(*scalar));
    const VariantArray* array = value.array();
    if (array == nullptr) return "null";
    std::vector<std::string> texts;
    std::size_t count = 0;
    // A null array leaves count at 0 and is reported through the present flag, so it reads "Int32
    // null" while an empty one reads "Int32 [0]".
    if (array->values) {
        count = array->values->size();
        // Only the elements to be shown are turned into text, but count keeps the full length,
        // from which array_text sees that some are left out.
        const std::size_t shown = std::min(count, max_array_texts);
        texts.reserve(shown);
        for (std::size_t i = 0; i < shown; ++i) texts.push_back(variant_text((*array->values)[i]));
    }
    return array_text(array->element_type, array->values.has_value(), count, array->dimensions, texts);
}

// Expects texts to hold the leading elements and count to be the full element count; the two are
// compared to decide on the ellipsis.
std::string array_text(BuiltinType element_type, bool present, std::size_t count,
                       const std::optional<std::vector<std::int32_t>>& dimensions, std::span<const std::string> texts) {
    std::string_view type = builtin_type_name(element_type);
    if (!present) return fmt::format("{} null", type);
    std::string out;
    // Dimensions replace the count in the brackets and are printed as given, without comparing
    // their product with count: 2 and 3 give "[2x3]".
    if (dimensions) {
        out = fmt::format("{} [{}]", type, fmt::join(*dimensions, "x"));
    } else {
        out = fmt::format("{} [{}]", type, count);
    }
    // With no texts only the type and brackets remain, without an ellipsis even when count is
    // above zero.
    if (!texts.empty()) {
        out += ' ';
        out += fmt::format("{}", fmt::join(texts, ", "));
        if (texts.size() < count) {
            out += ", ";
            out += ellipsis;
        }
    }
    return out;
}

// The number comes widened to 64 bits, so is_unsigned carries the signedness of the field it was
// read from.
std::string hinted_number_text(std::int64_t number, bool is_unsigned, DisplayHint hint) {
    const auto h = static_cast<std::uint8_t>(hint);
    // Keeps the index inside the ten tables. For example, hint 7 with number 1 gives "1 (Renew)",
    // and with number 5 "5 (?)".
    if (h <= 9) {
        for (const Member& member : enumerations[h])
            if (member.value == number) return fmt::format("{} ({})", number, member.name);
        return fmt::format("{} (?)", number);
    }
    switch (hint) {
        case DisplayHint::AttributeId:
            // The range check guards both the narrowing cast and the unchecked dereference of the
            // name. A signed field gets "(?)" whatever its number.
            if (is_unsigned && number >= 1 && number <= 27)
                return fmt::format("{} ({})", number, *attribute_name(static_cast<std::uint32_t>(number)));
            return fmt::format("{} (?)", number);
        case DisplayHint::ByteSize:
            return fmt::format("{} bytes", number);
        case DisplayHint::MessageSize:
            return number == 0 ? std::string("0 (no limit)") : fmt::format("{} bytes", number);
        case DisplayHint::ChunkCount:
            return number == 0 ? std::string("0 (no limit)") : fmt::format("{}", number);
        default:
            return fmt::format("{}", number);
    }
}

// The hint affects Int32 and UInt32 alone. Null strings and byte strings add "(-1)", the length
// that the OPC UA binary encoding writes for a null.
std::string hinted_text(const Variant& variant, DisplayHint hint) {
    return std::visit(
        hvx_core::overloaded{
            [hint](std::int32_t v) { return hinted_number_text(v, false, hint); },
            [hint](std::uint32_t v) { return hinted_number_text(v, true, hint); },
            [](const NullableString& s) { return quoted_text(view_of(s), "null (-1)"); },
            [](const XmlElement& xml) { return quoted_text(view_of(xml.text), "null (-1)"); },
            [](const NullableByteString& bytes) -> std::string {
                if (!bytes) return "null (-1)";
                return fmt::format("{} bytes", bytes->size());
            },
            [](const StatusCode& s) { return fmt::format("0x{:08X} {}", s.code, fmt_status_code(s.code)); },
            [](const QualifiedName& q) { return qualified_name_text(q); },
            [](const LocalizedText& t) { return localized_text_part(t); },
            [&variant](const auto&) { return variant_text(variant); },
        },
        static_cast<const VariantData&>(variant));
}

}  // namespace opc_core::codec::text
