/*
 * Condenses the saved connection profiles and the engine's state into two plain lists: one row per
 * saved connection, and a problems list sorted by severity. build_status drives both: rows start
 * from the profiles and take live state from the engine model of the same id, while problems are
 * gathered from the engine's own connections. Each step reads its inputs and returns or appends
 * values; the one thing that outlives a call is the caller's PortLabels cache, which port_label
 * fills. Failure texts and adapter paths are interpreted by substring matching, so the order of
 * those checks decides the result.
 */
#include <mb_ui/plugin/status.hpp>

#include <mb_core/value.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/host_port.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace mb_ui::plugin {
namespace {

using mb_engine::conn::ConnState;
using mb_engine::model::ConnectionModel;
using mb_engine::model::UnitModel;

// Fallback for colour texts that do not parse, in the same RRGGBBAA layout, with the low byte as
// opaque alpha.
constexpr std::uint32_t grey = 0x6E7380FF;

// Matches case as written: callers that want to ignore case lower the text first and pass a
// lower-case part.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Splits on both slash kinds and keeps the last non-empty piece, so a trailing separator does no
// harm: "/dev/ttyS0/" gives "ttyS0". A path of separators only gives an empty string.
std::string last_component(std::string_view path) {
    std::string last;
    std::size_t start = 0;
    // Runs one step past the end, so that the end of the text closes the last piece just as a
    // separator would.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) last = std::string(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return last;
}

// The file system is asked once per path; later calls, also those of later rebuilds, answer from
// `labels`. A by-id link is resolved to its device, so the label is the short device name, such as
// "ttyUSB0".
std::string port_label(PortLabels& labels, const std::string& path) {
    if (auto it = labels.find(path); it != labels.end()) return it->second;
    std::string label;
    std::error_code error;
    // The error_code overload reports a path that does not resolve through `error` instead of
    // throwing, which leads to the fallbacks below.
    const auto canonical = std::filesystem::canonical(path, error);
    if (!error) {
        label = last_component(canonical.string());
        // A root path has no last component; its full text then serves as the label.
        if (label.empty()) label = canonical.string();
    } else if (contains(path, "/by-id/")) {
        // An unresolved by-id name is long, so the adapter part of it stands in, or a generic text
        // when it has none.
        label = adapter_label(path);
        if (label.empty()) label = "serial port";
    } else {
        label = last_component(path);
    }
    labels.emplace(path, label);
    return label;
}

std::string framing(const mb_core::LineSettings& line) { return line.fmt(); }

// There is no catch-all handler, so a new transport kind fails to compile until it gets a summary
// here. Each lambda names TransportSummary as its result because std::visit needs one return type
// for all alternatives.
TransportSummary summarise(const mb_engine::TransportProfile& t, PortLabels& labels) {
    return std::visit(hvx_core::overloaded{
                          [&](const mb_engine::RtuTransport& r) {
                              return TransportSummary{TransportSummary::Rtu{port_label(labels, r.path), framing(r.line),
                                                                            r.line.baud, adapter_label(r.path)}};
                          },
                          [&](const mb_engine::RtuOverTcpTransport& r) {
                              return TransportSummary{
                                  TransportSummary::RtuOverTcp{r.host, framing(r.line), r.line.baud, r.port}};
                          },
                          [&](const mb_engine::TcpTransport& r) {
                              return TransportSummary{TransportSummary::Tcp{r.host, r.port}};
                          },
                          [&](const mb_engine::SimulatorTransport&) { return TransportSummary{TransportSummary::Simulator{}}; },
                      },
                      t.value);
}

// Serving counts as up too, so the units of a serving connection are not shown as Offline.
bool link_up(const ConnState& s) {
    return std::holds_alternative<ConnState::Connected>(s.value) || std::holds_alternative<ConnState::Serving>(s.value);
}

bool not_answering(const UnitModel& u) {
    return std::holds_alternative<mb_engine::model::UnitStatus::NotAnswering>(u.status.value);
}

// Looks for an alarm in two ways: a labelled enum register with "alarm" in its name, or a set bit
// whose own label contains "alarm". Without a map there is nothing to interpret the readings with,
// so the answer is no.
bool in_alarm(const UnitModel& u) {
    if (!u.map) return false;
    const auto& regs = u.map->registers;
    // Readings and registers are paired by index; the shorter length guards against the two lists
    // differing in size.
    const std::size_t n = std::min(u.readings.size(), regs.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A register without a reading yet says nothing about an alarm.
        if (!u.readings[i]) continue;
        const std::uint16_t w = u.readings[i]->words.empty() ? 0 : u.readings[i]->words.front();
        const auto& reg = regs[i];
        if (contains(reg.name, "alarm") && !reg.enum_labels.empty()) {
            // Any non-zero code counts, whether or not it has a label. Such a register is settled
            // here, and its bit labels are not looked at.
            if (w != 0) return true;
            continue;
        }
        // Only the first word is tested, hence the cap of 16 bits. With bits[2] labelled "high
        // alarm", a word of 0x0004 shifted right by 2 leaves 1 and raises the alarm.
        for (std::size_t k = 0; k < std::min<std::size_t>(reg.bits.size(), 16); ++k)
            if (contains(reg.bits[k], "alarm") && (w >> k) & 1u) return true;
    }
    return false;
}

UnitStatus unit_row(const UnitModel& u, bool up) {
    UnitStatus row;
    row.name = u.name;
    row.map_file = u.map_file;
    // Microseconds to milliseconds, rounded up so that a fast reply does not read as 0: 1500 gives
    // 2, and 200 gives 1. A zero latency means none is known and leaves the field empty.
    if (u.latency_last) row.latency_ms = (u.latency_last + 999) / 1000;
    row.registers = u.map ? u.map->registers.size() : 0;
    row.enabled = u.enabled;
    row.unit = u.unit;
    // The first match wins: a link that is down hides what the unit last reported, and a silent
    // unit is not judged by its old readings.
    row.health = !up ? UnitHealth::Offline : not_answering(u) ? UnitHealth::NoReply : in_alarm(u) ? UnitHealth::Alarm : UnitHealth::Ok;
    return row;
}

// `m` is the engine's model of the same connection and may be null. The fields taken from the
// profile are filled first, so that they are there in either case.
ConnectionStatus connection_row(const mb_engine::ConnectionProfile& p, const ConnectionModel* m, PortLabels& labels) {
    ConnectionStatus s;
    s.id = p.id;
    s.name = p.name;
    s.transport = summarise(p.transport, labels);
    s.interval_ms = p.interval_ms;
    s.live_plant = p.live_plant;
    s.read_only = p.read_only;
    // Without a model the units come from the saved devices and keep the defaults: Offline, no
    // latency, no registers, and no faults counted.
    if (!m) {
        for (const auto& d : p.devices) {
            UnitStatus row;
            row.name = d.name;
            row.map_file = d.map_file;
            row.enabled = d.enabled;
            row.unit = d.unit;
            s.units.push_back(std::move(row));
        }
        return s;
    }
    s.up = link_up(m->state);
    s.serving = std::holds_alternative<ConnState::Serving>(m->state.value);
    s.connecting = std::holds_alternative<ConnState::Connecting>(m->state.value);
    // Needs `s.up` from above, since it decides whether each unit can be anything but Offline.
    for (const auto& u : m->units) s.units.push_back(unit_row(u, s.up));
    if (const auto* failed = std::get_if<ConnState::Failed>(&m->state.value)) {
        s.failed = true;
        s.error_class = classify_error(failed->message);
        // A failed link is not up, so its units are all Offline and add nothing below: the
        // connection counts exactly one fault, however many units it has.
        ++s.faults;
    }
    for (const auto& u : s.units) {
        // The comparison adds 0 or 1.
        s.faults += u.health == UnitHealth::NoReply;
        s.alarms += u.health == UnitHealth::Alarm;
    }
    const bool serial = std::holds_alternative<mb_engine::RtuTransport>(p.transport.value) ||
                        std::holds_alternative<mb_engine::RtuOverTcpTransport>(p.transport.value);
    // Rounded and clamped before narrowing to eight bits: 41.6 becomes 42 and 103.4 becomes 100.
    // TCP and simulator connections leave the field empty.
    if (serial) s.bus_busy = std::uint8_t(std::clamp(std::round(double(m->stats.occupancy_pct)), 0.0, 100.0));
    return s;
}

// The text that tells the user which end point a problem is about: the serial path, the host and
// port with the SSH hop if there is one, or the simulator's bind address.
std::string subject_of(const mb_engine::TransportProfile& t) {
    auto address = [](const std::string& host, std::uint16_t port, const std::optional<mb_engine::SshProfile>& ssh) {
        std::string text = hvx_core::host_port(host, port);
        if (ssh) text += " via SSH " + hvx_core::host_port(ssh->host, ssh->port);
        return text;
    };
    return std::visit(hvx_core::overloaded{
                          [](const mb_engine::RtuTransport& r) { return r.path; },
                          [&](const mb_engine::TcpTransport& r) { return address(r.host, r.port, r.ssh); },
                          [&](const mb_engine::RtuOverTcpTransport& r) { return address(r.host, r.port, r.ssh); },
                          [](const mb_engine::SimulatorTransport& r) { return r.tcp_bind; },
                      },
                      t.value);
}

// The first match wins, so a text that names both a host key mismatch and a denied permission is
// titled after the host key. Unlike classify_error, this gives a headline for the problems list.
std::string failure_title(std::string_view message) {
    const std::string lower = hvx_core::ascii::lower(message);
    if (contains(lower, "host key mismatch")) return "SSH host key changed";
    if (contains(lower, "permission denied")) return "Permission denied";
    if (contains(lower, "refused")) return "Connection refused";
    return "Connection failed";
}

// The decoded raw value as a whole number, when it is one that fits.
std::optional<std::int64_t> whole_number(const mb_core::value::Value& v) {
    return std::visit(hvx_core::overloaded{
                          [](const mb_core::value::Value::Int& i) -> std::optional<std::int64_t> { return i.value; },
                          [](const mb_core::value::Value::UInt& u) -> std::optional<std::int64_t> {
                              // A larger value would turn negative in the conversion, and could
                              // then match a negative sentinel by accident.
                              if (u.value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
                              return std::int64_t(u.value);
                          },
                          [](const mb_core::value::Value::Flags& f) -> std::optional<std::int64_t> { return f.value; },
                          [](const auto&) -> std::optional<std::int64_t> { return std::nullopt; },
                      },
                      v.value);
}

// Appends at most one problem per register: an alarm, or else a sentinel hint. The caller must
// have checked that `u.map` is set; `base` brings the connection's fields and the unit's subject.
void register_problems(const UnitModel& u, const Problem& base, std::vector<Problem>& out) {
    const auto& regs = u.map->registers;
    const std::size_t n = std::min(u.readings.size(), regs.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& reading = u.readings[i];
        if (!reading || reading->words.empty()) continue;
        const auto& reg = regs[i];
        auto whole = whole_number(mb_core::value::decode_words(reading->words, reg.type, reg.order));
        // Enum registers are compared by their code, which is also the key of `enum_labels`.
        if (whole && reg.type.tag == mb_core::ValueType::Enum) whole = mb_core::value::enum_code(reg, *whole);
        Problem p = base;
        p.register_index = i;
        p.unit = u.unit;
        // Stricter than in_alarm: the register must be named exactly "alarm_code" and be an enum,
        // and code 0 means no alarm.
        if (reg.name == "alarm_code" && reg.type.tag == mb_core::ValueType::Enum && whole && *whole != 0) {
            if (auto label = reg.enum_labels.find(*whole); label != reg.enum_labels.end()) {
                p.title = label->second;
                if (!p.title.empty()) p.title[0] = hvx_core::ascii::to_upper(p.title[0]);
            } else {
                // A code without a label still shows up, for example as "Alarm 7".
                p.title = fmt::format("Alarm {}", *whole);
            }
            p.detail = fmt::format("alarm_code {}", *whole);
            p.severity = Severity::Alarm;
            out.push_back(std::move(p));
            continue;
        }
        const auto& sentinel = reg.sentinel;
        auto listed = [&](std::int64_t v) { return std::find(sentinel.begin(), sentinel.end(), v) != sentinel.end(); };
        // The decoded value is tried first, then the raw word of a one-word register. If 65535 is
        // listed and the word 0xFFFF decodes as signed -1, the first test misses, the second
        // matches, and the detail says "reads 65535".
        std::optional<std::int64_t> matched;
        if (whole && listed(*whole)) matched = whole;
        else if (reading->words.size() == 1 && listed(reading->words[0])) matched = reading->words[0];
        if (!matched) continue;
        p.title = "Sentinel value";
        p.detail = fmt::format("reads {}: no valid reading", *matched);
        p.severity = Severity::Hint;
        out.push_back(std::move(p));
    }
}

// A failed link yields a single fault and ends there; otherwise each enabled unit yields either
// its silence or its registers' problems.
void connection_problems(const ConnectionModel& m, std::uint64_t now_us, std::vector<Problem>& out) {
    const auto& p = m.profile;
    Problem base;
    base.connection_id = p.id;
    base.owner_id = p.id;
    base.connection_name = p.name;
    base.colour = connection_colour(p.color);
    base.subject = subject_of(p.transport);

    if (const auto* failed = std::get_if<ConnState::Failed>(&m.state.value)) {
        Problem f = base;
        f.title = failure_title(failed->message);
        // The times are unsigned, so a failure stamped later than `now_us` must give 0 rather than
        // wrap to a huge duration.
        const std::uint64_t lasted_us = now_us > failed->at_us ? now_us - failed->at_us : 0;
        // The engine's hint comes first, then the duration once a full minute has passed, then the
        // raw message. 150 s reads as 2 min, because the division drops the rest.
        if (failed->hint) f.detail = *failed->hint;
        else if (lasted_us >= 60'000'000) f.detail = fmt::format("No answer for {} min", lasted_us / 60'000'000);
        else f.detail = failed->message;
        f.severity = Severity::Fault;
        out.push_back(std::move(f));
        return;
    }
    for (const auto& u : m.units) {
        if (!u.enabled) continue;
        Problem unit = base;
        unit.subject = fmt::format("unit {} · {}", u.unit, u.name);
        if (const auto* silent = std::get_if<mb_engine::model::UnitStatus::NotAnswering>(&u.status.value)) {
            // A retry that is already due gives 0 instead of wrapping. The seconds are rounded up
            // below, so 1.2 s left shows as 2.
            const std::uint64_t wait_us = silent->retry_at_us > now_us ? silent->retry_at_us - now_us : 0;
            unit.title = "Unit not answering";
            unit.detail = fmt::format("{} consecutive timeouts; backing off, next try in {} s", silent->timeouts,
                                      (wait_us + 999'999) / 1'000'000);
            unit.severity = Severity::Fault;
            out.push_back(std::move(unit));
        } else if (u.map) {
            register_problems(u, unit, out);
        }
    }
    // Goes by the path text of a local serial port, and adds one hint per connection after the
    // problems of its units.
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&p.transport.value); rtu && contains(rtu->path, "FTDI")) {
        Problem hint = base;
        hint.title = "Adapter latency timer";
        const std::size_t slash = rtu->path.rfind('/');
        hint.subject = slash == std::string::npos ? rtu->path : rtu->path.substr(slash + 1);
        hint.detail = "The 16 ms default adds ~15 ms to every request; 1 ms is safe on FTDI";
        hint.severity = Severity::Hint;
        out.push_back(std::move(hint));
    }
}

}  // namespace

StatusLists build_status(const std::vector<mb_engine::ConnectionProfile>& saved,
                         const mb_engine::shared::EngineState& state, std::uint64_t now_us, PortLabels& labels) {
    StatusLists lists;
    // Matched by id. A profile the engine does not hold still gets its row, without live state.
    for (const auto& p : saved) lists.connections.push_back(connection_row(p, state.connection(p.id), labels));
    // Collected in engine order, then moved out in one pass per severity. A new Severity value
    // must join the list of passes, or its problems are dropped.
    std::vector<Problem> found;
    for (const auto& m : state.connections) connection_problems(m, now_us, found);
    // By severity, keeping the order found within one severity.
    for (auto severity : {Severity::Fault, Severity::Alarm, Severity::Hint})
        for (auto& p : found)
            if (p.severity == severity) lists.problems.push_back(std::move(p));
    return lists;
}

// The groups are tried in order and the first hit wins, so "permission denied, device busy" is
// "port in use". The parts must be lower case, since the text is lowered before matching.
std::string classify_error(std::string_view text) {
    const std::string t = hvx_core::ascii::lower(text);
    auto any = [&](std::initializer_list<std::string_view> parts) {
        return std::any_of(parts.begin(), parts.end(), [&](auto part) { return contains(t, part); });
    };
    if (any({"refused"})) return "refused";
    if (any({"in use", "busy", "addrinuse"})) return "port in use";
    if (any({"permission", "access is denied", "eacces"})) return "no permission";
    if (any({"no such", "not found", "cannot find"})) return "not found";
    if (any({"timed out", "timeout"})) return "timeout";
    if (any({"unreachable"})) return "unreachable";
    return "failed";
}

std::string adapter_label(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() <= 3 || !name.starts_with("usb-")) return {};
    const std::string_view rest = name.substr(4);
    const std::size_t first = rest.find('_');
    // A name without an underscore is returned whole.
    if (first == std::string_view::npos) return std::string(rest);
    const std::size_t second = rest.find('_', first + 1);
    // For "FTDI_FT232R_USB_UART" the underscores are at 4 and 11, so the second part starts at 5
    // and is 11 - 4 - 1 = 6 characters long: "FT232R". Without a second underscore it runs to the
    // end.
    return fmt::format("{} {}", rest.substr(0, first),
                       rest.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
}

std::uint32_t connection_colour(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // Exactly '#' and six digits: a short form such as "#abc" gives grey.
    if (text.size() != 7 || text[0] != '#') return grey;
    std::uint32_t rgb = 0;
    for (char c : text.substr(1)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return grey;
        // Each digit shifts in four bits, so six of them fill 24 and leave room for the alpha
        // byte: "#1a2B3c" becomes 0x1A2B3C, then 0x1A2B3CFF.
        rgb = rgb << 4 | std::uint32_t(digit);
    }
    return rgb << 8 | 0xFF;
}

}  // namespace mb_ui::plugin
