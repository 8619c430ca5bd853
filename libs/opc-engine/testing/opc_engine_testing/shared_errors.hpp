// The texts of the errors the engine's shared state holds, oldest first.
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <string>
#include <vector>

namespace opc_engine_testing {

inline std::vector<std::string> errors_of(const opc_engine::engine::shared::Shared& shared) {
    return shared.read([](const opc_engine::engine::shared::State& s) {
        std::vector<std::string> out;
        for (const auto& e : s.errors) out.push_back(e.text);
        return out;
    });
}

}  // namespace opc_engine_testing
