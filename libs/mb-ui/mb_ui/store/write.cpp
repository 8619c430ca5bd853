// The writer of "connections.json" and the example connections. The layout is fixed (two spaces per
// level, one key or element per line, keys in record order) so that the file diffs well and reads
// back to the same list; a none value leaves its key out, except the simulator's "line", which is
// written as null.
#include <mb_ui/store/connections_file.hpp>

#include <hvx_core/json_quote.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <utility>
#include <variant>

namespace mb_ui::store {
namespace {

// A value laid out by `render`: a finished scalar text, an object (keys in order) or an array.
struct Out {
    // Keys are views, so what they point at must outlive the tree; the callers here pass string
    // literals. The vector keeps insertion order and nothing looks for duplicate keys.
    struct Object {
        std::vector<std::pair<std::string_view, Out>> members;
    };
    struct Array {
        std::vector<Out> items;
    };
    // The string alternative holds JSON source, which `render` copies without quoting or escaping.
    // A raw user string put here would corrupt the file, so such strings go through `text` first.
    std::variant<std::string, Object, Array> value;
};

Out scalar(std::string text) { return Out{std::move(text)}; }
Out text(std::string_view s) { return scalar(hvx_core::json::quoted(s)); }
Out flag(bool b) { return scalar(b ? "true" : "false"); }
Out number(std::uint64_t n) { return scalar(std::to_string(n)); }

// Appends one value to `s` and recurses for nested ones. The caller has already written the
// indentation or key before it, so an opening bracket goes straight out. `depth` is the level of
// the value itself: at depth 1 its members get 4 spaces and its closing bracket 2.
void render(const Out& out, std::size_t depth, std::string& s) {
    const std::string inner((depth + 1) * 2, ' ');
    const std::string outer(depth * 2, ' ');
    std::visit(hvx_core::overloaded{
                   [&](const std::string& t) { s += t; },
                   [&](const Out::Object& o) {
                       // Without this early return an empty object would spread over two lines.
                       if (o.members.empty()) return void(s += "{}");
                       s += "{";
                       for (std::size_t i = 0; i < o.members.size(); ++i) {
                           // The separator goes before a member, not after it, so the last one has
                           // no trailing comma, which JSON forbids. Index 0 gets only the line
                           // break.
                           s += i ? ",\n" : "\n";
                           s += inner;
                           s += hvx_core::json::quoted(o.members[i].first);
                           s += ": ";
                           render(o.members[i].second, depth + 1, s);
                       }
                       s += "\n" + outer + "}";
                   },
                   [&](const Out::Array& a) {
                       if (a.items.empty()) return void(s += "[]");
                       s += "[";
                       for (std::size_t i = 0; i < a.items.size(); ++i) {
                           s += i ? ",\n" : "\n";
                           s += inner;
                           render(a.items[i], depth + 1, s);
                       }
                       s += "\n" + outer + "]";
                   },
               },
               out.value);
}

std::string_view parity_name(mb_core::Parity p) {
    switch (p) {
        case mb_core::Parity::None: return "none";
        case mb_core::Parity::Even: return "even";
        case mb_core::Parity::Odd: return "odd";
    }
    // Reached by a value the switch does not list, which is then written as no parity.
    return "none";
}

Out line(const mb_core::LineSettings& l) {
    return Out{Out::Object{{{"baud", number(l.baud)},
                            {"data_bits", number(l.data_bits)},
                            {"parity", text(parity_name(l.parity))},
                            {"stop_bits", number(l.stop_bits)}}}};
}

Out ssh(const mb_engine::SshProfile& p) {
    // The method comes first and only a key adds a path. A password login records just its method,
    // so no password reaches the file from here.
    Out::Object auth;
    std::visit(hvx_core::overloaded{
                   [&](const mb_engine::SshAuth::Password&) { auth.members.emplace_back("method", text("password")); },
                   [&](const mb_engine::SshAuth::Key& k) {
                       auth.members.emplace_back("method", text("key"));
                       auth.members.emplace_back("path", text(k.path));
                   },
               },
               p.auth.value);
    return Out{Out::Object{
        {{"host", text(p.host)}, {"port", number(p.port)}, {"user", text(p.user)}, {"auth", Out{std::move(auth)}}}}};
}

// "type" goes first and tells a reader which keys to expect after it. The visitor has one lambda
// per alternative and no catch-all, so a new transport needs its own layout here before this
// compiles.
Out transport(const mb_engine::TransportProfile& t) {
    Out::Object o;
    auto add = [&](std::string_view key, Out value) { o.members.emplace_back(key, std::move(value)); };
    std::visit(hvx_core::overloaded{
                   [&](const mb_engine::RtuTransport& r) {
                       add("type", text("rtu"));
                       add("path", text(r.path));
                       add("line", line(r.line));
                       add("echo", flag(r.echo));
                   },
                   [&](const mb_engine::TcpTransport& r) {
                       add("type", text("tcp"));
                       add("host", text(r.host));
                       add("port", number(r.port));
                       if (r.ssh) add("ssh", ssh(*r.ssh));
                   },
                   [&](const mb_engine::RtuOverTcpTransport& r) {
                       add("type", text("rtu_over_tcp"));
                       add("host", text(r.host));
                       add("port", number(r.port));
                       add("line", line(r.line));
                       if (r.ssh) add("ssh", ssh(*r.ssh));
                   },
                   [&](const mb_engine::SimulatorTransport& r) {
                       add("type", text("simulator"));
                       add("map_file", text(r.map_file));
                       add("unit", number(r.unit));
                       add("tcp_bind", text(r.tcp_bind));
                       add("rtu", flag(r.rtu));
                       // `scalar` writes the bare token null; `text` would write a quoted string
                       // that reads back as a string.
                       add("line", r.line ? line(*r.line) : scalar("null"));
                   },
               },
               t.value);
    return Out{std::move(o)};
}

Out device(const mb_engine::DeviceProfile& d) {
    // The optional interval sits between "map_file" and "enabled", so the object is built in
    // steps; appending the interval last would change the key order.
    Out::Object o{{{"unit", number(d.unit)}, {"name", text(d.name)}, {"map_file", text(d.map_file)}}};
    if (d.interval_ms) o.members.emplace_back("interval_ms", number(*d.interval_ms));
    o.members.emplace_back("enabled", flag(d.enabled));
    return Out{std::move(o)};
}

Out connection(const mb_engine::ConnectionProfile& c) {
    Out::Object o{{{"id", text(c.id)},
                   {"name", text(c.name)},
                   {"site", text(c.site)},
                   {"color", text(c.color)},
                   {"transport", transport(c.transport)},
                   {"timeout_ms", number(c.timeout_ms)},
                   {"interval_ms", number(c.interval_ms)}}};
    if (c.inter_frame_us) o.members.emplace_back("inter_frame_us", number(*c.inter_frame_us));
    Out::Array devices;
    for (const auto& d : c.devices) devices.items.push_back(device(d));
    // These keys follow the optional "inter_frame_us". The temporary vector lives until the loop
    // ends, and the non-const reference lets each value be moved out of it instead of copying the
    // whole device tree again.
    for (auto& [key, value] : std::vector<std::pair<std::string_view, Out>>{
             {"live_plant", flag(c.live_plant)},
             {"read_only", flag(c.read_only)},
             {"readback", flag(c.readback)},
             {"allow_broadcast", flag(c.allow_broadcast)},
             {"max_per_read", number(c.max_per_read)},
             {"retries", number(c.retries)},
             {"notation", text(notation_name(c.notation))},
             {"devices", Out{std::move(devices)}}})
        o.members.emplace_back(key, std::move(value));
    return Out{std::move(o)};
}

// Sets what the two examples share or differ in; fields not set here, such as `timeout_ms` and
// `retries`, keep the defaults of `ConnectionProfile`.
mb_engine::ConnectionProfile example(std::string id, std::string name, std::string color,
                                     mb_engine::TransportProfile transport, std::string device_name) {
    mb_engine::ConnectionProfile c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.site = "bench";
    c.color = std::move(color);
    c.transport = std::move(transport);
    mb_engine::DeviceProfile d;
    // Same unit and map file as the simulator in `example_connections`, so both examples describe
    // one simulated device; change them together.
    d.unit = 10;
    d.name = std::move(device_name);
    d.map_file = "cold-room-controller.mbmap.json";
    c.devices.push_back(std::move(d));
    return c;
}

}  // namespace

std::string_view notation_name(mb_core::Notation notation) {
    switch (notation) {
        case mb_core::Notation::ZeroBased: return "protocol";
        case mb_core::Notation::OneBased: return "one_based";
        case mb_core::Notation::Modicon: return "modicon";
    }
    return "protocol";
}

// Builds the whole tree first, then lays it out from depth 0. An empty list gives "[]", and the
// text ends at the closing bracket without a line break.
std::string connections_text(const std::vector<mb_engine::ConnectionProfile>& list) {
    Out::Array all;
    for (const auto& c : list) all.items.push_back(connection(c));
    std::string s;
    render(Out{std::move(all)}, 0, s);
    return s;
}

std::vector<mb_engine::ConnectionProfile> example_connections() {
    mb_engine::SimulatorTransport sim;
    sim.map_file = "cold-room-controller.mbmap.json";
    sim.unit = 10;
    sim.tcp_bind = "127.0.0.1:5020";
    sim.rtu = true;
    sim.line = mb_core::LineSettings{57600, 8, mb_core::Parity::None, 1};
    mb_engine::TcpTransport client;
    client.host = "127.0.0.1";
    client.port = 5020;
    return {example("simulator", "Simulator", "#7B61D1", {sim}, "Simulated cold room"),
            example("simulator-client", "Simulator over TCP", "#1E9AA6", {client}, "Cold room controller")};
}

}  // namespace mb_ui::store
