/*
 * Reads the bench's port and security switch from the environment and derives the application URN
 * and certificate host from the machine's node name. Lookup and parsing are separate, so the parse
 * functions work on any optional text, and unusable input ends in a default, not an error.
 */
#include <opc_ui/simulator/bench_env.hpp>

#include <hvx_core/utf8.hpp>

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace opc_ui::simulator {
namespace {

std::optional<std::string_view> env_text(const hvx_core::EnvLookup& env, const char* name,
                                         std::optional<std::string>& holder) {
    // The text is stored in the caller's `holder` because the returned view owns nothing and would
    // otherwise dangle.
    holder = env(name);
    if (!holder) return std::nullopt;
    return std::string_view(*holder);
}

bool usable_name(const NodeName& node) { return node && !node->empty() && hvx_core::utf8::valid(*node); }

}  // namespace

std::uint16_t parse_bench_port(std::optional<std::string_view> value) {
    if (!value || !hvx_core::utf8::valid(*value)) return default_bench_port;
    std::string_view digits = *value;
    // Only one plus is dropped, as from_chars accepts none: "+80" gives 80, "+" alone becomes
    // empty and gives the default.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // from_chars alone would accept a lone "-" as the start of a number and stop at the first
    // other character; the whole text must be digits.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return default_bench_port;
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Catches what the digit test can't: 65535 still fits, 65536 is out of range.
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
    // The name is dereferenced only after `usable_name` has found it present.
    return "urn:" + (usable_name(node) ? *node : std::string("localhost")) + ":halvex";
}

std::string certificate_host(const NodeName& node) {
    return node && hvx_core::utf8::valid(*node) ? *node : std::string();
}

}  // namespace opc_ui::simulator
