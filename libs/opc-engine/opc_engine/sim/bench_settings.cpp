/*
 * Turns two environment variables into the bench's start settings, reading them afresh on each
 * call and treating an unset one as a value of its own.
 */
#include <opc_engine/sim/bench_settings.hpp>

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <cstdlib>

namespace opc_engine::sim {

FaultSet faults_from_text(std::optional<std::string_view> value) {
    FaultSet out;
    if (!value || !hvx_core::utf8::valid(*value)) return out;
    std::string_view rest = *value;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // Without a comma the count is npos, so the last piece runs to the end of the text.
        const std::string_view piece = hvx_core::unicode::trim(rest.substr(0, comma));
        for (Fault fault : all_faults)
            if (piece == fault_identifier(fault)) out.bits |= fault_bit(fault);
        if (comma == std::string_view::npos) return out;
        rest.remove_prefix(comma + 1);
    }
}

FaultSet faults_from_env() {
    const char* value = std::getenv(faults_variable);
    // A null pointer must not become a string_view, so unset is passed on as nullopt.
    return faults_from_text(value ? std::optional<std::string_view>(value) : std::nullopt);
}

EndpointSet endpoints_from_env() { return endpoints_from_text(std::getenv(endpoints_variable)); }

}  // namespace opc_engine::sim
