#include <opc_ui/simulator/bench_connection.hpp>

namespace opc_ui::simulator {

opc_engine::ConnectionProfile bench_connection(std::string url, bool encrypted, const opc_engine::sim::BenchLogin* login) {
    opc_engine::ConnectionProfile p;
    p.name = std::string(bench_connection_name);
    p.endpoint_url = std::move(url);
    p.keep_typed_host = true;
    // The engine's defaults are the bench's timings: 60 s sessions and requests, 1 s publishing,
    // 16 MiB messages, reconnects from 1 s up to 30 s.
    p.advanced = opc_engine::AdvancedSettings{};
    if (encrypted) {
        p.policy = opc_engine::SecurityPolicy::Basic256Sha256;
        p.mode = opc_engine::SecurityMode::SignAndEncrypt;
        opc_engine::UserIdentity::UserName user;
        if (login) {
            user.user = login->user_name;
            user.password = login->password.reveal();
        }
        p.identity.value = std::move(user);
    }
    return p;
}

// Text that is not UTF-8 never equals one of these ASCII words, so it falls to None like any other.
BenchGuard bench_guard(const hvx_core::EnvLookup& env) {
    const auto value = env("OPC_UI_BENCH_GUARD");
    if (!value) return BenchGuard::None;
    if (*value == "live" || *value == "live-plant") return BenchGuard::LivePlant;
    if (*value == "readonly" || *value == "read-only") return BenchGuard::ReadOnly;
    return BenchGuard::None;
}

}  // namespace opc_ui::simulator
