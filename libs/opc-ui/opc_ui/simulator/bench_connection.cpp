/*
 * Builds the bench connection's profile and gathers what it depends on: environment switches, the
 * machine's node name and the simulator's start-up report. The parse functions take optional text
 * and fall back to a default, while `bench_port` and `bench_security` fetch the variable and pass
 * it to them. `take_bench_start` moves the report's parts into the live link and `setup`, then
 * sends the control to the engine.
 */
#include <opc_ui/simulator/bench_connection.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <variant>

namespace opc_ui::simulator {
namespace {

std::optional<std::string_view> env_text(const hvx_core::EnvLookup& env, const char* name,
                                         std::optional<std::string>& holder) {
    // The returned view points into `holder`, which the caller must keep until parsing is done.
    holder = env(name);
    if (!holder) return std::nullopt;
    return std::string_view(*holder);
}

bool usable_name(const NodeName& node) { return node && !node->empty() && hvx_core::utf8::valid(*node); }

}  // namespace

opc_engine::ConnectionProfile bench_connection(std::string url, bool encrypted, const opc_engine::sim::BenchLogin* login) {
    opc_engine::ConnectionProfile p;
    p.name = std::string(bench_connection_name);
    p.endpoint_url = std::move(url);
    p.keep_typed_host = true;
    // The engine's defaults are the bench's timings: 60 s sessions and requests, 1 s publishing,
    // 16 MiB messages, reconnects from 1 s up to 30 s.
    p.advanced = opc_engine::AdvancedSettings{};
    // Without encryption the policy, mode and identity keep the profile's own defaults and `login`
    // is ignored.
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

std::uint16_t parse_bench_port(std::optional<std::string_view> value) {
    if (!value || !hvx_core::utf8::valid(*value)) return default_bench_port;
    std::string_view digits = *value;
    // from_chars takes no leading plus, so one is removed here: "+4850" gives 4850, while "++1"
    // still has a sign left and fails the digit test.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // from_chars alone would accept a lone "-" as the start of a number and stop at the first
    // other character; the whole text must be digits.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return default_bench_port;
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // "70000" is all digits but exceeds 65535, so from_chars reports an error and the default port
    // is used.
    if (error != std::errc() || end != digits.data() + digits.size()) return default_bench_port;
    return port;
}

std::uint16_t bench_port(const hvx_core::EnvLookup& env) {
    std::optional<std::string> holder;
    return parse_bench_port(env_text(env, sim_port_env, holder));
}

bool parse_bench_security(std::optional<std::string_view> value) { return value && *value == "encrypted"; }

bool bench_security(const hvx_core::EnvLookup& env) {
    std::optional<std::string> holder;
    return parse_bench_security(env_text(env, bench_security_env, holder));
}

NodeName read_node_name() {
    utsname names{};
    if (::uname(&names) != 0) return std::nullopt;
    return std::string(names.nodename);
}

std::string application_urn(const NodeName& node) {
    return "urn:" + (usable_name(node) ? *node : std::string("localhost")) + ":halvex";
}

std::string certificate_host(const NodeName& node) {
    // No test for an empty name is needed, unlike in `usable_name`: the result is empty either
    // way.
    return node && hvx_core::utf8::valid(*node) ? *node : std::string();
}

namespace sim = opc_engine::sim;

bool take_bench_start(live::LiveLink& live, std::shared_ptr<const sim::SimSetup>& setup, const frame::SendCommand& send) {
    if (!live.bench_expected) return false;
    std::optional<sim::BenchStatus> report =
        hvx_core::take_reply(live.bench_start, [] { return sim::BenchFailed{std::string(bench_task_ended)}; });
    if (!report) return false;
    // The handlers take the report by non-const reference so that the control, setup and URL can
    // be moved out of it; `report` isn't used afterwards.
    std::visit(hvx_core::overloaded{
                   [&](sim::BenchFailed& failed) {
                       live.start_error = fmt::format("The bench simulator did not start: {}", failed.error);
                   },
                   [&](sim::BenchUp& up) {
                       live.bench_control = std::move(up.control);
                       setup = std::move(up.setup);
                       live.bench_url = std::move(up.url);
                   },
               },
               *report);
    // Tests the control and not the kind of report: a BenchUp without a control still leaves its
    // URL and setup, but nothing is attached.
    if (live.bench_control) {
        send(opc_engine::engine::AttachSimulator{live.bench_control});
        live.attached_control = live.bench_control;
    }
    // Both outcomes get here, so a failed start counts as a change too and its error text can be
    // shown.
    ++live.ui_revision;
    return true;
}


}  // namespace opc_ui::simulator
