#include <opc_ui/live/bench_guard.hpp>

namespace opc_ui::live {

// Text that is not UTF-8 never equals one of these ASCII words, so it falls to None like any other.
BenchGuard bench_guard(const hvx_core::EnvLookup& env) {
    const auto value = env("OPC_UI_BENCH_GUARD");
    if (!value) return BenchGuard::None;
    if (*value == "live" || *value == "live-plant") return BenchGuard::LivePlant;
    if (*value == "readonly" || *value == "read-only") return BenchGuard::ReadOnly;
    return BenchGuard::None;
}

}  // namespace opc_ui::live
