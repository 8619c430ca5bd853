/*
 * Derives short names and connection parts from raw text. The functions share no state, and input
 * they cannot interpret falls back to something showable: the default port, the whole path or the
 * NodeId's text.
 */
#include <opc_ui/live/text.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/ascii.hpp>

#include <array>
#include <charconv>
#include <utility>

namespace opc_ui::live {

namespace {

// Every byte of a multi-byte UTF-8 sequence is non-ASCII, so mapping bytes maps characters: each
// becomes a separator, and runs of separators collapse anyway.
char slug_char(unsigned char c) {
    const char lower = hvx_core::ascii::to_lower(static_cast<char>(c));
    return (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ? lower : '-';
}

// from_chars takes no "+" itself, so one is stripped first. The whole text must be digits: "+4841"
// gives 4841, while "48x" stops early and "70000" is out of range, so both give 4840.
std::uint16_t parse_port(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return default_port;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > 65535) return default_port;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string slug(std::string_view text) {
    std::string out;
    bool pending_separator = false;
    for (const char byte : text) {
        const char c = slug_char(static_cast<unsigned char>(byte));
        if (c == '-') {
            // A separator is only noted here and written before the next kept character. Leading
            // ones are dropped because `out` is still empty, and trailing ones because no
            // character follows: "  Hall 3 / " gives "hall-3".
            pending_separator = !out.empty();
            continue;
        }
        if (pending_separator) out.push_back('-');
        pending_separator = false;
        out.push_back(c);
    }
    return out;
}

HostPort host_and_port(std::string_view url) {
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    const std::string_view authority = url.substr(0, url.find('/'));
    // An IPv6 host holds colons of its own, so the port is looked for only after the bracket:
    // "[::1]:4841" gives host "::1" and port 4841. Without a closing bracket the plain split below
    // applies.
    if (authority.starts_with('[')) {
        if (const auto close = authority.find(']'); close != std::string_view::npos) {
            HostPort out{std::string(authority.substr(1, close - 1)), default_port};
            const std::string_view after = authority.substr(close + 1);
            if (after.starts_with(':')) out.port = parse_port(after.substr(1));
            return out;
        }
    }
    // The first colon splits, so "plc:1:2" gives host "plc" and the port text "1:2", which
    // parse_port turns into 4840.
    const auto colon = authority.find(':');
    if (colon == std::string_view::npos) return {std::string(authority), default_port};
    return {std::string(authority.substr(0, colon)), parse_port(authority.substr(colon + 1))};
}

std::string path_file_name(std::string_view path) {
    std::string_view rest = path;
    while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
    const auto slash = rest.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    // The untrimmed `path` is returned, not `rest`, so "/w/../" keeps its trailing slash.
    if (last.empty() || last == "." || last == ".." || last == "/") return std::string(path);
    return std::string(last);
}

std::string event_type_name(const opc_core::NodeId& type) {
    // The event and condition types the alarm views meet.
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 18> names{{
        {2041, "BaseEventType"},
        {2130, "SystemEventType"},
        {2782, "ConditionType"},
        {2787, "RefreshStartEventType"},
        {2788, "RefreshEndEventType"},
        {2789, "RefreshRequiredEventType"},
        {2881, "AcknowledgeableConditionType"},
        {2915, "AlarmConditionType"},
        {2955, "LimitAlarmType"},
        {9341, "ExclusiveLimitAlarmType"},
        {9482, "ExclusiveLevelAlarmType"},
        {9623, "ExclusiveRateOfChangeAlarmType"},
        {9764, "ExclusiveDeviationAlarmType"},
        {9906, "NonExclusiveLimitAlarmType"},
        {10060, "NonExclusiveLevelAlarmType"},
        {10523, "DiscreteAlarmType"},
        {10637, "OffNormalAlarmType"},
        {10751, "TripAlarmType"},
    }};
    // The ids hold only in namespace 0; the same number in a server's own namespace is another
    // type, so it falls through to the NodeId text, as do unlisted and non-numeric ids.
    if (type.namespace_index == 0) {
        if (const auto* number = std::get_if<std::uint32_t>(&type.identifier)) {
            for (const auto& [id, name] : names)
                if (id == *number) return std::string(name);
        }
    }
    return opc_core::nodeid::text::node_id_text(type);
}

}  // namespace opc_ui::live
