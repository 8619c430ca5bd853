// The Value attribute as the items grid keeps an item and the parts of its row, and the small
// questions the node answers ask of a read value.
#include <opc_ui/nodes/node_summary.hpp>

#include <opc_ui/subscriptions/frame_step.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace opc_ui::nodes {

using opc_core::codec::text::unix_ms_of_ticks;
namespace {

constexpr std::size_t array_shown = 6;

// The range test relies on the integer types being numbered consecutively from SByte to UInt64;
// Boolean lies below and Float above. Null and arrays have no scalar and give false.
bool integer_scalar(const opc_core::Value& value) {
    const opc_core::Variant* scalar = value.scalar();
    if (!scalar) return false;
    const auto type = scalar->builtin_type();
    return type && *type >= opc_core::BuiltinType::SByte && *type <= opc_core::BuiltinType::UInt64;
}

// Placeholder leaves the switch and shares the Muted result below.
TextStyle style_of(views::ValueTextKind kind) {
    switch (kind) {
        case views::ValueTextKind::Text: return TextStyle::Literal;
        case views::ValueTextKind::Quoted: return TextStyle::Text;
        case views::ValueTextKind::Number: return TextStyle::Number;
        case views::ValueTextKind::Placeholder: break;
    }
    return TextStyle::Muted;
}

// The count after the dots is the whole length, not the remainder: eight elements a to h give "[a,
// b, c, d, e, f ... 8 items]". Six or fewer are shown in full, and an array without values gives
// "[]".
TextPart array_part(const opc_core::VariantArray& array) {
    const std::size_t count = array.values ? array.values->size() : 0;
    std::string shown;
    for (std::size_t i = 0; i < std::min(count, array_shown); ++i) {
        if (i > 0) shown += ", ";
        shown += views::variant_text((*array.values)[i]);
    }
    const std::string more = count > array_shown ? fmt::format(" ... {} items", count) : std::string();
    return {fmt::format("[{}{}]", shown, more), TextStyle::Number};
}

// Name and description are copied from the summary, so they must be filled in before the Value row
// is built.
items::ItemRow item_of(const AttrValue& a, const RowContext& context, const NodeSummary& summary) {
    items::ItemRow row;
    row.node = *context.node;
    row.name = summary.name;
    row.description = summary.description;
    row.units = context.unit;
    // A missing value becomes an empty Value, and a missing status becomes 0, which is Good.
    row.value = a.value.value.value_or(opc_core::Value{});
    row.status = a.value.status.value_or(0);
    row.server_time_ms = a.value.server_timestamp ? unix_ms_of_ticks(*a.value.server_timestamp) : 0;
    // Without a source timestamp the server time stands in, so that one has to be set first; with
    // neither, both stay 0.
    row.time_ms = a.value.source_timestamp ? unix_ms_of_ticks(*a.value.source_timestamp) : row.server_time_ms;
    // Integers ignore the range's decimals; other values use them, or 2 when no range gave any.
    row.decimals = integer_scalar(row.value) ? 0 : context.range_decimals.value_or(2);
    return row;
}

}  // namespace

std::vector<TextPart> value_parts(const AttrValue& a, const RowContext& context, NodeSummary& summary) {
    // The record is stored first and the parts are drawn from it, so the page and the grid's
    // record share the same value, status and decimals.
    summary.value_row = item_of(a, context, summary);
    const items::ItemRow& item = summary.value_row;
    std::vector<TextPart> parts;
    if (const opc_core::VariantArray* array = item.value.array()) {
        parts.push_back(array_part(*array));
    } else {
        const views::ValueText text = views::value_text(item.value, std::nullopt, item.decimals);
        parts.push_back({text.text, style_of(text.kind)});
    }
    // Only an Uncertain status adds a suffix here; with any other the value stands alone.
    if (is_uncertain(item.status))
        parts.push_back({" " + opc_core::codec::text::status_code_text(item.status).str(), TextStyle::Uncertain});
    return parts;
}

std::optional<double> scalar_number(const opc_core::DataValue* value) {
    const opc_core::Variant* scalar = value && value->value ? value->value->scalar() : nullptr;
    return scalar ? opc_core::numeric_value(*scalar) : std::nullopt;
}

// NaN is handled first because it fails both comparisons below and would reach the cast.
std::int64_t saturating_int(double value) {
    if (std::isnan(value)) return 0;
    constexpr double top = 9223372036854775807.0;  // 2^63, the first double past the range
    if (value >= top) return std::numeric_limits<std::int64_t>::max();
    if (value <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The String is tried first, then the LocalizedText; an empty text counts as none, so callers
// never receive an empty string.
std::optional<std::string> value_text_of(const opc_core::DataValue* value) {
    if (const auto* text = scalar_of<opc_core::NullableString>(value); text && *text && !(*text)->empty()) return **text;
    if (const auto* localized = scalar_of<opc_core::LocalizedText>(value);
        localized && localized->text && !localized->text->empty())
        return *localized->text;
    return std::nullopt;
}

std::string read_failure_text(const opc_core::DataValue* value) {
    if (!value || !value->status) return "the server did not answer the Read";
    return opc_core::codec::text::status_code_text(*value->status).str();
}

}  // namespace opc_ui::nodes
