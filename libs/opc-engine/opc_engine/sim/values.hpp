// Small builders of OPC UA values that the plant's nodes, its callbacks and its alarms share.
#pragma once

#include <ua/wire/services.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace opc_engine::sim {

// A text with an empty locale, as the plant's descriptions, messages and state texts carry it.
inline opc_core::LocalizedText localized(std::string text) { return {std::string(), std::move(text)}; }

// A method's answer without outputs.
inline ua::wire::CallMethodResult call_result(std::uint32_t status, std::vector<std::uint32_t> inputs = {}) {
    ua::wire::CallMethodResult r;
    r.status_code = status;
    r.input_argument_results = std::move(inputs);
    return r;
}

}  // namespace opc_engine::sim
