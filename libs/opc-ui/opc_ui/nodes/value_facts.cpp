/*
 * Extracts numbers and texts from read values that may be missing at several levels. Each question
 * accepts a null pointer and answers with none or a fallback text, so callers need no check of
 * their own.
 */
#include <opc_ui/nodes/value_facts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <cmath>
#include <limits>
#include <type_traits>

namespace opc_ui::nodes {

std::optional<double> scalar_number(const opc_core::DataValue* value) {
    const opc_core::Variant* scalar = value && value->value ? value->value->scalar() : nullptr;
    return scalar ? opc_core::numeric_value(*scalar) : std::nullopt;
}

std::int64_t saturating_int(double value) {
    if (std::isnan(value)) return 0;
    constexpr double top = 9223372036854775807.0;  // 2^63, the first double past the range
    // Converting a double outside the target range is undefined, so both limits are tested before
    // the cast: 1e19 gives the maximum, -2.9 reaches the cast and gives -2.
    if (value >= top) return std::numeric_limits<std::int64_t>::max();
    if (value <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::optional<std::string> value_text_of(const opc_core::DataValue* value) {
    if (const auto* text = scalar_of<opc_core::NullableString>(value); text && *text && !(*text)->empty()) return **text;
    if (const auto* localized = scalar_of<opc_core::LocalizedText>(value);
        localized && localized->text && !localized->text->empty())
        return *localized->text;
    return std::nullopt;
}

// A present value without a status gets the same text as a null pointer.
std::string read_failure_text(const opc_core::DataValue* value) {
    if (!value || !value->status) return "the server did not answer the Read";
    return opc_core::codec::text::status_code_text(*value->status).str();
}

}  // namespace opc_ui::nodes
