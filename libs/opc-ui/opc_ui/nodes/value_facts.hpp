// Small questions the node answers ask of a read value: is it a scalar of a
// type, which number or text does it hold, and which text explains an answer that is no use.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace opc_ui::nodes {

using opc_core::is_bad;
using opc_core::is_uncertain;

// The scalar of this type the value holds, or none (no value, null, an array, another type).
template <class T>
const T* scalar_of(const opc_core::DataValue* value) {
    const opc_core::Variant* scalar = value && value->value ? value->value->scalar() : nullptr;
    return scalar ? std::get_if<T>(scalar) : nullptr;
}

// A scalar of a numeric type (SByte to UInt64, Float, Double) as a double; none otherwise.
std::optional<double> scalar_number(const opc_core::DataValue* value);

// Cut towards zero; NaN gives 0, values beyond the range saturate.
std::int64_t saturating_int(double value);

// A scalar String present and not empty, or a scalar LocalizedText whose text is present and not
// empty; none otherwise.
std::optional<std::string> value_text_of(const opc_core::DataValue* value);

// Why a read answer is no use: "the server did not answer the Read" without a value or status,
// else the status's name (severity word and code for an unlisted one).
std::string read_failure_text(const opc_core::DataValue* value);

}  // namespace opc_ui::nodes
