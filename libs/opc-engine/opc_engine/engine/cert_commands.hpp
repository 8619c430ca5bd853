// The engine's own certificate-folder commands: saving a certificate trusted during a test
// connection, and forgetting a rejected one.
#pragma once

#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>

#include <string>
#include <string_view>

namespace opc_engine::engine {

// Every ":" removed and a-z upper-cased; nothing else changes.
std::string normalize_thumbprint(std::string_view thumbprint);

void persist_test_trust(EngineSettings& settings, shared::Shared& shared, std::string_view thumbprint);
void forget_rejected(const EngineSettings& settings, shared::Shared& shared, std::string_view thumbprint);

}  // namespace opc_engine::engine
